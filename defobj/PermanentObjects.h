// Objects the toolkit keeps for the whole run: the start-up zones and
// objects, symbols, classes, types and modules, and the component zone and
// population list every zone owns. Scripts and probes cannot drop or free
// them: everything else keeps pointers to them.
#pragma once

#include "defobj/Object.h"

namespace cohort {

// Marks `object` as kept for the whole run (start-up code calls this).
void keepForRun(const Object* object);

// An owner that kept an object of its own this way (a model container its
// internal zone) lets go of it before it drops the object itself.
void stopKeeping(const Object* object);

// Whether `object` is kept for the whole run (never drops).
bool isPermanent(id object);

// Whether `message` ends its receiver's life (drop, free, dropAllocations:).
bool isDropMessage(Sel message);

} // namespace cohort
