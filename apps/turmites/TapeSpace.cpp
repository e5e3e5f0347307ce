#include "TapeSpace.h"

namespace cohort {

COHORT_DEFINE_CLASS(TapeSpace) {
    c.using_();
    c.method<&TapeSpace::initializeLattice>("initializeLattice");
    c.method<&TapeSpace::stepWorld>("stepWorld");
    c.method<&TapeSpace::getSizeX>("getSizeX");
    c.method<&TapeSpace::getSizeY>("getSizeY");
}

id TapeSpace::initializeLattice() {
    if (!hasCells()) return this; // a customized prototype has none
    unsigned xs = Discrete2d::getSizeX(), ys = Discrete2d::getSizeY();
    for (unsigned x = 0; x < xs; ++x)
        for (unsigned y = 0; y < ys; ++y)
            putValue_atX_Y(0, x, y);
    updateLattice();
    return this;
}

} // namespace cohort
