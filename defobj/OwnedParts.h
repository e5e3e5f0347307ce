// Parts an object keeps for itself and drops itself (the rows, frames and
// buttons of a window, a manager's list): scripts and probes cannot drop or
// free them, or the owner would be left holding freed memory.
#pragma once

#include "defobj/Object.h"

namespace cohort {

// Marks `part` as its owner's; the owner calls releasePart before dropping it.
void keepAsPart(const Object* part);
void releasePart(const Object* part);

// Whether `object` is a part kept by its owner.
bool isKeptPart(id object);

} // namespace cohort
