// Ca2d: the abstract base of cellular automata on a double-buffered
// lattice. A subclass sets up the cells in initializeLattice (sent by
// createEnd) and computes one generation in stepRule.
#pragma once

#include "space/DblBuffer2d.h"

namespace cohort {

class Ca2d : public DblBuffer2d {
    COHORT_CLASS(Ca2d, DblBuffer2d)

    unsigned numStates = 0;

    void setNumStates(unsigned n) { numStates = n; }
    id createEnd() override;

    // For subclasses: here they raise SubclassMustImplement.
    virtual id initializeLattice();
    virtual id stepRule();
};

} // namespace cohort
