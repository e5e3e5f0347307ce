// The turmite agent and its tape: the table's shape and index, the moves on
// the wrapped tape, the double-buffered writes, the draws of setRandom and
// the refusals.
#include <algorithm>
#include <vector>

#include "TurmiteTestSupport.h"
#include "random/random.h"

using namespace cohort;
using cohort::test::TurmiteTest;

namespace {

// Every (state, symbol) pair of a table of `states` x `symbols` indexes
// inside the table, powers of two or not.
TEST_F(TurmiteTest, TableShapeAndIndexStayInsideTheTable) {
    struct Case {
        int states, symbols;
        int logt;
    } cases[] = {{16, 4, 2}, {1, 1, 0},   {3, 2, 1},     {5, 3, 1},  {16, 5, 2},
                 {7, 8, 3},  {2, 255, 7}, {256, 255, 7}, {256, 1, 0}};
    TapeSpace* tape = newTape(100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.states << " states, " << c.symbols << " symbols");
        Turmite* t = newTurmite(tape, c.states, c.symbols);
        EXPECT_EQ(t->logt, c.logt);
        EXPECT_EQ(t->offset, c.states * c.symbols);
        EXPECT_EQ(t->offset2, 2 * c.states * c.symbols);
        EXPECT_EQ(t->tapeXSize, 100);
        for (int s = 0; s < c.states; ++s)
            for (int i = 0; i < c.symbols; ++i)
                ASSERT_LT((s << t->logt) | i, t->offset) << s << " " << i;
        t->drop();
    }
    // The default machine: 3 x 16 x 4 bytes, k = 4 * state + symbol.
    Turmite* t = newTurmite(tape);
    EXPECT_EQ(t->offset * 3, 192);
    EXPECT_EQ((5 << t->logt) | 3, 23);
}

// One step with a table made by hand: the move for each code and the wrap
// at every edge.
TEST_F(TurmiteTest, MovesWrapAroundTheTape) {
    struct Case {
        int x, y;
        uint8_t move;
        int endX, endY;
    } cases[] = {
        {99, 0, 1, 0, 0}, {0, 0, 2, 0, 99}, {5, 99, 0, 5, 0},
        {0, 7, 3, 99, 7}, {4, 4, 9, 4, 4}, // any other code stays
    };
    TapeSpace* tape = newTape(100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " move " << int(c.move));
        Turmite* t = newTurmite(tape);
        t->xpos = c.x;
        t->ypos = c.y;
        t->setState(5);
        int k = (5 << t->logt) | 0; // the tape holds 0 everywhere
        t->tableEntry(k, Turmite::NextState) = 11;
        t->tableEntry(k, Turmite::Move) = c.move;
        t->tableEntry(k, Turmite::SymbolToWrite) = 3;
        t->step();
        EXPECT_EQ(t->xpos, c.endX);
        EXPECT_EQ(t->ypos, c.endY);
        EXPECT_EQ(t->state, 11);
        EXPECT_EQ(t->input, 0);
        EXPECT_EQ(t->output, 3);
        t->drop();
    }
}

// A written symbol is seen only after the tape's buffer swap, and both
// buffers start at 0.
TEST_F(TurmiteTest, WritesBecomeVisibleAtTheBufferSwap) {
    TapeSpace* tape = newTape(10, 10);
    for (id* buffer : {tape->wBuf1, tape->wBuf2})
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(buffer[i], nullptr);
    Turmite* t = newTurmite(tape);
    t->xpos = t->ypos = 2;
    for (int k = 0; k < t->offset; ++k) {
        t->tableEntry(k, Turmite::Move) = 4; // no move
        t->tableEntry(k, Turmite::SymbolToWrite) = 2;
    }
    t->step();
    EXPECT_EQ(tape->getValueAtX_Y(2, 2), 0);
    t->step(); // reads the old state again
    EXPECT_EQ(t->input, 0);
    tape->updateLattice();
    EXPECT_EQ(tape->getValueAtX_Y(2, 2), 2);
    t->step();
    EXPECT_EQ(t->input, 2);
    EXPECT_EQ(tape->stepWorld(), tape);
}

// setRandom draws position, state, then per entry next state, move and
// symbol, from the default integer distribution.
TEST_F(TurmiteTest, SetRandomDrawsInTheDescribedOrder) {
    randomInit(nullptr);
    TapeSpace* tape = newTape(30, 20, 3);
    Turmite* t = newTurmite(tape, 5, 3, 6);
    t->setRandom();

    auto* gen = static_cast<MT19937gen*>(
        MT19937gen::create_setStateFromSeed(MT19937gen::classRecord(), zone, randomSeed));
    auto* d = static_cast<UniformIntegerDist*>(
        UniformDist_s::create_setGenerator(UniformIntegerDist::classRecord(), zone, gen));
    EXPECT_EQ(t->xpos, d->getIntegerWithMin_withMax(0, 29));
    EXPECT_EQ(t->ypos, d->getIntegerWithMin_withMax(0, 19));
    EXPECT_EQ(t->state, d->getIntegerWithMin_withMax(0, 4));
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(t->tableEntry(i, Turmite::NextState), d->getIntegerWithMin_withMax(0, 4)) << i;
        ASSERT_EQ(t->tableEntry(i, Turmite::Move), d->getIntegerWithMin_withMax(0, 5)) << i;
        ASSERT_EQ(t->tableEntry(i, Turmite::SymbolToWrite), d->getIntegerWithMin_withMax(0, 2))
            << i;
    }
    // Both streams are at the same point.
    EXPECT_EQ(defaultRandomGenerator->getUnsignedSample(), gen->getUnsignedSample());
}

// Small tables live in the turmite's own block, larger ones in a block of
// the zone; either is whole, zeroed, and freed with the turmite.
TEST_F(TurmiteTest, TableLivesInTheTurmiteOrInABlockOfItsOwn) {
    struct Case {
        int states, symbols;
        bool inlined;
    } cases[] = {{16, 4, true}, {64, 1, true}, {1, 1, true}, {13, 5, false}, {256, 255, false}};
    TapeSpace* tape = newTape(8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.states << " states, " << c.symbols << " symbols");
        uint32_t blocks = zone->blockCount;
        Turmite* t = newTurmite(tape, c.states, c.symbols);
        EXPECT_EQ(t->hasInlineTable(), c.inlined);
        EXPECT_EQ(zone->blockCount, blocks + (c.inlined ? 0 : 1));
        size_t size = 3 * static_cast<size_t>(t->offset);
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(t->transitionTable[i], 0) << i;
        std::fill(t->transitionTable, t->transitionTable + size, 7); // no overrun
        t->drop();
        EXPECT_EQ(zone->blockCount, blocks);
    }
}

// Turmites made from a customized prototype each make a table of their own:
// one shared with the prototype would be freed twice, or read after the
// prototype is gone.
TEST_F(TurmiteTest, CustomizedTurmitesHaveTablesOfTheirOwn) {
    TapeSpace* tape = newTape(8, 8);
    for (int states : {16, 100}) { // inline, own block
        SCOPED_TRACE(states);
        auto* proto =
            static_cast<Turmite*>(Customize_s::customizeBegin(Turmite::classRecord(), zone));
        proto->setTape(tape);
        proto->setNumStates(states);
        proto->setNumTapeStates(4);
        proto->setNumMoves(4);
        auto* creator = static_cast<CreateBy_c*>(proto->customizeEnd());
        auto* a = static_cast<Turmite*>(creator->create(zone));
        auto* b = static_cast<Turmite*>(creator->create(zone));
        creator->drop(); // and the prototype
        ASSERT_TRUE(a->transitionTable && b->transitionTable);
        EXPECT_NE(a->transitionTable, b->transitionTable);
        EXPECT_EQ(a->hasInlineTable(), states == 16);
        a->transitionTable[0] = 3;
        EXPECT_EQ(b->transitionTable[0], 0);
        a->setRandom();
        a->step();
        a->drop();
        b->step();
        b->drop();
    }
}

// Whatever probes put into the position or the state, and whatever value a
// script writes on the tape, a step stays on the tape and in the table.
TEST_F(TurmiteTest, OutOfRangeStateAndCellsAreBroughtBack) {
    TapeSpace* tape = newTape(10, 10);
    Turmite* t = newTurmite(tape, 3, 3);
    t->setRandom();
    struct {
        int x, y;
        uint8_t state;
        long cell;
    } cases[] = {{-1, 5, 0, 0},  {10, 10, 2, 1}, {-2147483647, 2147483647, 255, 2},
                 {3, 3, 7, 255}, {3, 3, 0, -1},  {3, 3, 0, 1000}};
    for (const auto& c : cases) {
        t->xpos = c.x;
        t->ypos = c.y;
        t->state = c.state;
        tape->fastFillWithValue(c.cell);
        t->step();
        EXPECT_GE(t->xpos, 0);
        EXPECT_LT(t->xpos, 10);
        EXPECT_GE(t->ypos, 0);
        EXPECT_LT(t->ypos, 10);
        EXPECT_LT(t->state, 3);
        EXPECT_LT(t->input, 3);
    }
}

using TurmiteDeathTest = TurmiteTest;

TEST_F(TurmiteDeathTest, RefusesMachinesItCannotRun) {
    TapeSpace* tape = newTape(4, 4);
    EXPECT_DEATH(newTurmite(nullptr), "Turmite was created without a tape.");
    struct {
        int states, symbols, moves;
        const char* message;
    } cases[] = {
        {0, 4, 4, "numStates must be from 1 to 256"},
        {257, 4, 4, "numStates must be from 1 to 256"},
        {16, 0, 4, "numTapeStates must be from 1 to 255"},
        {16, 256, 4, "numTapeStates must be from 1 to 255"},
        {16, -3, 4, "numTapeStates must be from 1 to 255"},
        {16, 4, 0, "numMoves must be at least 1"},
    };
    for (const auto& c : cases)
        EXPECT_DEATH(newTurmite(tape, c.states, c.symbols, c.moves), c.message);
}

} // namespace

namespace {

std::vector<long> buffer(const id* cells, size_t n) {
    std::vector<long> v;
    for (size_t i = 0; i < n; ++i)
        v.push_back(static_cast<long>(reinterpret_cast<intptr_t>(cells[i])));
    return v;
}

// The tape carries over only the cells written in a step; whatever else
// writes it (text, fills, another lattice copied in, more writes than it has
// room for), both of its buffers stay what a plain double buffer holds, and
// its symbol counts what the cells read hold. While every cell holds a symbol
// the words lag behind the bytes between reads: each way of reading them
// (a few steps apart, so that the cells to catch up are noted, or more than
// can be) finds them up to date.
TEST_F(TurmiteTest, TrackedUpdatesMatchAPlainDoubleBuffer) {
    const unsigned X = 40, Y = 20;
    for (bool otherValues : {true, false}) {
        SCOPED_TRACE(otherValues ? "with values no symbol takes" : "symbols only");
        TapeSpace* tape = newTape(X, Y);
        auto* plain = createBegin<DblBuffer2d>(zone);
        plain->setSizeX_Y(X, Y);
        plain = createEnd(plain);
        auto* other = createBegin<Discrete2d>(zone);
        other->setSizeX_Y(X, Y);
        other = createEnd(other);
        other->fillWithValue(3);
        auto* copied = createBegin<Discrete2d>(zone);
        copied->setSizeX_Y(X, Y);
        copied = createEnd(copied);

        auto* gen = static_cast<MT19937gen*>(
            MT19937gen::create_setStateFromSeed(MT19937gen::classRecord(), zone, 17));
        auto draw = [&](unsigned n) { return gen->getUnsignedSample() % n; };
        for (int step = 0; step < 400; ++step) {
            SCOPED_TRACE(step);
            auto writeSome = [&](unsigned writes) {
                for (unsigned w = 0; w < writes; ++w) {
                    unsigned x = draw(X), y = draw(Y);
                    // Now and then a value no symbol count takes.
                    long v = !otherValues || draw(30) ? long(draw(4)) : draw(2) ? 300 : -1;
                    if (draw(5) == 0)
                        tape->perform_with_with_with(MSG("putValue:atX:Y:"), toWord(v), toWord(x),
                                                     toWord(y));
                    else
                        tape->putSymbol(v, x, y);
                    plain->putValue_atX_Y(v, x, y);
                }
            };
            writeSome(step == 40 ? 900 : draw(12)); // once, more than the list holds
            if (draw(7) == 0) tape->symbolCounts(); // asked for halfway through a step too
            switch (draw(40)) {
            case 0:
                tape->perform_with(MSG("fillWithValue:"), toWord(long(2)));
                plain->fillWithValue(2);
                break;
            case 1:
                tape->perform_with(MSG("fastFillWithValue:"), toWord(long(1)));
                plain->fastFillWithValue(1);
                break;
            case 2:
                other->copyDiscrete2d_toDiscrete2d(other, tape);
                other->copyDiscrete2d_toDiscrete2d(other, plain);
                break;
            case 3:
                tape->putObject_atX_Y(nullptr, 1, 1);
                plain->putObject_atX_Y(nullptr, 1, 1);
                break;
            default:
                break;
            }
            ASSERT_EQ(tape->perform(MSG("updateLattice")), tape);
            plain->updateLattice();
            for (unsigned y = 0; y < Y; ++y)
                for (unsigned x = 0; x < X; ++x)
                    ASSERT_EQ(tape->symbolAt(x, y), uint8_t(plain->getValueAtX_Y(x, y)));
            // The counts kept by the updates are those of the cells read.
            if (step % 3 == 0) {
                std::vector<uint64_t> counted(256);
                for (long v : buffer(plain->getLattice(), X * Y))
                    if (v >= 0 && v < 256) ++counted[size_t(v)];
                const uint64_t* kept = tape->symbolCounts();
                ASSERT_EQ(std::vector<uint64_t>(kept, kept + 256), counted);
            }
            // Now and then the words, one way or another.
            std::vector<long> read(X * Y);
            switch (draw(24)) {
            case 0:
                read = buffer(tape->getLattice(), X * Y);
                break;
            case 1:
                read = buffer(reinterpret_cast<id*>(tape->perform(MSG("getLattice"))), X * Y);
                break;
            case 2:
                for (unsigned y = 0; y < Y; ++y)
                    for (unsigned x = 0; x < X; ++x)
                        read[y * X + x] = fromWord<long>(
                            tape->perform_with_with(MSG("getValueAtX:Y:"), toWord(x), toWord(y)));
                break;
            case 3:
                for (unsigned y = 0; y < Y; ++y)
                    for (unsigned x = 0; x < X; ++x)
                        read[y * X + x] = tape->getValueAtX_Y(x, y);
                break;
            case 4:
                copied->copyDiscrete2d_toDiscrete2d(tape, copied);
                read = buffer(copied->getLattice(), X * Y);
                break;
            case 5:
                // The write buffer is a copy of the read one.
                read = buffer(tape->getNewLattice(), X * Y);
                ASSERT_EQ(buffer(tape->getNewLattice(), X * Y),
                          buffer(plain->getNewLattice(), X * Y));
                break;
            default:
                continue;
            }
            ASSERT_EQ(read, buffer(plain->getLattice(), X * Y));
        }
    }
}

} // namespace
