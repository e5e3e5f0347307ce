/*
 * Provides the cellular automaton base. createEnd refuses zero states, builds the double buffers,
 * and calls the subclass's initializeLattice only when cells were allocated. Both hooks raise
 * SubclassMustImplement here.
 */
#include "space/Ca2d.h"

namespace cohort {

COHORT_DEFINE_CLASS(Ca2d) {
    c.creating();
    c.method<&Ca2d::setNumStates>("setNumStates:");
    c.method<&Ca2d::createEnd>("createEnd");
    c.using_();
    c.method<&Ca2d::initializeLattice>("initializeLattice");
    c.method<&Ca2d::stepRule>("stepRule");
    c.ivar<&Ca2d::numStates>("numStates");
}

id Ca2d::createEnd() {
    // If a lattice is already present, createEnd returns at once and skips both the state check
    // and the initialization.
    if (lattice) return this;
    if (numStates == 0) RAISE(InvalidCombination, "CA not initialized correctly.\n");
    DblBuffer2d::createEnd();
    // A customized prototype has no cells yet: each copy initializes its own.
    if (!lattice) return this;
    initializeLattice();
    return this;
}

id Ca2d::initializeLattice() {
    RAISE(SubclassMustImplement, nullptr);
    return nullptr;
}

id Ca2d::stepRule() {
    RAISE(SubclassMustImplement, "Ca2d: no default step.\n");
    return nullptr;
}

} // namespace cohort
