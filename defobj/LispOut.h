// The archive writers: an object's make-instance form, field by field by
// type code, and the make-class form of a class made from an archive.
#pragma once

#include "defobj/Object_s.h"

namespace cohort {

// "(make-instance 'Type #:name value ...)": nested objects in full (deep)
// or as nil (shallow).
void lispOutObject(Object_s* object, id stream, bool deep);

// "(make-class 'Name  #:ivar 'type ...)" of a class made by make-class.
void lispOutClass(Class* aClass, id stream);

// A string between double quotes, with its double quotes and backslashes
// escaped so that the reader gives the same text back.
void lispOutQuoted(id stream, const char* text);

// A key or name: as a bare word when it reads back as the same word,
// otherwise quoted.
void lispOutWord(id stream, const char* text);

// A value of type code `type` stored at `at`, as an object's form writes
// the field (an object as nil: no deep form).
void lispOutValue(id stream, const char* type, const void* at);

// Raises SaveError: `collection` lists a member that was dropped.
[[noreturn]] void refuseDroppedMember(id collection);

// An expression the archive reader made, written back as text; declared
// here too for the programs that found it here (archive/ExpressionOut.h).
void lispOutExpression(id stream, id expression);

// Kept while the archiver saves: an object whose type an archive cannot
// build back is refused (SaveError) rather than written into a file that
// would fail at every later start.
class ArchiveSaveScope {
  public:
    ArchiveSaveScope();
    ~ArchiveSaveScope();
    ArchiveSaveScope(const ArchiveSaveScope&) = delete;
    ArchiveSaveScope& operator=(const ArchiveSaveScope&) = delete;
};

// Kept while an object writes its form: refuses reference cycles and
// nesting beyond the archive depth limit, which the reader would refuse.
class ArchiveWriteGuard {
  public:
    explicit ArchiveWriteGuard(id object);
    ~ArchiveWriteGuard();
    ArchiveWriteGuard(const ArchiveWriteGuard&) = delete;
    ArchiveWriteGuard& operator=(const ArchiveWriteGuard&) = delete;
};

} // namespace cohort
