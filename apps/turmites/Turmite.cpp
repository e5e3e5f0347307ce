#include "Turmite.h"

#include <cstring>

#include "random/random.h"

namespace cohort {

COHORT_DEFINE_CLASS(Turmite) {
    c.creating();
    c.method<&Turmite::setTape>("setTape:");
    c.method<&Turmite::setNumStates>("setNumStates:");
    c.method<&Turmite::setNumTapeStates>("setNumTapeStates:");
    c.method<&Turmite::setNumMoves>("setNumMoves:");
    c.method<&Turmite::createEnd>("createEnd");
    c.using_();
    c.method<&Turmite::setState>("setState:");
    c.method<&Turmite::setRandom>("setRandom");
    c.method<&Turmite::step>("step");
    c.method<&Turmite::drawSelfOn>("drawSelfOn:");
    c.ivar<&Turmite::state>("state");
    c.ivar<&Turmite::xpos>("xpos");
    c.ivar<&Turmite::ypos>("ypos");
    c.ivar<&Turmite::input>("input");
    c.ivar<&Turmite::output>("output");
    // The machine's shape: a wrong size or offset would index outside the
    // table or the tape.
    c.readOnlyIvars();
    c.ivar<&Turmite::transitionTable>("transitionTable");
    c.ivar<&Turmite::tapeXSize>("tapeXSize");
    c.ivar<&Turmite::tapeYSize>("tapeYSize");
    c.ivar<&Turmite::offset>("offset");
    c.ivar<&Turmite::offset2>("offset2");
    c.ivar<&Turmite::numStates>("numStates");
    c.ivar<&Turmite::numTapeStates>("numTapeStates");
    c.ivar<&Turmite::numMoves>("numMoves");
    c.ivar<&Turmite::tape>("tape");
    c.ivar<&Turmite::nn>("nn");
    c.ivar<&Turmite::logt>("logt");
    c.ivar<&Turmite::ii>("ii");
}

const char* Turmite::refusal(int states, int tapeStates, int moves) {
    // The state is kept in a byte, and so is every tape symbol a turmite
    // reads; 255 symbols keep the table index inside the table.
    if (states < 1 || states > 256) return "numStates must be from 1 to 256";
    if (tapeStates < 1 || tapeStates > 255) return "numTapeStates must be from 1 to 255";
    if (moves < 1) return "numMoves must be at least 1";
    return nullptr;
}

// ---- Creating ------------------------------------------------------------------------

id Turmite::setTape(TapeSpace* aTape) {
    tape = aTape;
    return this;
}
id Turmite::setNumStates(int n) {
    numStates = n;
    return this;
}
id Turmite::setNumTapeStates(int n) {
    numTapeStates = n;
    return this;
}
id Turmite::setNumMoves(int n) {
    numMoves = n;
    return this;
}

id Turmite::createEnd() {
    if (transitionTable) return this; // made already
    if (!tape) RAISE(InvalidCombination, "Turmite was created without a tape.\n");
    if (!tape->hasCells() || !tape->hasSymbols())
        RAISE(InvalidCombination, "> Turmite: its tape has no cells yet\n");
    if (const char* why = refusal(numStates, numTapeStates, numMoves))
        RAISE(InvalidArgument, "> Turmite: %s (%d states, %d tape symbols, %d moves)\n", why,
              numStates, numTapeStates, numMoves);
    tapeXSize = tape->getSizeX();
    tapeYSize = tape->getSizeY();
    offset = numStates * numTapeStates;
    offset2 = 2 * offset;
    ii = 0;
    nn = static_cast<uint8_t>(numTapeStates);
    while (nn != 0) {
        nn = static_cast<uint8_t>(nn >> 1);
        ii = ii + 1;
    }
    logt = static_cast<uint8_t>(ii - 1);
    zbits |= ZoneBitAllocations;
    transitionTable = static_cast<uint8_t*>(getZone()->allocBlock(tableSize()));
    std::memset(transitionTable, 0, tableSize());
    return CohortObject::createEnd();
}

void Turmite::mapAllocations(MapAllocations* record) {
    record->zone = getZone();
    if (transitionTable) mapBlock(record, transitionTable, tableSize());
}

// ---- Using ---------------------------------------------------------------------------

id Turmite::setState(uint8_t aState) {
    state = aState;
    return this;
}

id Turmite::setRandom() {
    UniformIntegerDist* d = defaultUniformIntegerDist;
    xpos = d->getIntegerWithMin_withMax(0, tapeXSize - 1);
    ypos = d->getIntegerWithMin_withMax(0, tapeYSize - 1);
    state = static_cast<uint8_t>(d->getIntegerWithMin_withMax(0, numStates - 1));
    for (int i = 0; i < offset; ++i) {
        transitionTable[i] = static_cast<uint8_t>(d->getIntegerWithMin_withMax(0, numStates - 1));
        transitionTable[offset + i] =
            static_cast<uint8_t>(d->getIntegerWithMin_withMax(0, numMoves - 1));
        transitionTable[offset2 + i] =
            static_cast<uint8_t>(d->getIntegerWithMin_withMax(0, numTapeStates - 1));
    }
    return this;
}

id Turmite::step() {
    // Probes may put the position or the state anywhere, and a script may
    // write any value on the tape: what the step uses is brought back onto
    // the tape and into the table first.
    if (static_cast<unsigned>(xpos) >= static_cast<unsigned>(tapeXSize) ||
        static_cast<unsigned>(ypos) >= static_cast<unsigned>(tapeYSize)) [[unlikely]] {
        xpos = (xpos % tapeXSize + tapeXSize) % tapeXSize;
        ypos = (ypos % tapeYSize + tapeYSize) % tapeYSize;
    }
    size_t cell = tape->cellAt(static_cast<unsigned>(xpos), static_cast<unsigned>(ypos));
    input = tape->symbolIn(cell);
    if (input >= numTapeStates || state >= numStates) [[unlikely]] {
        input = static_cast<uint8_t>(input % numTapeStates);
        state = static_cast<uint8_t>(state % numStates);
    }
    int k = (state << logt) | input;
    state = transitionTable[k];
    uint8_t move = transitionTable[offset + k];
    output = transitionTable[offset2 + k];
    tape->putSymbolIn(output, cell);
    switch (move) {
    case 0:
        ypos = ypos + 1;
        break;
    case 1:
        xpos = xpos + 1;
        break;
    case 2:
        ypos = ypos - 1;
        break;
    case 3:
        xpos = xpos - 1;
        break;
    default:
        break;
    }
    // Wrap: (size + pos) mod size, for a position at most one cell off the
    // tape, without a division.
    if (xpos < 0)
        xpos += tapeXSize;
    else if (xpos >= tapeXSize)
        xpos -= tapeXSize;
    if (ypos < 0)
        ypos += tapeYSize;
    else if (ypos >= tapeYSize)
        ypos -= tapeYSize;
    return this;
}

id Turmite::drawSelfOn(id aRaster) {
    aRaster->perform_with_with_with(MSG("drawPointX:Y:Color:"), toWord(xpos), toWord(ypos),
                                    toWord((state + 2) % 256));
    return this;
}

} // namespace cohort
