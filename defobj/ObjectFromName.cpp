// Decoding object names typed by users or sent by scripts. The text is
// untrusted: an address is answered only when it names a live object.
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "defobj/Module.h"
#include "defobj/Object_s.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"

namespace cohort {

namespace {

bool isZone(id object) { return object->isa->compiledClass() == Zone_c::classRecord(); }

// Searches a zone's population, and the zones within it, for `target`
// without ever reading through `target` itself.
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
    if (isClassRecord(target) || isHeapObject(target)) return true;
    if (target == bootstrapZone) return true;
    for (Zone_c* root : {globalZone, internalZone, scratchZone ? scratchZone->baseZone : nullptr})
        if (root && zoneHolds(root, target)) return true;
    return false;
}

} // namespace

id objectFromName(const char* text) {
    if (!text) RAISE(InvalidArgument, "> objectFromName: no text given\n");
    if (const char* at = std::strchr(text, '@'); at && std::strlen(at) > 3) {
        void* address = nullptr;
        if (std::sscanf(at + 3, "%p", &address) == 1) {
            if (!isLiveObject(address))
                RAISE(InvalidArgument, "> objectFromName: \"%s\" does not name a live object\n",
                      text);
            return static_cast<id>(address);
        }
    }
    if (!std::strcmp(text, "nil") || !std::strcmp(text, "Nil") || !std::strcmp(text, "0x0"))
        return nullptr;
    if (id found = lookupClass(text)) return found;
    RAISE(InvalidArgument, "> objectFromName: \"%s\" names no object or class\n", text);
    return nullptr;
}

} // namespace cohort
