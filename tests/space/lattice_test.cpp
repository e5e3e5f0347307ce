// Lattices: cell access, fills, the overwrite warning of Grid2d, the double
// buffer, cellular automata, copying, and the checked messages that scripts
// and probes reach.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "space/space.h"

using namespace cohort;

namespace {

// Packs an integer into an id, so it can go through perform messages whose arguments are ids.
id word(uintptr_t v) {
    return reinterpret_cast<id>(v);
}

// Runs createBegin, sets the size, and returns createEnd's answer as the finished lattice.
template <class L> L* makeLattice(unsigned x, unsigned y) {
    auto* l = createBegin<L>(globalZone);
    l->setSizeX_Y(x, y);
    return createEnd(l);
}

// A cellular automaton that numbers its cells and steps by adding one.
class Counter : public Ca2d {
    COHORT_CLASS(Counter, Ca2d)

    id initializeLattice() override {
        // Numbers each cell y*width+x, so in a 3 x 2 lattice cell (2,1) gets 1*3+2 = 5, which the
        // automaton test expects.
        for (unsigned y = 0; y < getSizeY(); ++y)
            for (unsigned x = 0; x < getSizeX(); ++x)
                putValue_atX_Y(y * getSizeX() + x, x, y);
        updateLattice();
        return this;
    }
    // Adds one to every cell, so cell (2,1) goes from 5 to 6 on one step.
    id stepRule() override {
        for (unsigned y = 0; y < getSizeY(); ++y)
            for (unsigned x = 0; x < getSizeX(); ++x)
                putValue_atX_Y(getValueAtX_Y(x, y) + 1, x, y);
        updateLattice();
        return this;
    }
};
COHORT_DEFINE_CLASS(Counter) {}

// One that sets up its cells but has no rule of its own.
class Stepless : public Ca2d {
    COHORT_CLASS(Stepless, Ca2d)

    id initializeLattice() override { return this; }
};
COHORT_DEFINE_CLASS(Stepless) {}

// A lattice whose createEnd makes the cells itself, step by step.
class Handmade : public Discrete2d {
    COHORT_CLASS(Handmade, Discrete2d)

    id createEnd() override {
        // Builds the cells and row offsets without calling Discrete2d's createEnd; cell (1,1) of a
        // 2 x 2 lattice must still land at index 1*2+1 = 3.
        lattice = allocLattice();
        makeOffsets();
        return this;
    }
};
COHORT_DEFINE_CLASS(Handmade) {}

class LatticeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureFoundation();
        // Blocks are counted rather than objects, so cells that are never freed show up as well.
        blocks = globalZone->blockCount;
    }
    // Every lattice a test made has been dropped with its blocks.
    void TearDown() override { EXPECT_EQ(globalZone->blockCount, blocks); }
    uint32_t blocks = 0;
};

TEST_F(LatticeTest, CellsStartEmptyAndAreWordsRowAfterRow) {
    auto* d = makeLattice<Discrete2d>(3, 2);
    EXPECT_EQ(d->getSizeX(), 3u);
    EXPECT_EQ(d->getSizeY(), 2u);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x) {
            EXPECT_EQ(d->getValueAtX_Y(x, y), 0);
            EXPECT_EQ(d->getObjectAtX_Y(x, y), nullptr);
        }
    d->putValue_atX_Y(7, 2, 1);
    EXPECT_EQ(d->getValueAtX_Y(2, 1), 7);
    // Cell (2,1) of a 3-wide lattice is at word 1*3+2 = 5, and row 1 starts at offset 3.
    EXPECT_EQ(d->getLattice()[5], word(7));
    EXPECT_EQ(d->getOffsets()[1], 3);
    // Words hold any long, negative and beyond 32 bits included.
    d->putValue_atX_Y(-5000000000L, 0, 0);
    EXPECT_EQ(d->getValueAtX_Y(0, 0), -5000000000L);
    d->putObject_atX_Y(d, 1, 0);
    EXPECT_EQ(d->getObjectAtX_Y(1, 0), d);
    auto* h = makeLattice<Handmade>(2, 2);
    h->putValue_atX_Y(3, 1, 1);
    EXPECT_EQ(h->getLattice()[3], word(3));
    h->drop();

    // The same by message name.
    EXPECT_EQ(d->perform_with_with(MSG("getValueAtX:Y:"), word(2), word(1)), word(7));
    d->perform_with_with_with(MSG("putValue:atX:Y:"), word(9), word(0), word(1));
    EXPECT_EQ(d->getValueAtX_Y(0, 1), 9);
    d->drop();
}

TEST_F(LatticeTest, FillsGoCellByCellOrStraightIntoTheReadBuffer) {
    auto* d = makeLattice<Discrete2d>(4, 3);
    d->fillWithValue(3);
    EXPECT_EQ(d->getValueAtX_Y(3, 2), 3);
    d->fastFillWithObject(d);
    EXPECT_EQ(d->getObjectAtX_Y(0, 0), d);
    EXPECT_EQ(d->getObjectAtX_Y(3, 2), d);

    // On a double buffer fillWithValue: writes the new state and
    // fastFillWithValue: the state that is read.
    auto* b = makeLattice<DblBuffer2d>(4, 3);
    b->fillWithValue(4);
    // On a double buffer fillWithValue writes only the new buffer: the read value stays 0 while
    // new word 5, which is cell (1,1) in a 4-wide lattice, holds 4.
    EXPECT_EQ(b->getValueAtX_Y(1, 1), 0);
    EXPECT_EQ(b->getNewLattice()[5], word(4));
    // fastFillWithValue writes the read buffer and leaves the 4 in the new buffer untouched.
    b->fastFillWithValue(6);
    EXPECT_EQ(b->getValueAtX_Y(1, 1), 6);
    EXPECT_EQ(b->getNewLattice()[5], word(4));
    d->drop();
    b->drop();
}

TEST_F(LatticeTest, CreationErrors) {
    // A zero width or a zero height dies; the double buffer dies with its own message.
    EXPECT_DEATH(makeLattice<Discrete2d>(0, 4),
                 "InvalidCombination.*invalid size in creation of Discrete2d");
    EXPECT_DEATH(makeLattice<Discrete2d>(4, 0), "invalid size in creation of Discrete2d");
    EXPECT_DEATH(makeLattice<DblBuffer2d>(0, 0), "DblBuffer2d not initialized correctly.");
    // Beyond what signed 32-bit row offsets can address.
    EXPECT_DEATH(makeLattice<Discrete2d>(65536, 65536), "InvalidArgument.*too large");
    // Counter is given no number of states here, and its creation dies.
    EXPECT_DEATH(makeLattice<Counter>(2, 2), "CA not initialized correctly.");
    auto* d = makeLattice<Discrete2d>(2, 2);
    // Resizing is refused once the cells exist.
    EXPECT_DEATH(d->setSizeX_Y(3, 3),
                 "InvalidArgument.*You cannot reset the grid size after creation.");
    // Another createEnd keeps the cells.
    id* cells = d->getLattice();
    d->createEnd();
    EXPECT_EQ(d->getLattice(), cells);
    d->drop();
}

TEST_F(LatticeTest, Grid2dWarnsOnlyWhenAnObjectReplacesAnother) {
    auto* g = makeLattice<Grid2d>(2, 2);
    auto* a = makeLattice<Discrete2d>(1, 1);
    auto* b = makeLattice<Discrete2d>(1, 1);
    EXPECT_TRUE(g->overwriteWarnings);
    // Puts by message name and answers whatever was printed on standard error, so an empty string
    // means no warning.
    auto put = [&](id object, unsigned x, unsigned y) {
        testing::internal::CaptureStderr();
        g->perform_with_with_with(MSG("putObject:atX:Y:"), object, word(x), word(y));
        return testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(put(a, 1, 0), "");
    char expected[256];
    // The expected text prints both object addresses in hex with %lx.
    std::snprintf(expected, sizeof expected,
                  "Grid2d: you're overwriting object %lx at (1,0) with object %lx.\n"
                  "Grid2d does not support two objects in one place.\n",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(a)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(b)));
    std::string report = put(b, 1, 0);
    EXPECT_NE(report.find("WarningMessage"), std::string::npos) << report;
    EXPECT_NE(report.find(expected), std::string::npos) << report;
    EXPECT_EQ(g->getObjectAtX_Y(1, 0), b);
    // Putting nil over an object, or an object into an empty cell, prints no warning; only an
    // object replacing another one does.
    EXPECT_EQ(put(nullptr, 1, 0), "");
    EXPECT_EQ(g->getObjectAtX_Y(1, 0), nullptr);
    EXPECT_EQ(put(a, 1, 0), "");
    // Warnings are switched off by message, with word(0) as false.
    g->perform_with(MSG("setOverwriteWarnings:"), word(0));
    EXPECT_EQ(put(b, 1, 0), "");
    EXPECT_EQ(g->getObjectAtX_Y(1, 0), b);
    // fillWithObject: goes through the warning put.
    g->setOverwriteWarnings(true);
    testing::internal::CaptureStderr();
    // Cell (1,0) still holds b at this point, so filling with a replaces it and warns.
    g->fillWithObject(a);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("overwriting"), std::string::npos);
    EXPECT_EQ(g->getObjectAtX_Y(0, 1), a);
    for (Discrete2d* l : {static_cast<Discrete2d*>(g), a, b})
        l->drop();
}

TEST_F(LatticeTest, DoubleBufferReadsTheOldStateUntilUpdated) {
    auto* b = makeLattice<DblBuffer2d>(3, 3);
    b->putValue_atX_Y(5, 0, 0);
    // The write goes to the new buffer, so the read still gives 0 until the update, which answers
    // the lattice itself.
    EXPECT_EQ(b->getValueAtX_Y(0, 0), 0);
    EXPECT_EQ(b->perform(MSG("updateLattice")), b);
    EXPECT_EQ(b->getValueAtX_Y(0, 0), 5);
    EXPECT_EQ(b->getNewLattice()[0], word(5));
    // Cells not written between updates keep their value.
    b->putValue_atX_Y(8, 2, 2);
    b->updateLattice();
    // A second update with no writes in between must keep the last written values and not bring
    // back an older state.
    b->updateLattice();
    EXPECT_EQ(b->getValueAtX_Y(0, 0), 5);
    EXPECT_EQ(b->getValueAtX_Y(2, 2), 8);
    EXPECT_NE(b->getLattice(), b->getNewLattice());

    // Buffers no longer crossed: a warning and nil, nothing swapped.
    id* kept = b->newLattice;
    // Both pointers are made to point at one buffer, so the swap finds them no longer crossed.
    b->newLattice = b->lattice;
    testing::internal::CaptureStderr();
    EXPECT_EQ(b->updateLattice(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "DblBuffer2d: Sanity check failed when swapping lattice pointers!\n"),
              std::string::npos);
    // The second buffer is put back, so drop releases both blocks and TearDown's block count
    // matches.
    b->newLattice = kept;
    b->drop();
}

TEST_F(LatticeTest, CellularAutomataInitializeAtCreationAndStepBySubclass) {
    auto* ca = createBegin<Counter>(globalZone);
    ca->setSizeX_Y(3, 2);
    // The number of states is set by message, then createEnd runs initializeLattice, which leaves
    // cell (2,1) at 5.
    ca->perform_with(MSG("setNumStates:"), word(4));
    createEnd(ca);
    EXPECT_EQ(ca->getValueAtX_Y(2, 1), 5);
    ca->perform(MSG("stepRule"));
    EXPECT_EQ(ca->getValueAtX_Y(2, 1), 6);
    ca->drop();

    auto* base = createBegin<Ca2d>(globalZone);
    base->setSizeX_Y(2, 2);
    base->setNumStates(2);
    // Ca2d itself has no initializeLattice of its own, so its createEnd dies; the object is then
    // dropped in this process.
    EXPECT_DEATH(createEnd(base), "SubclassMustImplement");
    base->drop();
    auto* stepless = createBegin<Stepless>(globalZone);
    stepless->setSizeX_Y(1, 1);
    stepless->setNumStates(2);
    // Stepless is created without trouble; only its stepRule dies.
    createEnd(stepless);
    EXPECT_DEATH(stepless->perform(MSG("stepRule")),
                 "SubclassMustImplement.*Ca2d: no default step.");
    stepless->drop();
}

TEST_F(LatticeTest, CopyNeedsTwoLatticesOfOneSize) {
    auto* a = makeLattice<Discrete2d>(3, 2);
    auto* b = makeLattice<DblBuffer2d>(3, 2);
    auto* c = makeLattice<Discrete2d>(2, 3);
    a->putValue_atX_Y(4, 2, 1);
    a->putValue_atX_Y(-1, 0, 0);
    // The copy runs from a to b, and only those two have to match. The receiver c answers itself
    // and may have any size. b is a double buffer, so the values show only after its update.
    EXPECT_EQ(c->copyDiscrete2d_toDiscrete2d(a, b), c);
    b->updateLattice();
    EXPECT_EQ(b->getValueAtX_Y(2, 1), 4);
    EXPECT_EQ(b->getValueAtX_Y(0, 0), -1);
    // 3 x 2 and 2 x 3 have the same number of cells and still die, because the shapes differ.
    EXPECT_DEATH(a->copyDiscrete2d_toDiscrete2d(a, c),
                 "InvalidArgument.*Two Discrete2ds aren't the same size.");
    // The messages name the argument that fails, a or b, and show `nil' for a null argument.
    EXPECT_DEATH(a->copyDiscrete2d_toDiscrete2d(globalZone, b),
                 "ProtocolViolation.*Object a `Zone_c' does not comply to Discrete2d protocol");
    EXPECT_DEATH(a->copyDiscrete2d_toDiscrete2d(a, nullptr),
                 "Object b `nil' does not comply to Discrete2d protocol");
    for (Discrete2d* l : {a, static_cast<Discrete2d*>(b), c})
        l->drop();
}

// What scripts and probes reach: every coordinate is checked against the
// cells the lattice was made with, whatever its size variables now say.
TEST_F(LatticeTest, RegisteredMessagesCheckEveryCoordinate) {
    auto* d = makeLattice<Discrete2d>(3, 2);
    struct {
        const char* message;
        uintptr_t x, y;
    } outside[] = {{"getValueAtX:Y:", 3, 0},
                   {"getValueAtX:Y:", 0, 2},
                   {"getObjectAtX:Y:", 0, 9},
                   {"putValue:atX:Y:", 4000000000u, 0},
                   {"putObject:atX:Y:", 1, 2}};
    // The put messages take a value and two coordinates, the get messages only the coordinates;
    // each death message names the message checked.
    for (const auto& o : outside) {
        std::string expected = std::string("InvalidArgument.*") + o.message;
        Sel message = internMessage(o.message);
        // rfind from position 0 only tests whether the message name starts with put.
        if (std::string(o.message).rfind("put", 0) == 0)
            EXPECT_DEATH(d->perform_with_with_with(message, nullptr, word(o.x), word(o.y)),
                         expected);
        else
            EXPECT_DEATH(d->perform_with_with(message, word(o.x), word(o.y)), expected);
    }
    // A probe may edit the size variables; bounds do not follow them.
    d->xsize = 1000;
    // getSizeX still answers 3 after xsize is changed, and the bounds check still uses 3 x 2.
    EXPECT_EQ(d->getSizeX(), 3u);
    EXPECT_DEATH(d->perform_with_with(MSG("getValueAtX:Y:"), word(500), word(0)),
                 "outside the lattice of 3 x 2 cells");
    d->fillWithValue(1); // stays inside
    EXPECT_EQ(d->getValueAtX_Y(2, 1), 1);

    // Before createEnd there are no cells to reach.
    auto* early = createBegin<Discrete2d>(globalZone);
    early->setSizeX_Y(2, 2);
    // Reading before createEnd dies, but the fast fill below it goes on, since the test carries on
    // past it.
    EXPECT_DEATH(early->perform_with_with(MSG("getValueAtX:Y:"), word(0), word(0)),
                 "no cells before createEnd");
    early->perform_with(MSG("fastFillWithValue:"), word(1));
    // makeOffsets before the cells exist sizes nothing.
    early->perform(MSG("makeOffsets"));
    // The size may still change before createEnd; the death at (1,1) shows the cells follow this
    // last size of 1 x 1.
    early->setSizeX_Y(1, 1);
    createEnd(early);
    EXPECT_DEATH(early->perform_with_with(MSG("getValueAtX:Y:"), word(1), word(1)),
                 "outside the lattice of 1 x 1 cells");
    early->drop();

    // A cell read as an object answers only a live object.
    d->putValue_atX_Y(7, 0, 0);
    testing::internal::CaptureStderr();
    // 7 is not an object, so the read answers nil and warns; a real object stored in a cell is
    // answered as it is.
    EXPECT_EQ(d->perform_with_with(MSG("getObjectAtX:Y:"), word(0), word(0)), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("holds no live object"),
              std::string::npos);
    d->putObject_atX_Y(d, 1, 0);
    EXPECT_EQ(d->perform_with_with(MSG("getObjectAtX:Y:"), word(1), word(0)), d);
    d->drop();
}

TEST_F(LatticeTest, CustomizedLatticesEachGetCells) {
    // The class is customized: the size is set once on the prototype, and customizeEnd answers a
    // creator that makes lattices of that size.
    id prototype = Discrete2d::classRecord()->perform_with(MSG("customizeBegin:"), globalZone);
    prototype->perform_with_with(MSG("setSizeX:Y:"), word(2), word(3));
    id creator = prototype->perform(MSG("customizeEnd"));
    auto* x = static_cast<Discrete2d*>(createWith(creator, globalZone));
    auto* y = static_cast<Discrete2d*>(createWith(creator, globalZone));
    ASSERT_TRUE(x->hasCells());
    // Each lattice made from the creator gets its own cells, so a write to x leaves y at 0.
    EXPECT_NE(x->getLattice(), y->getLattice());
    EXPECT_EQ(y->getSizeY(), 3u);
    x->putValue_atX_Y(1, 1, 2);
    EXPECT_EQ(y->getValueAtX_Y(1, 2), 0);
    x->drop();
    y->drop();
    // The creator is an object of its own and is dropped separately, so the block count matches.
    static_cast<Object_s*>(creator)->drop();
}

} // namespace
