// AgentGrid: a lattice whose cells hold any number of agents (sheep
// sharing a patch, say). An agent keeps its place in a CellPlace field:
// its cell, and its links to the other agents of that cell, so adding,
// removing and moving an agent take constant time and allocate nothing,
// and visiting a cell costs one step per agent there.
//
//     class Sheep : public CohortObject { ... CellPlace place; };
//     AgentGrid<Sheep> sheepAt;            // a field of the model
//     sheepAt.setSize(25, 25);             // once the parameters are set
//     sheepAt.add(s, 3, 4);
//     sheepAt.forEachAt(3, 4, [](Sheep* s) { ... });
//     sheepAt.remove(s);                   // before s is dropped
//
// getObjectAtX_Y answers a cell's first agent (nil when empty), so
// randomEmptyCell and randomCellWhere work on it as on a Grid2d, and
// forEachNeighbour visits every agent of the cells around a cell.
//
// A C++ structure of the model, reached by no message: the model keeps it
// right (an agent is removed before it is dropped).
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include "space/Neighbourhood.h"

namespace cohort {

// A grid of more cells than memory holds ends the run with a clear error.
[[noreturn]] void refuseGridSize(unsigned sizeX, unsigned sizeY);

// An agent's place on an AgentGrid: its cell, and the cell's next and
// previous agents. The first agent of a cell is its own previous one; an
// agent on no cell has none (so a place costs three words).
struct CellPlace {
    unsigned x = 0, y = 0;
    void* next = nullptr;
    void* prev = nullptr;
    bool isPlaced() const { return prev != nullptr; }
};

template <class Agent, CellPlace Agent::*Place = &Agent::place> class AgentGrid {
  public:
    AgentGrid() = default;
    AgentGrid(unsigned sizeX, unsigned sizeY) { setSize(sizeX, sizeY); }
    AgentGrid(const AgentGrid&) = delete;
    AgentGrid& operator=(const AgentGrid&) = delete;

    // Sizes the lattice, every cell empty (agents placed before are not
    // told: size it before placing any).
    void setSize(unsigned sizeX, unsigned sizeY) {
        try {
            heads.assign(static_cast<size_t>(sizeX) * sizeY, nullptr);
        } catch (const std::exception&) { // bad_alloc, or length_error
            refuseGridSize(sizeX, sizeY);
        }
        sx = sizeX, sy = sizeY;
    }
    unsigned getSizeX() const { return sx; }
    unsigned getSizeY() const { return sy; }

    // Cell (x, y)'s number, row by row: y * sizeX + x.
    size_t cell(unsigned x, unsigned y) const { return static_cast<size_t>(y) * sx + x; }

    Agent* firstAt(unsigned x, unsigned y) const { return heads[cell(x, y)]; }
    id getObjectAtX_Y(unsigned x, unsigned y) const { return firstAt(x, y); }
    bool isEmpty(unsigned x, unsigned y) const { return !heads[cell(x, y)]; }

    // Puts `a` first in cell (x, y), taking it from its cell if placed.
    void add(Agent* a, unsigned x, unsigned y) {
        CellPlace& p = a->*Place;
        if (p.isPlaced()) unlink(a, p);
        Agent*& head = heads[cell(x, y)];
        p.x = x, p.y = y, p.prev = a, p.next = head;
        if (head) (head->*Place).prev = a;
        head = a;
    }
    void moveTo(Agent* a, unsigned x, unsigned y) { add(a, x, y); }
    // Takes `a` off the lattice (nothing when it is not on it).
    void remove(Agent* a) {
        CellPlace& p = a->*Place;
        if (p.isPlaced()) unlink(a, p);
    }

    // How many agents of the cells within `radius` of `a`'s cell (that
    // cell left out) pass test(agent): in Moore's square with the cells off
    // the grid left out, unless told another shape or edges.
    template <class Test>
    [[gnu::always_inline]] unsigned countAround(const Agent* a, unsigned radius, Test&& test,
                                                Neighbourhood shape = Neighbourhood::Moore,
                                                Edges edges = Edges::Bounded) const {
        const CellPlace& p = a->*Place;
        unsigned passed = 0;
        forEachNeighbour(this, p.x, p.y, radius, shape, edges,
                         [&](Agent* other) { passed += test(other) ? 1 : 0; });
        return passed;
    }

    // Calls fn(agent) for each agent of cell (x, y); fn may remove or move
    // the agent it is given, not the others of the cell.
    template <class F> [[gnu::always_inline]] void forEachAt(unsigned x, unsigned y, F&& fn) const {
        visit(heads[cell(x, y)], fn);
    }
    // The cells, row by row (for visits that step through many).
    Agent* const* cells() const { return heads.data(); }
    // Calls fn for `first` and the agents after it in its cell.
    template <class F> [[gnu::always_inline]] static void visit(Agent* first, F&& fn) {
        for (Agent* a = first; a;) {
            Agent* next = static_cast<Agent*>((a->*Place).next);
            fn(a);
            a = next;
        }
    }

  private:
    unsigned sx = 0, sy = 0;
    std::vector<Agent*> heads; // each cell's first agent

    void unlink(Agent* a, CellPlace& p) {
        auto* next = static_cast<Agent*>(p.next);
        auto* prev = static_cast<Agent*>(p.prev);
        if (prev == a) { // the first of its cell: the next one is now
            heads[cell(p.x, p.y)] = next;
            if (next) (next->*Place).prev = next;
        } else {
            (prev->*Place).next = next;
            if (next) (next->*Place).prev = prev;
        }
        p.next = p.prev = nullptr;
    }
};

// Every agent of the cells within `radius` of (x, y), (x, y) left out.
// The cells and the width are read once, not at each cell: what fn writes
// could otherwise be the grid's for all the compiler knows.
template <class Agent, CellPlace Agent::*Place, class F>
[[gnu::always_inline]] inline void forEachNeighbour(const AgentGrid<Agent, Place>* grid, unsigned x,
                                                    unsigned y, unsigned radius,
                                                    Neighbourhood shape, Edges edges, F&& fn) {
    Agent* const* cells = grid->cells();
    const size_t width = grid->getSizeX();
    forEachNeighbourCell(grid->getSizeX(), grid->getSizeY(), x, y, radius, shape, edges,
                         [&](unsigned cx, unsigned cy) {
                             AgentGrid<Agent, Place>::visit(cells[cy * width + cx], fn);
                         });
}

} // namespace cohort
