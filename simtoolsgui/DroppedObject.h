// Objects that reach probe rows from the screen: dropped on a field,
// held in an object variable. A name decodes only to a live object, and an
// object variable takes only what its C++ type can hold.
#pragma once

#include "defobj/Object.h"

namespace cohort {

class VarProbe;

// The object being dropped ("gimme $DDOBJ" decoded). False, with a warning,
// when the name names no live object.
bool droppedObject(id* result);

// The live object an object variable holds, or nil (nil, not an object
// variable, or a pointer to something that is no longer an object).
id heldObject(VarProbe* aProbe, id anObject);

// Whether the variable may hold `anObject`; a warning when it may not.
bool fitsVariable(VarProbe* aProbe, id anObject);

} // namespace cohort
