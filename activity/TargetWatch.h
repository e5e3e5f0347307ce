// Watches of action targets: every action that sends to an object shares one
// drop notification registered with that object, so an action whose target
// has been dropped sends nothing instead of reaching freed memory, and
// making or dropping an action costs a hash lookup, whatever number of
// actions share the target.
#pragma once

#include <cstdint>

#include "defobj/defobj.h"

namespace cohort {

struct TargetWatch {
    id target;         // null once the target has been dropped
    RefRecord* ref;    // our notification on the target
    uint32_t watchers; // actions holding this watch
};

// The watch of `target` (made on first use), counted once more; null for
// objects that are never dropped (classes, heap objects) and for nil.
TargetWatch* watchTarget(id target);
// One watcher fewer; the last one removes the notification.
void unwatchTarget(TargetWatch* watch);

} // namespace cohort
