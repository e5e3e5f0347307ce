/*
 * Copies text into the zone before freeing old, so text may be old itself; a null text frees old
 * and answers null.
 */
#include "simtoolsgui/ZoneText.h"

#include <cstring>

#include "defobj/Zone.h"

namespace cohort {

char* replaceZoneText(Zone_c* zone, char* old, const char* text) {
    char* copy = nullptr;
    if (text) {
        copy = static_cast<char*>(zone->alloc(std::strlen(text) + 1));
        std::strcpy(copy, text);
    }
    if (old) zone->free(old);
    return copy;
}

} // namespace cohort
