/*
 * Registers Cohort's build hooks, activation and probe queries with its class record. Activation
 * defers to the process. Each probe query passes the container's class to the shared probe
 * library.
 */
#include "objectbase/Cohort.h"

#include "activity/CohortActivity.h"
#include "objectbase/ProbeLibrary.h"

namespace cohort {

COHORT_DEFINE_CLASS(Cohort) {
    c.using_();
    c.method<&Cohort::buildObjects>("buildObjects");
    c.method<&Cohort::buildActions>("buildActions");
    // nilOk lets the activateIn: message take nil as its context.
    c.method<&Cohort::activateIn>("activateIn:").nilOk();
    c.method<&Cohort::getProbeMap>("getProbeMap");
    c.method<&Cohort::getCompleteProbeMap>("getCompleteProbeMap");
    c.method<&Cohort::getProbeForVariable>("getProbeForVariable:");
    c.method<&Cohort::getProbeForMessage>("getProbeForMessage:");
}

Activity_c* Cohort::activateIn(id context) {
    // The process activation runs first and makes the activity that getActivity answers, in which
    // subclasses then activate their schedules.
    CCohortProcess::activateIn(context);
    return getActivity();
}

ProbeMap* Cohort::getProbeMap() {
    return theProbeLibrary()->getProbeMapFor(getClass());
}

ProbeMap* Cohort::getCompleteProbeMap() {
    return theProbeLibrary()->getCompleteProbeMapFor(getClass());
}

VarProbe* Cohort::getProbeForVariable(const char* aName) {
    return theProbeLibrary()->getProbeForVariable_inClass(aName, getClass());
}

MessageProbe* Cohort::getProbeForMessage(const char* aName) {
    return theProbeLibrary()->getProbeForMessage_inClass(aName, getClass());
}

} // namespace cohort
