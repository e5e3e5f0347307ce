// Neighbourhood queries and random cells: every shape, edge rule and radius
// against a brute-force walk over all cells, and draws that are uniform and
// find the last matching cell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "TestSupport.h"
#include "space/Neighbourhood.h"
#include "space/space.h"

using namespace cohort;

namespace {

using Cells = std::multiset<std::pair<unsigned, unsigned>>;

// The cells within `radius` of (x, y) by their distances, each at most once.
Cells bruteForce(unsigned w, unsigned h, unsigned x, unsigned y, unsigned radius,
                 Neighbourhood shape, Edges edges) {
    Cells out;
    // Wrapped edges take the shorter way round: in width 5, columns 0 and 4 are |0-4| = 4 apart,
    // or 5-4 = 1 the other way, so 1.
    auto distance = [edges](long a, long b, long n) {
        long d = std::labs(a - b);
        return edges == Edges::Wrapped ? std::min(d, n - d) : d;
    };
    for (unsigned cy = 0; cy < h; ++cy)
        for (unsigned cx = 0; cx < w; ++cx) {
            long dx = distance(cx, x, w), dy = distance(cy, y, h);
            // Moore uses the larger of the two distances, von Neumann their sum.
            long d = shape == Neighbourhood::Moore ? std::max(dx, dy) : dx + dy;
            // The centre cell is always left out, even at radius 0, so radius 0 expects no cells.
            if ((cx != x || cy != y) && d <= static_cast<long>(radius)) out.insert({cx, cy});
        }
    return out;
}

TEST(Neighbourhood, EveryShapeEdgeAndRadiusVisitsEachCellOnce) {
    struct Lattice {
        unsigned w, h;
    } sizes[] = {{1, 1}, {3, 3}, {5, 4}, {7, 9}, {2, 10}};
    for (auto [w, h] : sizes)
        for (unsigned radius : {0u, 1u, 2u, 3u, 6u})
            for (Neighbourhood shape : {Neighbourhood::Moore, Neighbourhood::VonNeumann})
                for (Edges edges : {Edges::Bounded, Edges::Wrapped})
                    for (unsigned y = 0; y < h; ++y)
                        for (unsigned x = 0; x < w; ++x) {
                            // A multiset keeps every visit, so a cell visited twice makes it
                            // differ from the brute-force set and fails the check.
                            Cells seen;
                            forEachNeighbourCell(w, h, x, y, radius, shape, edges,
                                                 [&](unsigned cx, unsigned cy) {
                                                     seen.insert({cx, cy});
                                                 });
                            ASSERT_EQ(seen, bruteForce(w, h, x, y, radius, shape, edges))
                                << w << "x" << h << " at " << x << "," << y << " radius " << radius
                                << (shape == Neighbourhood::Moore ? " Moore" : " VN")
                                << (edges == Edges::Wrapped ? " wrapped" : " bounded");
                        }
}

TEST(Neighbourhood, ObjectsAroundACellAndRandomEmptyCells) {
    test::ensureFoundation();
    auto* grid = createBegin<Grid2d>(globalZone);
    grid->setSizeX_Y(4, 3);
    grid = createEnd(grid);
    grid->setOverwriteWarnings(false);
    id a = reinterpret_cast<id>(uintptr_t{0x10}), b = reinterpret_cast<id>(uintptr_t{0x20});
    grid->putObject_atX_Y(a, 0, 0);
    grid->putObject_atX_Y(b, 3, 2);
    std::set<id> found;
    // Bounded, the cells around (0,1) are columns 0 and 1 and rows 0 to 2, which holds a at (0,0)
    // but not b at (3,2).
    forEachNeighbour(grid, 0, 1, 1, Neighbourhood::Moore, Edges::Bounded,
                     [&](id o) { found.insert(o); });
    EXPECT_EQ(found, std::set<id>{a});
    found.clear();
    // Wrapped, column -1 becomes column 3, so b at (3,2) is a neighbour too.
    forEachNeighbour(grid, 0, 1, 1, Neighbourhood::Moore, Edges::Wrapped,
                     [&](id o) { found.insert(o); });
    EXPECT_EQ(found, (std::set<id>{a, b}));

    // Empty cells drawn uniformly: 10 of 12, about 2000 draws each.
    std::mt19937 random(11);
    // below(n) draws evenly from 0 to n-1 with a fixed seed, so every run draws the same cells.
    auto below = [&](unsigned long n) {
        return std::uniform_int_distribution<unsigned long>(0, n - 1)(random);
    };
    std::map<std::pair<unsigned, unsigned>, int> counts;
    // The 12 cells minus a and b leave 10 empty ones: 20000 draws make about 2000 each, within
    // 250.
    for (int i = 0; i < 20000; ++i) {
        // The coordinates start outside the 4 x 3 lattice, so a draw has to set them.
        unsigned x = 99, y = 99;
        ASSERT_TRUE(randomEmptyCell(grid, below, x, y));
        ASSERT_EQ(grid->getObjectAtX_Y(x, y), nullptr);
        ++counts[{x, y}];
    }
    EXPECT_EQ(counts.size(), 10u);
    for (const auto& [cell, n] : counts)
        EXPECT_NEAR(n, 2000, 250) << cell.first << "," << cell.second;

    // The last empty cell is found; a full lattice has none.
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x)
            if (!(x == 2 && y == 1)) grid->putObject_atX_Y(a, x, y);
    unsigned x = 0, y = 0;
    ASSERT_TRUE(randomEmptyCell(grid, below, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(2u, 1u));
    grid->putObject_atX_Y(a, 2, 1);
    EXPECT_FALSE(randomEmptyCell(grid, below, x, y));
    grid->drop();
}

} // namespace
