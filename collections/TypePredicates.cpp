#include "collections/TypePredicates.h"

#include <cstring>

#include "defobj/Object_s.h"

namespace cohort {

namespace {

bool isA(id object, const char* className) {
    // A class answers isKindOfClassNamed: through its metaclass: not an
    // instance. A list text hands in may still hold a member text dropped:
    // that is no object of any kind, and is not read.
    return object && isLiveObject(object) && !object->isClass() &&
           object->isKindOfClassNamed(className);
}

// Strings are sent their messages by name: the string class lives in its
// own file and may be replaced by a subclass.
bool stringHolds(id object, const char* text) {
    if (!stringp(object)) return false;
    auto* chars = reinterpret_cast<const char*>(object->perform(MSG("getC")));
    return chars && std::strcmp(chars, text) == 0;
}

} // namespace

bool stringp(id object) { return isA(object, "String_c"); }

bool literalStringp(id object) {
    return stringp(object) && object->perform(MSG("getLiteralFlag")) != nullptr;
}

bool listp(id object) { return isA(object, "List_linked"); }
bool keywordp(id object) { return isA(object, "ArchiverKeyword_c"); }
bool valuep(id object) { return isA(object, "ArchiverValue_c"); }
bool arrayp(id object) { return isA(object, "ArchiverArray_c"); }
bool pairp(id object) { return isA(object, "ArchiverPair_c"); }
bool consWordp(id object) { return stringHolds(object, "cons"); }
bool listWordp(id object) { return stringHolds(object, "list"); }

} // namespace cohort
