// Decoding object names typed by users or sent by scripts. The text is
// untrusted: an address is answered only when it names a live object.
#include <cstdio>
#include <cstring>

#include "defobj/LiveObjects.h"
#include "defobj/Module.h"
#include "defobj/Object_s.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"

namespace cohort {

namespace {

bool isZone(id object) { return object->isa->compiledClass() == Zone_c::classRecord(); }

// Searches a zone's population, and the zones within it, for `target`
// without ever reading through `target` itself. (Population objects are
// not kept in the set of live objects: that would tax every creation.)
bool zoneHolds(Zone_c* zone, const void* target) {
    if (zone == target || zone->getComponentZone() == target) return true;
    bool found = false;
    zone->forEachInPopulation([&](id member) {
        if (found) return;
        if (member == target) found = true;
        else if (isZone(member)) found = zoneHolds(static_cast<Zone_c*>(member), target);
    });
    return found;
}

bool isLiveObject(const void* target) {
    if (!target) return false;
    // Component objects and the bootstrap zone's objects are in the set.
    if (isLiveZoneObject(target) || isClassRecord(target) || isHeapObject(target) ||
        target == bootstrapZone)
        return true;
    for (Zone_c* root : {globalZone, internalZone, scratchZone ? scratchZone->baseZone : nullptr})
        if (root && zoneHolds(root, target)) return true;
    return false;
}

} // namespace

id objectFromNameOrNull(const char* text, bool* recognized) {
    if (recognized) *recognized = false;
    if (!text) return nullptr;
    if (const char* at = std::strchr(text, '@'); at && std::strlen(at) > 3) {
        void* address = nullptr;
        if (std::sscanf(at + 3, "%p", &address) == 1) {
            // An address that names nothing alive is never answered: the
            // caller would read through it.
            if (!isLiveObject(address)) return nullptr;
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
