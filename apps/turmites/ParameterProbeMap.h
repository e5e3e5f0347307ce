// The probe map through which a user sees and edits a container's
// parameters (its probe display, --set on the command line).
#pragma once

#include "defobj/defobj.h"

namespace cohort {

// Gives `aClass` (once: a class that has such a map keeps it) an
// EmptyProbeMap holding probes for `names`, ended by null: variables up to
// ":", messages after it, their results hidden.
void giveParameterProbeMap(Class* aClass, const char* const* names);

// create: for a class whose own createBegin: gives it that map (the
// inherited create: would pass over it): createBegin: and createEnd are sent
// as messages.
id createThroughOwnBegin(Class* type, id aZone);

} // namespace cohort
