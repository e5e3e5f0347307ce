// Turmite: a finite-state machine walking on a wrapped tape of symbols. Each
// step it reads the symbol under it, looks (state, symbol) up in its random
// transition table, writes a symbol, changes state and moves one cell.
#pragma once

#include <cstdint>

#include "TapeSpace.h"
#include "objectbase/CohortObject.h"

namespace cohort {

class Turmite : public CohortObject {
    COHORT_CLASS(Turmite, CohortObject)

    // The fields a step reads first, so that they share the object's first
    // lines; the table follows them.
    uint8_t state = 0;
    uint8_t input = 0;  // symbol read in the last step
    uint8_t output = 0; // symbol written in the last step
    uint8_t logt = 0;   // bits the state is shifted by in a table index
    int xpos = 0, ypos = 0;
    int tapeXSize = 0, tapeYSize = 0;
    int numStates = 0, numTapeStates = 0;
    int offset = 0; // numStates * numTapeStates: the number of entries
    // The table: entry k is three bytes at 3k, the next state, the move and
    // the symbol to write, so that a step reads one cache line of it.
    uint8_t* transitionTable = nullptr;
    TapeSpace* tape = nullptr;
    int offset2 = 0; // 2 * offset
    int numMoves = 0;
    int ii = 0; // significant bits of numTapeStates
    uint8_t nn = 0;

    // ---- Creating ------------------------------------------------------------
    id setTape(TapeSpace* aTape);
    id setNumStates(int n);
    id setNumTapeStates(int n);
    id setNumMoves(int n);
    id createEnd() override;

    // ---- Using ---------------------------------------------------------------
    id setState(uint8_t aState);
    // Position, state and the whole table from the default integer
    // distribution.
    id setRandom();
    id step();
    id drawSelfOn(id aRaster);

    // Entry k of the table: its next state, move and symbol to write.
    enum EntryPart { NextState, Move, SymbolToWrite };
    uint8_t& tableEntry(int k, EntryPart part) {
        return transitionTable[3 * static_cast<size_t>(k) + part];
    }

    // Why a machine of these sizes cannot be made, or null when it can.
    static const char* refusal(int numStates, int numTapeStates, int numMoves);

    void mapAllocations(MapAllocations* record) override;

    // Tables up to this size (the default machine's 3 x 16 x 4 bytes) are
    // kept in the turmite's own block, right after its fields: a step then
    // reads lines next to those it reads anyway, and a walk that asks for
    // the turmite ahead asks for its table too. Larger ones get a block.
    static constexpr size_t InlineTableBytes = 192;
    bool hasInlineTable() const { return transitionTable == inlineTable; }

  private:
    uint8_t inlineTable[InlineTableBytes];

    size_t tableSize() const { return 3 * static_cast<size_t>(offset); }
};

} // namespace cohort
