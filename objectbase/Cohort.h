// Cohort: the base class of model containers. A model derives from it and
// overrides the three hooks a program calls in turn: buildObjects (agents
// and what they live on, made in the container), buildActions (groups and
// schedules) and activateIn: (the inherited one first, then each schedule
// and sub-container activated in the container itself; the order of those
// activations is the order in which they run at equal times).
#pragma once

#include "activity/CohortProcess.h"

namespace cohort {

class ProbeMap;
class VarProbe;
class MessageProbe;

class Cohort : public CCohortProcess {
    COHORT_CLASS(Cohort, CCohortProcess)

    virtual id buildObjects() { return this; }
    virtual id buildActions() { return this; }
    Activity_c* activateIn(id context) override;

    // As for CohortObject, through probeLibrary for the container's class.
    ProbeMap* getProbeMap();
    ProbeMap* getCompleteProbeMap(); // a new map, the caller's to drop
    VarProbe* getProbeForVariable(const char* aName);
    MessageProbe* getProbeForMessage(const char* aName);
};

} // namespace cohort
