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
    if (isCustomizing()) {
        // A turmite made from the customization is a copy of this prototype
        // that makes its own table: a table made here would be shared by
        // every copy (and point into the prototype when kept inline).
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    if (tableSize() <= InlineTableBytes) {
        transitionTable = inlineTable;
    } else {
        zbits |= ZoneBitAllocations;
        transitionTable = static_cast<uint8_t*>(getZone()->allocBlock(tableSize()));
    }
    std::memset(transitionTable, 0, tableSize());
    return CohortObject::createEnd();
}

void Turmite::mapAllocations(MapAllocations* record) {
    record->zone = getZone();
    if (transitionTable && !hasInlineTable()) mapBlock(record, transitionTable, tableSize());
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
        uint8_t* entry = transitionTable + 3 * static_cast<size_t>(i);
        entry[NextState] = static_cast<uint8_t>(d->getIntegerWithMin_withMax(0, numStates - 1));
        entry[Move] = static_cast<uint8_t>(d->getIntegerWithMin_withMax(0, numMoves - 1));
        entry[SymbolToWrite] =
            static_cast<uint8_t>(d->getIntegerWithMin_withMax(0, numTapeStates - 1));
    }
    return this;
}

namespace {
// The moves by code: 0 up (y + 1), 1 right, 2 down, 3 left; any other code
// stays.
constexpr int8_t moveX[4] = {0, 1, 0, -1};
constexpr int8_t moveY[4] = {1, 0, -1, 0};
} // namespace

id Turmite::step() {
    // Probes may put the position or the state anywhere, and a script may
    // write any value on the tape: what the step uses is brought back onto
    // the tape and into the table first.
    if (static_cast<unsigned>(xpos) >= static_cast<unsigned>(tapeXSize) ||
        static_cast<unsigned>(ypos) >= static_cast<unsigned>(tapeYSize)) [[unlikely]] {
        xpos = (xpos % tapeXSize + tapeXSize) % tapeXSize;
        ypos = (ypos % tapeYSize + tapeYSize) % tapeYSize;
    }
    // Fields in locals: the byte stores below could otherwise alias them.
    const int xs = tapeXSize, ys = tapeYSize;
    int x = xpos, y = ypos;
    TapeSpace* t = tape;
    const uint8_t* table = transitionTable;
    // The tape's rows are xs cells long (its size, taken at createEnd).
    size_t cell = static_cast<size_t>(y) * static_cast<unsigned>(xs) + static_cast<unsigned>(x);
    uint8_t s = state;
    if (s >= numStates) [[unlikely]]
        s = static_cast<uint8_t>(s % numStates);
    // The state alone names the table's row: asked for now, its line comes
    // while the tape's cell is read.
    int row = s << logt;
    __builtin_prefetch(table + 3 * static_cast<size_t>(row));
    uint8_t in = t->symbolIn(cell);
    if (in >= numTapeStates) [[unlikely]]
        in = static_cast<uint8_t>(in % numTapeStates);
    const uint8_t* entry = table + 3 * static_cast<size_t>(row | in);
    uint8_t move = entry[Move];
    uint8_t out = entry[SymbolToWrite];
    uint8_t next = entry[NextState];
    state = next;
    input = in;
    output = out;
    if (move < 4) {
        // Wrap: (size + pos) mod size, for a position at most one cell off
        // the tape, without a division.
        x += moveX[move];
        y += moveY[move];
        x += x < 0 ? xs : 0;
        x -= x >= xs ? xs : 0;
        y += y < 0 ? ys : 0;
        y -= y >= ys ? ys : 0;
        xpos = x;
        ypos = y;
    }
    // The tape asks for the next step's cell and row a few turmites ahead.
    size_t nextCell = static_cast<size_t>(y) * static_cast<unsigned>(xs) + static_cast<unsigned>(x);
    const uint8_t* nextRow =
        next < numStates ? table + 3 * (static_cast<size_t>(next) << logt) : table;
    t->putSymbolIn(out, cell, nextCell, nextRow);
    return this;
}

id Turmite::drawSelfOn(id aRaster) {
    aRaster->perform_with_with_with(MSG("drawPointX:Y:Color:"), toWord(xpos), toWord(ypos),
                                    toWord((state + 2) % 256));
    return this;
}

} // namespace cohort
