/*
 * Decides which objects scripts and probes must not drop: those registered with keepForRun, and
 * others recognized by their kind or as one of the start-up zones. isPermanent tries the cheap
 * checks first and scans the symbol lists only for a Symbol_c.
 */
#include "defobj/PermanentObjects.h"

#include "defobj/LiveObjects.h"
#include "defobj/Module.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"

namespace cohort {

namespace {
constinit AddressSet keptObjects;
} // namespace

void keepForRun(const Object* object) {
    if (object) keptObjects.insert(reinterpret_cast<uintptr_t>(object));
}

void stopKeeping(const Object* object) {
    if (object) keptObjects.erase(reinterpret_cast<uintptr_t>(object));
}

bool isPermanent(id object) {
    if (!object) return false;
    if (isClassRecord(object) || keptObjects.contains(reinterpret_cast<uintptr_t>(object)))
        return true;
    if (dynamic_cast<Type_c*>(object) || dynamic_cast<ProgramModule_c*>(object) ||
        dynamic_cast<ComponentZone_c*>(object))
        return true;
    for (Zone_c* zone : {bootstrapZone, globalZone, internalZone})
        if (object == zone) return true;
    // scratchZone may be null; when it exists, both it and its base zone count.
    if (scratchZone && (object == scratchZone || object == scratchZone->baseZone)) return true;
    if (isZonePopulation(object)) return true;
    // A symbol counts only when some module lists it, so this walk grows with the number of
    // symbols in all modules.
    if (dynamic_cast<Symbol_c*>(object))
        for (ProgramModule_c* module : allModules())
            for (Symbol_c* symbol : *module->symbols)
                if (symbol == object) return true;
    return false;
}

bool isDropMessage(Sel message) {
    return message == MSG("drop") || message == MSG("free") || message == MSG("dropAllocations:");
}

} // namespace cohort
