// Display names: one program-wide table from objects to the names given to
// them, each entry going away with its object.
#include <cstdio>
#include <cstring>
#include <map>

#include "defobj/Module.h"
#include "defobj/Object_s.h"
#include "defobj/Zone.h"

namespace cohort {

namespace {

// displayNameMap: object -> its name, copied into internalZone.
std::map<const Object*, char*>& displayNameMap() {
    static auto* map = new std::map<const Object*, char*>; // lives for the whole run
    return *map;
}

void forgetDisplayName(id object, id, void*) {
    auto& map = displayNameMap();
    auto entry = map.find(object);
    if (entry == map.end()) return;
    internalZone->free(entry->second);
    map.erase(entry);
}

} // namespace

void Object_s::setDisplayName(const char* aName) {
    char fallback[96];
    if (!aName) {
        std::snprintf(fallback, sizeof fallback, "%p: %.64s", static_cast<void*>(this), isa->name);
        aName = fallback;
    }
    auto* copy = static_cast<char*>(internalZone->alloc(std::strlen(aName) + 1));
    std::strcpy(copy, aName);
    auto [entry, added] = displayNameMap().emplace(this, copy);
    if (!added) {
        internalZone->free(copy); // the first name stays
        return;
    }
    // Objects outside every zone (the bootstrap zone's) are never dropped.
    if (getZone()) addRef_withArgument(&forgetDisplayName, nullptr);
}

const char* Object_s::getDisplayName() const {
    auto& map = displayNameMap();
    auto entry = map.find(this);
    return entry == map.end() ? nullptr : entry->second;
}

} // namespace cohort
