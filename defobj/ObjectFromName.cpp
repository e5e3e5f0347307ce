// Decoding object names typed by users or sent by scripts. The text is
// untrusted: an address is answered only when it names a live object.
#include <cstdio>
#include <cstring>

#include "defobj/IdentityTable.h"
#include "defobj/LiveObjects.h"
#include "defobj/Module.h"
#include "defobj/Object_s.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"

namespace cohort {

// Constant time whatever the number of objects: a lookup in the set of live
// zone objects, in the class records and in the heap objects.
bool isLiveObject(const void* address) {
    return address && (isLiveZoneObject(address) || isClassRecord(address) ||
                       isHeapObject(address) || address == bootstrapZone);
}

uint64_t liveIdentity(const void* address) { return liveZoneSerial(address); }

bool isSameLiveObject(const void* address, uint64_t identity) {
    if (identity) return givenZoneSerial(address) == identity;
    return isLiveObject(address);
}

namespace {
// The identity of the zone object each address had when it was last named
// to text. A name is an address: once its object is dropped, another made
// there (an activity's own action, say) must not answer to it.
IdentityTable& namedIdentities() {
    static IdentityTable named(4096);
    return named;
}
} // namespace

void noteNamedToText(const Object* object) {
    uint64_t identity = liveIdentity(object);
    if (!identity) return; // class records and heap objects keep their addresses
    namedIdentities().note(object, identity);
}

id objectFromNameOrNull(const char* text, bool* recognized) {
    if (recognized) *recognized = false;
    if (!text) return nullptr;
    if (const char* at = std::strchr(text, '@'); at && std::strlen(at) > 3) {
        void* address = nullptr;
        if (std::sscanf(at + 3, "%p", &address) == 1) {
            // An address that names nothing alive is never answered: the
            // caller would read through it.
            if (!isLiveObject(address) || namedIdentities().notedForAnother(address)) return nullptr;
            if (recognized) *recognized = true;
            return static_cast<id>(address);
        }
    }
    if (!std::strcmp(text, "nil") || !std::strcmp(text, "Nil") || !std::strcmp(text, "0x0")) {
        if (recognized) *recognized = true;
        return nullptr;
    }
    id found = lookupClass(text);
    if (found && recognized) *recognized = true;
    return found;
}

id objectFromName(const char* text) {
    if (!text) RAISE(InvalidArgument, "> objectFromName: no text given\n");
    bool recognized = false;
    id found = objectFromNameOrNull(text, &recognized);
    if (recognized) return found;
    if (const char* at = std::strchr(text, '@'); at && std::strlen(at) > 3) {
        void* address = nullptr;
        if (std::sscanf(at + 3, "%p", &address) == 1)
            RAISE(InvalidArgument, "> objectFromName: \"%s\" does not name a live object\n",
                  text);
    }
    RAISE(InvalidArgument, "> objectFromName: \"%s\" names no object or class\n", text);
    return nullptr;
}

} // namespace cohort
