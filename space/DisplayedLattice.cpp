/*
 * Accepts only a Discrete2d whose cells are already made, so no display draws from a lattice
 * before createEnd.
 */
#include "space/DisplayedLattice.h"

#include "space/Discrete2d.h"

namespace cohort {

Discrete2d* latticeToDisplay(id object, const char* refusal) {
    auto* lattice = dynamic_cast<Discrete2d*>(object);
    if (lattice && lattice->hasCells()) return lattice;
    RAISE(ProtocolViolation, refusal, object ? object->name() : "nil");
    return nullptr;
}

} // namespace cohort
