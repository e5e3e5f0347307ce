// CohortObject: the base class of agents and of the toolkit objects a user
// may inspect. It adds the names and probe maps that displays and probes
// see the object through.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

class ProbeMap;
class VarProbe;
class MessageProbe;

class CohortObject : public CreateDrop {
    COHORT_CLASS(CohortObject, CreateDrop)

    // The name displays and the object bridge show: the class name unless
    // a subclass says otherwise.
    virtual const char* getInstanceName();
    const char* getIdName();

    // Through probeLibrary, for this object's class.
    ProbeMap* getProbeMap();
    ProbeMap* getCompleteProbeMap(); // a new map, the caller's to drop
    VarProbe* getProbeForVariable(const char* aName);
    MessageProbe* getProbeForMessage(const char* aName);

    // The hook probes send to the objects they notify of a change: the
    // probed object, the probe, "VarProbe", the variable's name, its type
    // code and the new value (text, or the address a raw value came from).
    // Subclasses that want to hear of probe activity override it.
    virtual id eventOccurredOn_via_withProbeType_on_ofType_withData(id anObject, id aProbe,
                                                                    const char* probeType,
                                                                    const char* aName,
                                                                    const char* typeCode,
                                                                    const void* data);
};

} // namespace cohort
