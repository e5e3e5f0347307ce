// The object builder: make-instance and make-class expressions of the
// archive reader become live objects and classes made at run time. The
// expressions are lists and strings, and the collections read their own
// archive forms with the builder, so it lives with them; Object_s reaches it
// through the hook of defobj/ArchiveBuilderHook.h, installed from here.
#pragma once

#include "defobj/ArchiveBuilderHook.h"
#include "defobj/Object_s.h"

namespace cohort {

class Index_any;

// Builds an object (make-instance, or its synonym make-objc) or a class
// (make-class) from an expression read by the archive reader, in aZone.
id lispIn(id aZone, id expression);

// The next element of an expression being walked, checked for its kind.
bool lispInBoolean(Index_any* index);
int lispInInteger(Index_any* index);
const char* lispInString(Index_any* index);
const char* lispInKeyword(Index_any* index);

// Sets the instance variables of `object` from keyword/value pairs: what
// Object_s answers to lispIn:. A `*` variable receives a copy of the text in
// a block of the object's zone of strlen + 1 bytes, as probing::copyText
// makes them: a class that owns its texts reports such blocks. Toolkit
// classes keep their state to themselves: only model classes and classes
// made from archives have their variables set from text.
void lispInIvars(Object_s* object, id pairList);

// A class made at run time from an archive (make-class), with CreateDrop as
// superclass; made again from the same declarations, the class is answered.
Class* lispInClass(const char* name, id pairList);

} // namespace cohort
