// What the foundation knows of the archive builder (collections/LispIn.h):
// which types text may build, the classes make-class made, and the hook
// through which Object_s answers lispIn:. The builder walks lists and reads
// strings, a layer above: the collections install it when the library is
// loaded, as they install a zone's population list.
#pragma once

#include "defobj/Object_s.h"

namespace cohort {

struct ArchiveBuilderOps {
    // Sets the instance variables of an object from keyword/value pairs.
    void (*lispInIvars)(Object_s* object, id pairList);
};
void installArchiveBuilder(const ArchiveBuilderOps& ops);

// What Object_s answers to lispIn:, through the installed builder. With none
// installed, the text is refused (an archive error), not ignored.
void lispInIvarsThroughBuilder(Object_s* object, id pairList);

// The class or type make-instance of `typeName` names, classes made at run
// time included; nil when there is none.
id archiveTypeNamed(const char* typeName);

// Whether make-instance builds an instance of `type` (what the builder
// refuses and a save refuses to write).
bool archiveBuildsType(id type);

// Whether make-instance of `typeName` builds an object.
bool buildableFromArchive(const char* typeName);

// Whether `c` is one of the toolkit's own classes, which keep their variables
// to themselves: text sets variables only of model classes and of classes
// made from archives.
bool toolkitKeepsIvars(const Class* c);

// Whether `object` is a class made at run time by make-class.
bool isArchivedClass(const void* object);
// The same test of a known class record (no registry search).
bool archivedClassRecord(const Class* c);

// Releases the texts of the `*` variables of an instance of an archived
// class (Object_s::mapAllocations: of such instances).
void mapArchivedClassTexts(Object_s* object, MapAllocations* record);

} // namespace cohort
