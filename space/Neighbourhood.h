// Neighbourhood queries on lattices: the cells within a radius of a cell,
// in the Moore (square) or von Neumann (diamond) shape, on a bounded
// lattice (cells off it do not count) or a wrapped one (each cell once,
// however large the radius). The visits allocate nothing and call the
// given function for each cell, row by row, the centre left out.
//
//     unsigned alike = 0;
//     forEachNeighbour(grid, x, y, 1, Neighbourhood::Moore, Edges::Bounded,
//                      [&](id other) { alike += other->group == group; });
//
// randomCellWhere draws a uniformly chosen cell that passes a test (an
// empty one, say) in constant expected time while such cells are not rare,
// and finds the last ones by a scan.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "defobj/defobj.h"

namespace cohort {

enum class Neighbourhood { Moore, VonNeumann };
enum class Edges { Bounded, Wrapped };

namespace neighbourhood {

// The offsets along one axis of `size` cells from `at`: from `first` to
// `last`; on a wrapped axis narrower than the radius reaches, every cell
// once, at its nearest offset.
struct Span {
    long first, last;
};
inline Span span(unsigned size, unsigned at, unsigned radius, Edges edges) {
    long r = radius, n = size, a = at;
    if (edges == Edges::Wrapped) {
        if (2 * r + 1 >= n) return {-(n - 1) / 2, n / 2};
        return {-r, r};
    }
    return {a - r < 0 ? -a : -r, a + r > n - 1 ? n - 1 - a : r};
}

inline unsigned wrap(long v, unsigned size) {
    long n = size, m = v % n;
    return static_cast<unsigned>(m < 0 ? m + n : m);
}

} // namespace neighbourhood

namespace neighbourhood {

// The visit of forEachNeighbourCell for one shape and edge rule. Each
// row's run of columns is found once (the diamond narrows row by row), and
// its cells are stepped through without a division per cell: a wrapped run
// starts at its wrapped column and wraps by a comparison.
template <Neighbourhood Shape, Edges Edge, class F>
[[gnu::always_inline]] inline void visitCells(unsigned sizeX, unsigned sizeY, unsigned x,
                                              unsigned y, unsigned radius, F& fn) {
    const Span rows = span(sizeY, y, radius, Edge), columns = span(sizeX, x, radius, Edge);
    const long r = radius, lx = x, ly = y;
    // Columns x + from to x + to of row cy.
    auto run = [&](unsigned cy, long from, long to) {
        if constexpr (Edge == Edges::Bounded) {
            for (long cx = lx + from; cx <= lx + to; ++cx)
                fn(static_cast<unsigned>(cx), cy);
        } else {
            if (from > to) return;
            unsigned cx = wrap(lx + from, sizeX);
            for (long n = to - from; n >= 0; --n) {
                fn(cx, cy);
                if (++cx == sizeX) cx = 0;
            }
        }
    };
    for (long dy = rows.first; dy <= rows.last; ++dy) {
        const unsigned cy =
            Edge == Edges::Bounded ? static_cast<unsigned>(ly + dy) : wrap(ly + dy, sizeY);
        long from = columns.first, to = columns.last;
        if constexpr (Shape == Neighbourhood::VonNeumann) {
            const long reach = r - std::labs(dy);
            from = std::max(from, -reach), to = std::min(to, reach);
        }
        if (dy != 0) {
            run(cy, from, to);
        } else {
            run(cy, from, std::min(to, -1L));
            run(cy, std::max(from, 1L), to);
        }
    }
}

} // namespace neighbourhood

// Calls fn(cx, cy) for every cell within `radius` of (x, y), not (x, y).
// Inlined into the caller, where the shape and edges are mostly constants
// and what fn counts can stay in registers.
template <class F>
[[gnu::always_inline]] inline void forEachNeighbourCell(unsigned sizeX, unsigned sizeY, unsigned x,
                                                        unsigned y, unsigned radius,
                                                        Neighbourhood shape, Edges edges, F&& fn) {
    using namespace neighbourhood;
    using N = Neighbourhood;
    if (!sizeX || !sizeY) return;
    if (shape == N::Moore)
        edges == Edges::Bounded
            ? visitCells<N::Moore, Edges::Bounded>(sizeX, sizeY, x, y, radius, fn)
            : visitCells<N::Moore, Edges::Wrapped>(sizeX, sizeY, x, y, radius, fn);
    else
        edges == Edges::Bounded
            ? visitCells<N::VonNeumann, Edges::Bounded>(sizeX, sizeY, x, y, radius, fn)
            : visitCells<N::VonNeumann, Edges::Wrapped>(sizeX, sizeY, x, y, radius, fn);
}

// Calls fn(object) for every object (a non-nil cell) of a lattice of
// objects (Grid2d, Discrete2d) within `radius` of (x, y).
template <class Lattice, class F>
[[gnu::always_inline]] inline void forEachNeighbour(const Lattice* lattice, unsigned x, unsigned y,
                                                    unsigned radius, Neighbourhood shape,
                                                    Edges edges, F&& fn) {
    forEachNeighbourCell(lattice->getSizeX(), lattice->getSizeY(), x, y, radius, shape, edges,
                         [&](unsigned cx, unsigned cy) {
                             if (id object = lattice->getObjectAtX_Y(cx, cy)) fn(object);
                         });
}

// A cell of a sizeX by sizeY lattice, chosen uniformly among those for
// which test(cx, cy) holds: put in (x, y), or false when there is none.
// `below(n)` draws a whole number uniformly from 0 to n - 1 (the model's
// generator). Draws at random first; after 64 misses it counts the cells
// that pass and draws among them, so a full lattice ends the search.
template <class Below, class Test>
bool randomCellWhere(unsigned sizeX, unsigned sizeY, Below&& below, Test&& test, unsigned& x,
                     unsigned& y) {
    if (!sizeX || !sizeY) return false;
    for (int tries = 0; tries < 64; ++tries) {
        unsigned cx = static_cast<unsigned>(below(sizeX)), cy = static_cast<unsigned>(below(sizeY));
        if (test(cx, cy)) {
            x = cx, y = cy;
            return true;
        }
    }
    unsigned long passing = 0;
    for (unsigned cy = 0; cy < sizeY; ++cy)
        for (unsigned cx = 0; cx < sizeX; ++cx)
            passing += test(cx, cy) ? 1 : 0;
    if (!passing) return false;
    unsigned long k = static_cast<unsigned long>(below(passing));
    for (unsigned cy = 0; cy < sizeY; ++cy)
        for (unsigned cx = 0; cx < sizeX; ++cx)
            if (test(cx, cy) && k-- == 0) {
                x = cx, y = cy;
                return true;
            }
    return false;
}

// An empty cell of a lattice of objects, chosen uniformly.
template <class Lattice, class Below>
bool randomEmptyCell(const Lattice* lattice, Below&& below, unsigned& x, unsigned& y) {
    return randomCellWhere(
        lattice->getSizeX(), lattice->getSizeY(), below,
        [lattice](unsigned cx, unsigned cy) { return !lattice->getObjectAtX_Y(cx, cy); }, x, y);
}

} // namespace cohort
