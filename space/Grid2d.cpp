/*
 * Registers the overwriteWarnings setting and overrides the object store. A non-nil object put
 * onto a non-nil cell raises a warning naming both objects' addresses and the cell, then the new
 * object is stored anyway.
 */
#include "space/Grid2d.h"

namespace cohort {

COHORT_DEFINE_CLASS(Grid2d) {
    c.setting();
    c.method<&Grid2d::setOverwriteWarnings>("setOverwriteWarnings:");
    c.ivar<&Grid2d::overwriteWarnings>("overwriteWarnings");
}

id Grid2d::putObject_atX_Y(id anObject, unsigned x, unsigned y) {
    id& cell = writeLattice[cellIndex(x, y)];
    // Putting nil, or putting into an empty cell, never warns, so clearing a cell stays silent.
    if (overwriteWarnings && anObject && cell)
        RAISE(WarningMessage,
              "Grid2d: you're overwriting object %lx at (%d,%d) with object %lx.\n"
              "Grid2d does not support two objects in one place.\n",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(cell)), static_cast<int>(x),
              static_cast<int>(y),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(anObject)));
    cell = anObject;
    return this;
}

} // namespace cohort
