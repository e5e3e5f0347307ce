/*
 * Raises for a grid too large to allocate; the function is declared noreturn, so RAISE must not
 * return here.
 */
#include "space/AgentGrid.h"

#include "defobj/Symbol.h"

namespace cohort {

void refuseGridSize(unsigned sizeX, unsigned sizeY) {
    RAISE(InvalidArgument, "> a grid of %u by %u cells does not fit in memory\n", sizeX, sizeY);
    __builtin_unreachable();
}

} // namespace cohort
