/*
 * Sets the bead drop counter to zero and registers bead's messages and instance variables with the
 * class system.
 */
#include "CollectionsTestSupport.h"

namespace cohort::test {

int Bead::drops = 0;

COHORT_DEFINE_CLASS(Bead) {
    c.method<&Bead::hit>("hit");
    c.method<&Bead::hitBy>("hitBy:and:and:");
    c.ivar<&Bead::label>("label");
    c.ivar<&Bead::hits>("hits");
    c.ivar<&Bead::links>("links");
}

} // namespace cohort::test
