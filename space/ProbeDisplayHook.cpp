/*
 * Holds the object asked for probe displays and forwards a clicked object to it, doing nothing
 * unless both are live and it answers createProbeDisplayFor:.
 */
#include "space/ProbeDisplayHook.h"

namespace cohort {

id probeDisplayManagerHook = nullptr;

id openProbeDisplayFor(id anObject) {
    if (!anObject || !isLiveObject(anObject) || anObject->isClass()) return nullptr;
    id manager = probeDisplayManagerHook;
    if (!manager || !isLiveObject(manager)) return nullptr;
    Sel message = MSG("createProbeDisplayFor:");
    if (!manager->respondsTo(message)) return nullptr;
    return manager->perform_with(message, anObject);
}

} // namespace cohort
