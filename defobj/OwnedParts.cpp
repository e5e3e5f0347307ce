#include "defobj/OwnedParts.h"

#include "defobj/LiveObjects.h"

namespace cohort {

namespace {
constinit AddressSet keptParts;
} // namespace

void keepAsPart(const Object* part) {
    if (part) keptParts.insert(reinterpret_cast<uintptr_t>(part));
}

void releasePart(const Object* part) {
    if (part) keptParts.erase(reinterpret_cast<uintptr_t>(part));
}

bool isKeptPart(id object) {
    return object && keptParts.contains(reinterpret_cast<uintptr_t>(object));
}

} // namespace cohort
