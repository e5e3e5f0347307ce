#include "defobj/OwnedParts.h"

#include <unordered_map>

#include "defobj/LiveObjects.h"

namespace cohort {

namespace {
constinit AddressSet keptParts;

// The owners of the parts kept by keepAsPartOf (kept past the end of the
// run: zones dropped at exit release their parts).
std::unordered_map<const Object*, const void*>& partOwners() {
    static auto* owners = new std::unordered_map<const Object*, const void*>;
    return *owners;
}
} // namespace

void keepAsPart(const Object* part) {
    if (part) keptParts.insert(reinterpret_cast<uintptr_t>(part));
}

void releasePart(const Object* part) {
    if (part) keptParts.erase(reinterpret_cast<uintptr_t>(part));
}

void keepAsPartOf(const void* owner, const Object* part) {
    if (!part) return;
    keepAsPart(part);
    partOwners()[part] = owner;
}

bool releasePartOf(const void* owner, const Object* part) {
    auto found = part ? partOwners().find(part) : partOwners().end();
    if (found == partOwners().end() || found->second != owner) return false;
    partOwners().erase(found);
    releasePart(part);
    return true;
}

bool isPartOf(const void* owner, const Object* part) {
    auto found = part ? partOwners().find(part) : partOwners().end();
    return found != partOwners().end() && found->second == owner;
}

bool isKeptPart(id object) {
    return object && keptParts.contains(reinterpret_cast<uintptr_t>(object));
}

} // namespace cohort
