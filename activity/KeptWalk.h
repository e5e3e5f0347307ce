// Plan walks kept from one perform to the next.
//
// A plan performed at every time step (the action group of a model's
// schedule, the activation order of a container's time) would make and free
// an activity and its index each time. Instead the plan keeps its last walk
// when it completes, idle and out of the plan's set of walks (so that the
// plan may still be dropped), and its next perform starts that walk again
// at the first action, as a new one would start.
#pragma once

#include "defobj/Create.h"

namespace cohort {

class Activity_c;
class Class;

// Attaches the kept walk to `owner` as a new walk of the plan whose set of
// walks is `activityRefs`; false when there is none that can serve (one
// that cannot is freed).
bool restartKeptWalk(Activity_c*& kept, id activityRefs, Activity_c* owner);
// The plan's walk `walk` has completed: kept (true) when the plan keeps
// none yet and it is of the plan's own activity and index classes.
bool keepWalk(Activity_c*& kept, id activityRefs, Activity_c* walk, Class* activityClass,
              Class* indexClass);
// Frees the kept walk: its plan goes.
void releaseKeptWalk(Activity_c*& kept);
// The index of `walk` goes: the plan must not hold on to it.
inline void forgetKeptWalk(Activity_c*& kept, Activity_c* walk) {
    if (kept == walk) kept = nullptr;
}

} // namespace cohort
