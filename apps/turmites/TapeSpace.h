// TapeSpace: the turmites' tape, a double-buffered lattice of tape symbols.
// Turmites read the symbols of the previous step and write into the other
// buffer; updateLattice at the end of the step makes the writes visible.
//
// A step writes a few cells of a large tape, so the tape remembers which
// cells putSymbol wrote and its updateLattice carries only those over to
// the new write buffer, instead of copying the whole tape. Any other write
// (fills, a file or a lattice loaded into it, putObject:) marks the whole
// tape as rewritten and the next update copies it all, as a plain double
// buffer does. C++ code that writes the buffers by other means sends
// cellsRewritten.
#pragma once

#include <cstdint>

#include "space/Ca2d.h"

namespace cohort {

class TapeSpace : public Ca2d {
    COHORT_CLASS(TapeSpace, Ca2d)

    // Every cell 0, in both buffers.
    id initializeLattice() override;
    // The tape has no rule of its own: the turmites change it.
    id stepWorld() { return this; }
    int getSizeX() const { return static_cast<int>(Discrete2d::getSizeX()); }
    int getSizeY() const { return static_cast<int>(Discrete2d::getSizeY()); }

    // putValue:atX:Y: that the next update carries over by itself. The
    // coordinates are the caller's to keep on the tape.
    void putSymbol(long symbol, unsigned x, unsigned y) {
        size_t cell = cellIndex(x, y);
        writeLattice[cell] = reinterpret_cast<id>(static_cast<intptr_t>(symbol));
        if (writtenCount < writtenCapacity) written[writtenCount] = static_cast<uint32_t>(cell);
        ++writtenCount;
    }
    // Makes this step's writes the state read, leaving both buffers equal.
    id updateLattice();

    void cellsRewritten() override { rewritten = true; }
    id putObject_atX_Y(id anObject, unsigned x, unsigned y) override;
    id fastFillWithObject(id anObject);
    id fastFillWithValue(long v);
    id fillWithObject(id anObject);
    id fillWithValue(long v);

    void mapAllocations(MapAllocations* record) override;

  private:
    uint32_t* written = nullptr; // cells putSymbol wrote since the last update
    size_t writtenCount = 0;     // may pass the capacity: then all are copied
    size_t writtenCapacity = 0;
    bool rewritten = true; // the buffers may differ anywhere
};

} // namespace cohort
