/*
 * Builds one probe display for an object and then disposes of itself. The setters store the
 * object, an optional probe map and a geometry record name. Each setter refuses to overwrite a
 * value that is already set, except the name. `createEnd` makes a `SimpleProbeDisplay` when a map
 * was given and a `CompleteProbeDisplay` otherwise, passes it the object and the name, drops the
 * builder and answers the display. The name is the builder's own copy: it is freed in `drop` and
 * reported in `mapAllocations`.
 */
#include "simtoolsgui/ProbeDisplay.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeMap.h"
#include "objectbase/ProbeSupport.h"
#include "simtoolsgui/CompleteProbeDisplay.h"
#include "simtoolsgui/SimpleProbeDisplay.h"
#include "tkwidgets/TkCommands.h"
#include "tkwidgets/Widget.h"

namespace cohort {

COHORT_DEFINE_CLASS(ProbeDisplay) {
    c.creating();
    c.method<&ProbeDisplay::setProbedObject>("setProbedObject:");
    c.method<&ProbeDisplay::setProbeMap>("setProbeMap:");
    c.method<&ProbeDisplay::setWindowGeometryRecordName>("setWindowGeometryRecordName:").nilOk();
    c.method<&ProbeDisplay::createEnd>("createEnd");
    c.using_();
    c.method<&ProbeDisplay::getProbedObject>("getProbedObject");
    c.method<&ProbeDisplay::getProbeMap>("getProbeMap");
    c.readOnlyIvars();
    c.ivar<&ProbeDisplay::probedObject>("probedObject");
    c.ivar<&ProbeDisplay::probeMap>("probeMap");
    c.ivar<&ProbeDisplay::windowGeometryRecordName>("windowGeometryRecordName");
}

// A second call raises, and the first object is kept if the raise returns.
void ProbeDisplay::setProbedObject(id anObject) {
    if (probedObject) {
        RAISE(InvalidCombination,
              "It is an error to reset the object when building a ProbeDisplay\n");
        return;
    }
    probedObject = anObject;
}

void ProbeDisplay::setProbeMap(ProbeMap* aMap) {
    if (probeMap) {
        RAISE(InvalidCombination,
              "It is an error to reset the object when building a ProbeDisplay\n");
        return;
    }
    probeMap = aMap;
}

// The previous copy is freed first, so repeated calls replace the name without keeping old copies.
void ProbeDisplay::setWindowGeometryRecordName(const char* name) {
    probing::freeText(this, windowGeometryRecordName);
    windowGeometryRecordName = probing::copyText(this, name);
}

// Without an object or without Tk, the builder itself is answered and is not dropped.
id ProbeDisplay::createEnd() {
    if (!probedObject) {
        RAISE(InvalidCombination, "ProbeDisplay object was not properly initialized\n");
        return this;
    }
    if (!requireTk()) return this;
    // Pending Tk work first.
    tkUpdateIdleTasks();
    SingleProbeDisplay* display;
    if (probeMap) {
        auto* simple = ::cohort::createBegin<SimpleProbeDisplay>(getZone());
        simple->setProbeMap(probeMap);
        display = simple;
    } else {
        display = ::cohort::createBegin<CompleteProbeDisplay>(getZone());
    }
    display->setWindowGeometryRecordName(windowGeometryRecordName);
    display->setProbedObject(probedObject);
    id made = display->createEnd();
    // The builder is dropped, which also frees its copy of the name, so callers must use only the
    // answered display from here on.
    drop();
    return made;
}

void ProbeDisplay::drop() {
    probing::freeText(this, windowGeometryRecordName);
    CohortObject::drop();
}

// Reports the name copy as one of this object's allocations.
void ProbeDisplay::mapAllocations(MapAllocations* record) {
    probing::mapText(record, this, windowGeometryRecordName);
}

} // namespace cohort
