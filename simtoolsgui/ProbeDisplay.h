// ProbeDisplay: the builder of probe displays. Given an object (and a probe
// map, for a simple display), createEnd builds the display, drops the
// builder and answers the display.
#pragma once

#include <cstdint>

#include "objectbase/CohortObject.h"

namespace cohort {

class ProbeDisplay : public CohortObject {
    COHORT_CLASS(ProbeDisplay, CohortObject)

    id probedObject = nullptr;
    ProbeMap* probeMap = nullptr;             // nil: a complete display
    char* windowGeometryRecordName = nullptr; // our copy

    void setProbedObject(id anObject);
    void setProbeMap(ProbeMap* aMap);
    void setWindowGeometryRecordName(const char* name);
    id createEnd() override;
    id getProbedObject() const { return probedObject; }
    ProbeMap* getProbeMap() const { return probeMap; }
    void drop() override;
    void mapAllocations(MapAllocations* record) override;
};

} // namespace cohort
