// The sorting ants and their object space: the probability rules, the
// wrapped moves and neighbour counts, the set-up errors, and that objects
// are only ever moved, never made or lost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "SortSpace.h"
#include "SortingAnt.h"
#include "ZezudodTestSupport.h"
#include "random/random.h"
#include "space/Grid2d.h"

using namespace cohort;

namespace {

class AntModelTest : public ::testing::Test {
  protected:
    // Runs once before the suite's first test, because createBegin needs globalZone.
    static void SetUpTestSuite() { test::ensureToolkit(); }

    // With the default density of 0 the space starts empty, so each test places its own values.
    SortSpace* space(unsigned side = 70, float density = 0.0f, int types = 2) {
        auto* s = createBegin<SortSpace>(globalZone);
        s->setSizeX_Y(side, side);
        s->setDensity(density);
        s->setNumTypes(types);
        return createEnd(s);
    }
    Grid2d* grid(unsigned w = 70, unsigned h = 70) {
        auto* g = createBegin<Grid2d>(globalZone);
        g->setSizeX_Y(w, h);
        g = createEnd(g);
        g->setOverwriteWarnings(false);
        return g;
    }
    SortingAnt* ant(Grid2d* g, SortSpace* s, int x, int y) {
        auto* a = createBegin<SortingAnt>(globalZone);
        a->setWorld_Space(g, s);
        a->setX_Y(x, y);
        return createEnd(a);
    }
    // Counts only the objects lying on the space, not those the ants carry.
    static long countObjects(SortSpace* s) {
        long n = 0;
        for (unsigned y = 0; y < s->getSizeY(); ++y)
            for (unsigned x = 0; x < s->getSizeX(); ++x)
                n += s->getValueAtX_Y(x, y) != 0;
        return n;
    }
};

TEST_F(AntModelTest, FirstAntFillsTheProbabilityTables) {
    // Making the first ant fills the static tables; its grid and space are not used after that.
    ant(grid(), space(), 0, 0);
    // Indexed by the number of like neighbours, 0 to 4: pickup is 4^-n down to 0 at four
    // neighbours, and drop is the same table reversed, e.g. two neighbours give 0.0625 for both.
    const double pickup[5] = {1.0, 0.25, 0.0625, 0.015625, 0.0};
    const double drop[5] = {0.0, 0.015625, 0.0625, 0.25, 1.0};
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(SortingAnt::pickupProbability[n], pickup[n]) << n;
        EXPECT_EQ(SortingAnt::dropProbability[n], drop[n]) << n;
    }
}

// Probability 1 and 0 cases: the outcome is certain whatever the draw.
TEST_F(AntModelTest, CertainPickUpsAndDrops) {
    struct Case {
        int carried;    // type the ant carries
        long here;      // the cell under the ant
        int likeAround; // like 4-neighbours of the type concerned
        bool changes;   // picks up or drops
    } cases[] = {
        {0, 1, 0, true},  // alone: always picked up
        {0, 1, 4, false}, // fully surrounded: never
        {1, 0, 0, false}, // no like neighbour: never dropped
        {1, 0, 4, true},  // four like neighbours: always dropped
    };
    for (const Case& c : cases) {
        // Each trial starts from fresh objects, so an outcome that was only likely, not certain,
        // would show as a mismatch within 20 draws.
        for (int trial = 0; trial < 20; ++trial) {
            SortSpace* s = space(10);
            Grid2d* g = grid(10, 10);
            s->putValue_atX_Y(c.here, 5, 5);
            // The four orthogonal neighbours of (5,5): above, left, right and below.
            const unsigned around[4][2] = {{5, 4}, {4, 5}, {6, 5}, {5, 6}};
            for (int i = 0; i < c.likeAround; ++i)
                s->putValue_atX_Y(1, around[i][0], around[i][1]);
            SortingAnt* a = ant(g, s, 5, 5);
            a->carriedObject = c.carried;
            a->step();
            bool changed = a->carriedObject != c.carried;
            EXPECT_EQ(changed, c.changes) << "carried " << c.carried << " around " << c.likeAround;
            // A pickup leaves 0 at the cell, the carried value of 0; a drop leaves 1 there;
            // otherwise the cell keeps its old value.
            EXPECT_EQ(s->getValueAtX_Y(5, 5), changed ? c.carried : c.here);
            a->drop();
            g->drop();
            s->drop();
        }
    }
}

TEST_F(AntModelTest, LadenAntOnAnOccupiedCellDrawsOnlyItsMove) {
    SortSpace* s = space(10);
    s->putValue_atX_Y(2, 3, 3);
    SortingAnt* a = ant(grid(10, 10), s, 3, 3);
    a->carriedObject = 1;
    // A laden ant on an occupied cell cannot drop, so its step should draw no double and exactly
    // two integers, those of its move.
    auto doubles = defaultUniformDoubleDist->getCurrentCount();
    auto integers = defaultUniformIntegerDist->getCurrentCount();
    a->step();
    EXPECT_EQ(defaultUniformDoubleDist->getCurrentCount(), doubles);
    EXPECT_EQ(defaultUniformIntegerDist->getCurrentCount(), integers + 2);
    EXPECT_EQ(a->carriedObject, 1);
    EXPECT_EQ(s->getValueAtX_Y(3, 3), 2);
}

TEST_F(AntModelTest, MovesWrapToEveryNeighbourAndKeepTheGridCurrent) {
    SortSpace* s = space();
    Grid2d* g = grid();
    SortingAnt* a = ant(g, s, 69, 0);
    std::set<std::pair<int, int>> reached;
    for (int i = 0; i < 400; ++i) {
        // Every trial starts the ant at the corner (69,0), so that each draw is measured from the
        // same cell.
        a->setX_Y(69, 0);
        g->putObject_atX_Y(nullptr, 69, 0);
        a->setX_Y(69, 0);
        a->step();
        reached.insert({a->x, a->y});
        EXPECT_EQ(g->getObjectAtX_Y(static_cast<unsigned>(a->x), static_cast<unsigned>(a->y)), a);
        if (a->x != 69 || a->y != 0) {
            EXPECT_EQ(g->getObjectAtX_Y(69, 0), nullptr);
        }
        // Clears the cell the ant reached, so the next trial starts with an empty grid.
        g->putObject_atX_Y(nullptr, static_cast<unsigned>(a->x), static_cast<unsigned>(a->y));
    }
    std::set<std::pair<int, int>> expected;
    for (int dx : {-1, 0, 1})
        for (int dy : {-1, 0, 1})
            expected.insert({(69 + dx + 70) % 70, (0 + dy + 70) % 70});
    EXPECT_EQ(reached, expected);
    EXPECT_TRUE(reached.count({0, 69}));
}

TEST_F(AntModelTest, NeighbourCountsWrapAcrossBothEdges) {
    SortSpace* s = space(5);
    // Every cell around the corner (0, 0), across both edges.
    for (auto [x, y] :
         {std::pair{4u, 4u}, {0u, 4u}, {1u, 4u}, {4u, 0u}, {1u, 0u}, {4u, 1u}, {0u, 1u}, {1u, 1u}})
        s->putValue_atX_Y(2, x, y);
    s->putValue_atX_Y(2, 0, 0); // the cell itself is not counted
    EXPECT_EQ(s->num8NeighboursAtX_Y_Type(0, 0, 2), 8);
    EXPECT_EQ(s->num4NeighboursAtX_Y_Type(0, 0, 2), 4);
    EXPECT_EQ(s->num8NeighboursAtX_Y_Type(0, 0, 1), 0);
    // (4,0) is the left 4-neighbour of (0,0); making it type 1 lowers the type-2 count from 4 to
    // 3.
    s->putValue_atX_Y(1, 4, 0);
    EXPECT_EQ(s->num4NeighboursAtX_Y_Type(0, 0, 2), 3);
    EXPECT_EQ(s->num4NeighboursAtX_Y_Type(0, 0, 1), 1);
}

TEST_F(AntModelTest, PickupAndDropChangeOnlyWhatTheyMay) {
    SortSpace* s = space(4);
    // Picking up from an empty cell returns 0, and a drop onto an occupied cell fails and keeps
    // the 2 already there.
    EXPECT_EQ(s->pickupAtX_Y(1, 1), 0);
    EXPECT_TRUE(s->drop_AtX_Y(2, 1, 1));
    EXPECT_FALSE(s->drop_AtX_Y(1, 1, 1));
    EXPECT_EQ(s->getValueAtX_Y(1, 1), 2);
    EXPECT_EQ(s->pickupAtX_Y(1, 1), 2);
    EXPECT_EQ(s->getValueAtX_Y(1, 1), 0);
}

TEST_F(AntModelTest, ScatteringFollowsTheDensityAndTypes) {
    SortSpace* s = space(70, 0.15f, 2);
    long counts[3] = {};
    for (unsigned y = 0; y < 70; ++y)
        for (unsigned x = 0; x < 70; ++x) {
            long v = s->getValueAtX_Y(x, y);
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 2);
            ++counts[v];
        }
    long objects = counts[1] + counts[2];
    // 0.15 of 4900 cells is 735 objects, allowed to be off by 100; type 1 should make up about
    // half of them.
    EXPECT_NEAR(objects, 0.15 * 4900, 100);
    EXPECT_NEAR(counts[1], objects / 2, 80);
}

TEST_F(AntModelTest, ObjectsAreConservedOverManySteps) {
    SortSpace* s = space(70, 0.15f, 2);
    Grid2d* g = grid();
    SortingAnt* ants[100];
    for (auto& a : ants)
        a = ant(g, s, defaultUniformIntegerDist->getIntegerWithMin_withMax(0, 69),
                defaultUniformIntegerDist->getIntegerWithMin_withMax(0, 69));
    // The totals include objects the ants carry, so a pickup moves one from the space to an ant
    // without changing the sum for its type.
    auto total = [&](long perType[3]) {
        perType[0] = perType[1] = perType[2] = 0;
        for (unsigned y = 0; y < 70; ++y)
            for (unsigned x = 0; x < 70; ++x)
                ++perType[s->getValueAtX_Y(x, y)];
        for (SortingAnt* a : ants)
            ++perType[a->carriedObject];
    };
    long before[3], after[3];
    total(before);
    for (int t = 0; t < 300; ++t)
        for (SortingAnt* a : ants)
            a->step();
    total(after);
    // Type 0 is not compared: it counts empty cells plus empty-handed ants, and both of these
    // change over the steps.
    EXPECT_EQ(before[1], after[1]);
    EXPECT_EQ(before[2], after[2]);
    EXPECT_GT(countObjects(s), 0);
}

TEST_F(AntModelTest, IncompleteSetUpsEndTheProgram) {
    // A side of 0, or zero types, ends the program in the death test's child process.
    EXPECT_DEATH(space(0), "SortSpace not initialized correctly");
    EXPECT_DEATH(space(10, 0.1f, 0), "SortSpace not initialized correctly");
    EXPECT_DEATH(createEnd(createBegin<SortingAnt>(globalZone)), "Ant not set up correctly.");
    // A world that is not square: the message, nil, and a failing createEnd.
    testing::internal::CaptureStderr();
    auto* a = createBegin<SortingAnt>(globalZone);
    SortSpace* wide = createBegin<SortSpace>(globalZone);
    wide->setSizeX_Y(8, 4);
    wide->setNumTypes(2);
    wide = createEnd(wide);
    // The size check only prints and returns nil, without ending the program; the later createEnd
    // dies because the ant never got a world.
    EXPECT_EQ(a->setWorld_Space(grid(8, 4), wide), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Sorting ants currently only work in square worlds.\n");
    EXPECT_DEATH(createEnd(a), "Ant not set up correctly.");
    // The ant walks both lattices with one size.
    EXPECT_DEATH(ant(grid(10, 10), space(12), 0, 0), "differ in size");
}

} // namespace
