// Kind tests on any object, by class name along its superclass chain; the
// archive reader and writers use them to tell expressions apart.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

bool stringp(id object);        // a String_c
bool literalStringp(id object); // a String_c read from a double-quoted literal
bool listp(id object);          // a List_linked
bool keywordp(id object);       // an ArchiverKeyword_c
bool valuep(id object);         // an ArchiverValue_c
bool arrayp(id object);         // an ArchiverArray_c
bool pairp(id object);          // an ArchiverPair_c
bool consWordp(id object);      // a String_c holding exactly "cons"
bool listWordp(id object);      // a String_c holding exactly "list"

} // namespace cohort
