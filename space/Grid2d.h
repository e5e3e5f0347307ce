// Grid2d: a lattice of objects that warns when one object is put on top of
// another.
#pragma once

#include "space/Discrete2d.h"

namespace cohort {

class Grid2d : public Discrete2d {
    COHORT_CLASS(Grid2d, Discrete2d)

    bool overwriteWarnings = true;

    void setOverwriteWarnings(bool flag) { overwriteWarnings = flag; }
    // Warns before a non-nil object replaces another; stores it either way.
    id putObject_atX_Y(id anObject, unsigned x, unsigned y) override;
};

} // namespace cohort
