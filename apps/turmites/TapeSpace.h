// TapeSpace: the turmites' tape, a double-buffered lattice of tape symbols.
// Turmites read the symbols of the previous step and write into the other
// buffer; updateLattice at the end of the step makes the writes visible.
//
// A step writes a few cells of a large tape. putSymbol keeps the writes of
// a step in a list (grown as the steps need, up to the tape's size, so that
// not even a first step copies the whole tape), and updateLattice stores
// them into the read buffer (the later write to a cell winning), so a step
// costs what it writes, not the whole tape; the write buffer catches up (a
// copy of the read buffer) only when something needs it. The result is what
// a plain double buffer holds after its swap. Any other write (fills, a file
// or a lattice loaded into it, putObject:, a value that is no symbol, more
// writes than the list holds) first stores the listed writes, and the next
// update then copies the whole tape as a plain double buffer does. C++ code
// that writes the buffers by other means sends willRewriteCells first.
//
// Turmites read the state as bytes (symbolAt): a copy of the read buffer,
// one byte a cell, small enough to stay in the cache where the cells' words
// do not. While every cell holds a symbol (0 to 255) the bytes say all, and
// an update stores the listed writes into the bytes alone: the words lag
// behind (the cells written since are noted, or all of them once more were
// written than a sixteenth of the tape) until something reads them, as
// every reader of a lattice's words brings lagging cells up to date first.
// A store into a far word per write was the largest cost of a step.
//
// A turmite also tells the tape, with its write, what it reads in the next
// step (its next cell and its table's next row). Turmites write in list
// order every step, so at each write the tape asks for what the writer a
// dozen places further on in the last step's order reads next: with many
// turmites a step then rarely waits on memory for its cell or its table.
#pragma once

#include <cstdint>

#include "space/Ca2d.h"

namespace cohort {

class TapeSpace : public Ca2d {
    COHORT_CLASS(TapeSpace, Ca2d)

    // Every cell 0, in both buffers.
    id initializeLattice() override;
    // The tape has no rule of its own: the turmites change it.
    id stepWorld() { return this; }
    int getSizeX() const { return static_cast<int>(Discrete2d::getSizeX()); }
    int getSizeY() const { return static_cast<int>(Discrete2d::getSizeY()); }
    // The words, brought up to date first.
    id getObjectAtX_Y(unsigned x, unsigned y) const {
        readyCells();
        return Discrete2d::getObjectAtX_Y(x, y);
    }
    long getValueAtX_Y(unsigned x, unsigned y) const {
        readyCells();
        return Discrete2d::getValueAtX_Y(x, y);
    }

    // The cell (x, y) by number: rows one after the other, as the offsets
    // say, without reading them.
    size_t cellAt(unsigned x, unsigned y) const { return static_cast<size_t>(y) * cellsX + x; }
    // getValueAtX:Y: as a byte.
    uint8_t symbolAt(unsigned x, unsigned y) const { return symbols[cellAt(x, y)]; }
    uint8_t symbolIn(size_t cell) const { return symbols[cell]; }
    bool hasSymbols() const { return symbols != nullptr; }

    // putValue:atX:Y:, seen at the next update. The coordinates are the
    // caller's to keep on the tape.
    void putSymbol(long symbol, unsigned x, unsigned y) { putSymbolIn(symbol, cellAt(x, y)); }
    void putSymbolIn(long symbol, size_t cell) {
        if (pendingCount < listRoom && static_cast<unsigned long>(symbol) < 256) [[likely]]
            pending[pendingCount++] = {static_cast<uint32_t>(cell), static_cast<uint8_t>(symbol)};
        else
            putBeyondList(cell, symbol);
    }
    // The same, from a writer that knows what it reads in the next step:
    // the cell `nextCell` and the line at `nextLine` (any address: it is
    // only asked for, never read). Writers that write in the same order
    // every step (the turmites, in list order) then find those asked for a
    // few writes before their turn.
    void putSymbolIn(long symbol, size_t cell, size_t nextCell, const void* nextLine) {
        size_t j = pendingCount;
        putSymbolIn(symbol, cell);
        if (j < readAheadRoom) [[likely]] {
            readsNext[j] = {static_cast<uint32_t>(nextCell), nextLine};
            if (j + ReadAhead < lastStepReads) {
                const ReadNext& r = readsNext[j + ReadAhead];
                if (r.cell < cellCount()) __builtin_prefetch(symbols + r.cell);
                __builtin_prefetch(r.line);
            }
        }
    }
    // Makes this step's writes the state read.
    id updateLattice();
    // The write buffer, caught up with the read buffer.
    id* getNewLattice();

    // How many cells of the state read hold each value 0 to 255 (other
    // values are not counted). The listed writes keep the counts up to date
    // at each update; after any other change they are counted afresh when
    // next asked for, so that a run that asks every step reads the whole
    // tape only when something other than its turmites wrote it.
    const uint64_t* symbolCounts();

    void willRewriteCells() override;
    id putObject_atX_Y(id anObject, unsigned x, unsigned y) override;
    id fastFillWithObject(id anObject);
    id fastFillWithValue(long v);
    id fillWithObject(id anObject);
    id fillWithValue(long v);

    void mapAllocations(MapAllocations* record) override;

  private:
    struct Write {
        uint32_t cell;
        uint8_t symbol;
    };
    uint8_t* symbols = nullptr; // the read buffer's cells as bytes
    uint64_t* counts = nullptr; // symbolCounts, once asked for
    bool countsValid = false;   // counts match the read buffer
    Write* pending = nullptr;   // this step's writes, in order
    struct ReadNext {
        uint32_t cell;
        const void* line;
    };
    static constexpr size_t ReadAhead = 12;
    // Beside the writes: what their writers read next. Entries past this
    // step's writes are the last step's.
    ReadNext* readsNext = nullptr;
    size_t readAheadRoom = 0; // entries readsNext holds
    size_t lastStepReads = 0; // entries the last step wrote
    size_t pendingCount = 0, pendingCapacity = 0;
    // What putSymbol may list: pendingCapacity, or 0 while rewritten (one
    // test on the turmites' path).
    size_t listRoom = 0;
    size_t stepWrites = 0;          // this step's writes not in pendingCount
    bool rewritten = true;          // the buffers may differ anywhere
    bool writeBufferBehind = false; // lacks the writes stored since it was a copy
    bool smallCells = false;        // every word read holds 0 to 255
    uint32_t* lagging = nullptr;    // cells whose words lack their bytes' writes
    size_t laggingCount = 0;
    bool allLagging = false; // too many to note: every word follows its byte

    void catchUpWriteBuffer();
    // The listed writes into the read buffer: the bytes alone while they say
    // all, else the words and the bytes.
    void storeInBytes();
    void storeInWords();
    size_t laggingRoom() const { return cellCount() / 16; }
    void catchUpCells() override;
    // Stores the pending writes into the write buffer, where a plain double
    // buffer has them, and leaves the whole tape to the next update.
    void settleWrites();
    void putDirectly(size_t cell, long symbol);
    // A write the list has no room for, or a value that is no symbol: a
    // longer list while listing stays cheaper than copying the whole tape,
    // else the write goes direct.
    void putBeyondList(size_t cell, long symbol);
    // Room for `wanted` writes (at least); false when the list holds as many
    // writes as the tape has cells already.
    bool growList(size_t wanted);
    // The bytes anew from the read buffer (the words up to date).
    void refreshSymbols();
};

} // namespace cohort
