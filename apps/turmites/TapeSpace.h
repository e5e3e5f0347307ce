// TapeSpace: the turmites' tape, a double-buffered lattice of tape symbols.
// Turmites read the symbols of the previous step and write into the other
// buffer; updateLattice at the end of the step makes the writes visible.
#pragma once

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
};

} // namespace cohort
