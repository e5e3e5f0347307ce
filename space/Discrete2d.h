// Discrete2d: a rectangular lattice of cells, each one machine word read
// either as an object or as a signed integer. Cell (x, y) is word
// offsets[y] + x of `lattice`, rows one after the other.
//
// C++ callers get unchecked inline access (the coordinates are theirs to
// keep inside the lattice). The registered messages, which scripts and
// probes reach with any numbers, check every coordinate first.
#pragma once

#include <cstdint>

#include "objectbase/CohortObject.h"

namespace cohort {

class Discrete2d : public CohortObject {
    COHORT_CLASS(Discrete2d, CohortObject)

    unsigned xsize = 0, ysize = 0;
    id* lattice = nullptr; // the cells that are read
    int* offsets = nullptr;

    // ---- Creating phase ----------------------------------------------------
    void setSizeX_Y(unsigned x, unsigned y);
    id createEnd() override;
    // A zero-filled block of xsize * ysize words from the zone; the caller
    // keeps it in a field its mapAllocations: reports.
    id* allocLattice();
    // Allocates (once, after the cells) and fills the row offsets.
    void makeOffsets();

    // ---- Using phase -------------------------------------------------------
    // The size the cells were made with (before createEnd, the size set).
    unsigned getSizeX() const { return lattice ? cellsX : xsize; }
    unsigned getSizeY() const { return lattice ? cellsY : ysize; }
    bool hasCells() const { return lattice != nullptr; }
    // Word offsets[y] + x, in a width that cannot wrap (so loops over a row
    // vectorize).
    size_t cellIndex(unsigned x, unsigned y) const { return static_cast<size_t>(offsets[y]) + x; }

    // The words as they are: code that reads a lattice it did not make
    // sends readyCells first (once, not per cell).
    id getObjectAtX_Y(unsigned x, unsigned y) const { return lattice[cellIndex(x, y)]; }
    long getValueAtX_Y(unsigned x, unsigned y) const {
        return static_cast<long>(reinterpret_cast<intptr_t>(lattice[cellIndex(x, y)]));
    }
    // Brings the words up to date where a subclass lets them lag behind a
    // record of its own (the turmites' tape keeps a run's symbols as bytes):
    // they may then be read until its next update. Not checked per cell:
    // models read their own lattices cell by cell on their hot paths.
    void readyCells() const {
        if (cellsBehind) [[unlikely]]
            const_cast<Discrete2d*>(this)->catchUpCells();
    }
    // Subclasses may watch what is put (Grid2d warns of overwriting).
    virtual id putObject_atX_Y(id anObject, unsigned x, unsigned y) {
        writeLattice[cellIndex(x, y)] = anObject;
        return this;
    }
    // Not virtual: the one store on every model's hot path. A double
    // buffer's writes go to its new lattice through `writeLattice`.
    id putValue_atX_Y(long v, unsigned x, unsigned y) {
        writeLattice[cellIndex(x, y)] = reinterpret_cast<id>(static_cast<intptr_t>(v));
        return this;
    }

    // Told before another object's message writes cells of this lattice (a
    // grey map loaded into it, a lattice copied into it): a subclass that
    // keeps track of its writes (the turmites' tape) settles them first.
    virtual void willRewriteCells() {}
    // Cell by cell through putObject:/putValue:, so overrides apply.
    id fillWithObject(id anObject);
    id fillWithValue(long v);
    // Straight into every word of `lattice`.
    id fastFillWithObject(id anObject);
    id fastFillWithValue(long v);

    // The cells, up to date (the words may then be read until the next
    // update of a lattice whose cells lag).
    id* getLattice() const {
        readyCells();
        return lattice;
    }
    int* getOffsets() const { return offsets; }

    // Copies every value of a into b, which must be lattices of one size.
    id copyDiscrete2d_toDiscrete2d(id a, id b);
    // Reads a plain grey-map file into `target`; answers the number of grey
    // levels (the maximum grey value + 1), or 0 when no maximum was read.
    int setDiscrete2d_toFile(id target, const char* fileName);

    void mapAllocations(MapAllocations* record) override;

    // Raises InvalidArgument, naming `message`, unless (x, y) is a cell.
    void checkCell(const char* message, unsigned x, unsigned y) const;

  protected:
    // The buffer puts write into: `lattice` itself, or a double buffer's
    // new lattice.
    id* writeLattice = nullptr;
    // The size the cells were allocated with. xsize and ysize stay what
    // probes show and may edit; bounds are always taken from these.
    unsigned cellsX = 0, cellsY = 0;
    // Set by a subclass whose words lag; catchUpCells brings them up to
    // date and clears it.
    bool cellsBehind = false;
    virtual void catchUpCells() { cellsBehind = false; }

    size_t cellCount() const { return static_cast<size_t>(cellsX) * cellsY; }
    // Raises InvalidCombination with `zeroText` when a side is 0, and
    // InvalidArgument when the cells would not fit the signed row offsets.
    void checkSize(const char* zeroText) const;
    // Under customization: each lattice made from the prototype allocates
    // its own cells (a byte copy would share them).
    bool deferToCopies();
};

// `object` as a lattice, or null when it is not one (nil included).
Discrete2d* asDiscrete2d(id object);

} // namespace cohort
