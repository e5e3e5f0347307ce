// Where a click on a lattice display asks for a probe display: the object
// that is sent createProbeDisplayFor: with the clicked object. GUI start-up
// points it at the probe display manager; while it is nil (batch runs, or
// before the manager exists) a click opens nothing.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

extern id probeDisplayManagerHook;

// Sends the hook createProbeDisplayFor: anObject when the hook is a live
// object that answers it and anObject is a live object, not a class; answers
// what it answered (nil otherwise, and nothing is done).
id openProbeDisplayFor(id anObject);

} // namespace cohort
