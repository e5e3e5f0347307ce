// Lattices whose cells hold several agents: membership against a reference
// through a random run of additions, moves and removals (removals during a
// visit included), neighbourhood visits against a brute-force walk, and
// random empty cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "space/AgentGrid.h"

using namespace cohort;

namespace {

struct Token : Object {
    CellPlace place;
    unsigned n = 0;
};

using Cell = std::pair<unsigned, unsigned>;

std::multiset<unsigned> agentsAt(const AgentGrid<Token>& grid, unsigned x, unsigned y) {
    std::multiset<unsigned> out;
    grid.forEachAt(x, y, [&](Token* d) { out.insert(d->n); });
    return out;
}

TEST(AgentGrid, CellsHoldTheirAgentsThroughAddsMovesAndRemovals) {
    const unsigned w = 4, h = 3;
    AgentGrid<Token> grid(w, h);
    std::vector<Token> tokens(30);
    std::map<unsigned, Cell> where; // the tokens on the grid
    std::mt19937 gen(5);
    auto check = [&] {
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                std::multiset<unsigned> expected;
                for (auto [n, cell] : where)
                    if (cell == Cell{x, y}) expected.insert(n);
                ASSERT_EQ(agentsAt(grid, x, y), expected) << x << "," << y;
                ASSERT_EQ(grid.isEmpty(x, y), expected.empty());
                ASSERT_EQ(grid.getObjectAtX_Y(x, y) == nullptr, expected.empty());
            }
        for (const Token& d : tokens)
            ASSERT_EQ(d.place.isPlaced(), where.count(d.n) == 1) << d.n;
    };
    for (unsigned i = 0; i < tokens.size(); ++i)
        tokens[i].n = i;
    for (int op = 0; op < 2000; ++op) {
        Token& d = tokens[gen() % tokens.size()];
        unsigned x = gen() % w, y = gen() % h;
        switch (gen() % 4) {
        case 0: // add, or move when placed
        case 1:
            grid.add(&d, x, y);
            where[d.n] = {x, y};
            break;
        case 2: // remove, placed or not
            grid.remove(&d);
            where.erase(d.n);
            break;
        case 3: // a visit that removes every other agent it is given
            bool odd = false;
            grid.forEachAt(x, y, [&](Token* a) {
                if ((odd = !odd)) grid.remove(a), where.erase(a->n);
            });
            break;
        }
        ASSERT_NO_FATAL_FAILURE(check()) << "after operation " << op;
    }
}

TEST(AgentGrid, NeighbourhoodsVisitEveryAgentAroundOnceAndEmptyCellsAreDrawn) {
    const unsigned w = 5, h = 4;
    AgentGrid<Token> grid(w, h);
    std::vector<Token> tokens(25);
    std::mt19937 gen(9);
    for (unsigned i = 0; i < tokens.size(); ++i) {
        tokens[i].n = i;
        grid.add(&tokens[i], gen() % w, gen() % h);
    }
    for (unsigned radius : {0u, 1u, 2u})
        for (Neighbourhood shape : {Neighbourhood::Moore, Neighbourhood::VonNeumann})
            for (Edges edges : {Edges::Bounded, Edges::Wrapped})
                for (unsigned y = 0; y < h; ++y)
                    for (unsigned x = 0; x < w; ++x) {
                        std::multiset<unsigned> seen, expected;
                        forEachNeighbour(&grid, x, y, radius, shape, edges,
                                         [&](Token* d) { seen.insert(d->n); });
                        forEachNeighbourCell(w, h, x, y, radius, shape, edges,
                                             [&](unsigned cx, unsigned cy) {
                                                 for (unsigned n : agentsAt(grid, cx, cy))
                                                     expected.insert(n);
                                             });
                        for (const Token& d : tokens) {
                            if (d.place.x == x && d.place.y == y) {
                                ASSERT_EQ(expected.count(d.n), 0u);
                            }
                        }
                        ASSERT_EQ(seen, expected);
                        // Counting around an agent of the cell sees the same.
                        const auto even = [](const Token* d) { return d->n % 2 == 0; };
                        const auto evenAround = static_cast<unsigned>(std::count_if(
                            seen.begin(), seen.end(), [](unsigned n) { return n % 2 == 0; }));
                        for (const Token& d : tokens)
                            if (d.place.x == x && d.place.y == y) {
                                ASSERT_EQ(grid.countAround(&d, radius, even, shape, edges),
                                          evenAround);
                            }
                    }

    // Random empty cells: only empty ones, the last one found, none on a full grid.
    AgentGrid<Token> small(3, 3);
    std::vector<Token> crowd(9);
    auto below = [&](unsigned long n) { return gen() % n; };
    for (unsigned i = 0; i < 9; ++i) {
        unsigned x = 99, y = 99;
        ASSERT_TRUE(randomEmptyCell(&small, below, x, y));
        ASSERT_TRUE(small.isEmpty(x, y));
        small.add(&crowd[i], x, y);
    }
    unsigned x, y;
    EXPECT_FALSE(randomEmptyCell(&small, below, x, y));
    small.remove(&crowd[4]);
    ASSERT_TRUE(randomEmptyCell(&small, below, x, y));
    EXPECT_EQ(Cell(x, y), Cell(crowd[4].place.x, crowd[4].place.y));

    // More cells than memory can hold: a clear error, not an exception out of the model.
    EXPECT_DEATH(AgentGrid<Token>(1u << 31, 1u << 31),
                 "a grid of 2147483648 by 2147483648 cells does not fit in memory");
}

} // namespace
