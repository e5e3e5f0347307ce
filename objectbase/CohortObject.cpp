/*
 * Registers and implements CohortObject's naming, probe and probe-notification methods. Each probe
 * query looks up this object's class in the shared probe library. The notification hook is a stub
 * that subclasses replace.
 */
#include "objectbase/CohortObject.h"

#include "objectbase/ProbeLibrary.h"
#include "objectbase/ProbeMap.h"

namespace cohort {

COHORT_DEFINE_CLASS(CohortObject) {
    c.method<&CohortObject::getInstanceName>("getInstanceName");
    c.method<&CohortObject::getIdName>("getIdName");
    c.method<&CohortObject::getProbeMap>("getProbeMap");
    c.method<&CohortObject::getCompleteProbeMap>("getCompleteProbeMap");
    c.method<&CohortObject::getProbeForVariable>("getProbeForVariable:");
    c.method<&CohortObject::getProbeForMessage>("getProbeForMessage:");
    // Registered under the full keyword selector, so probes can send it by message to any
    // CohortObject.
    c.method<&CohortObject::eventOccurredOn_via_withProbeType_on_ofType_withData>(
        "eventOccurredOn:via:withProbeType:on:ofType:withData:");
}

const char* CohortObject::getInstanceName() { return name(); }

// Goes through the virtual getInstanceName, so one override renames the object for both messages.
const char* CohortObject::getIdName() { return getInstanceName(); }

ProbeMap* CohortObject::getProbeMap() { return theProbeLibrary()->getProbeMapFor(getClass()); }

ProbeMap* CohortObject::getCompleteProbeMap() {
    return theProbeLibrary()->getCompleteProbeMapFor(getClass());
}

VarProbe* CohortObject::getProbeForVariable(const char* aName) {
    return theProbeLibrary()->getProbeForVariable_inClass(aName, getClass());
}

MessageProbe* CohortObject::getProbeForMessage(const char* aName) {
    return theProbeLibrary()->getProbeForMessage_inClass(aName, getClass());
}

id CohortObject::eventOccurredOn_via_withProbeType_on_ofType_withData(id, id, const char*,
                                                                      const char*, const char*,
                                                                      const void*) {
    // A class that does not override this is reported through subclassResponsibility; if that
    // returns, the object itself is answered.
    subclassResponsibility(MSG("eventOccurredOn:via:withProbeType:on:ofType:withData:"));
    return this;
}

} // namespace cohort
