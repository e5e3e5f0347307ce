// What a lattice display checks of the lattice it is given: a made
// Discrete2d, or the display's ProtocolViolation report.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

class Discrete2d;

// `object` as a lattice with cells; otherwise raises ProtocolViolation with
// `refusal`, a format that takes the argument's name, and answers null.
Discrete2d* latticeToDisplay(id object, const char* refusal);

} // namespace cohort
