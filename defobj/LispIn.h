// The object builder: make-instance and make-class expressions of the
// archive reader become live objects and classes made at run time.
#pragma once

#include "defobj/Object_s.h"

namespace cohort {

class Index_any;

// Builds an object (make-instance, or its synonym make-objc) or a class
// (make-class) from an expression read by the archive reader, in aZone.
id lispIn(id aZone, id expression);

// Whether make-instance of `typeName` builds an object (what lispIn refuses
// and a save refuses to write).
bool buildableFromArchive(const char* typeName);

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

// Whether `object` is a class made at run time by make-class.
bool isArchivedClass(const void* object);
// The same test of a known class record (no registry search).
bool archivedClassRecord(const Class* c);

// Releases the texts of the `*` variables of an instance of an archived
// class (Object_s::mapAllocations: of such instances).
void mapArchivedClassTexts(Object_s* object, MapAllocations* record);

} // namespace cohort
