// CCohortProcess: the model container. It owns an internal zone, in which
// its agents and plans are made (the container answers the zone messages
// for it), and, once activated, a cohort activity: the clock on which every
// schedule and sub-container activated in it advances.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

class Activity_c;
class CohortActivity_c;
struct RefRecord;

class CCohortProcess : public CreateDrop_s {
    COHORT_CLASS(CCohortProcess, CreateDrop_s)

    // While creating: the type the internal zone is made from (nil: none);
    // afterwards the zone itself.
    id internalZone = nullptr;
    id syncType = nullptr;
    CohortActivity_c* activity = nullptr;
    // The drop notifications that tie the container and its activity.
    RefRecord* activityWatch = nullptr; // on the activity
    RefRecord* cohortWatch = nullptr;   // on the container
    unsigned char zoneMade = 0;
    // A model class keeps one class for both phases: its creating messages
    // check this themselves.
    unsigned char created = 0;

    CCohortProcess();

    // ---- Creating ------------------------------------------------------------
    void setInternalZoneType(id aZoneType);
    void setPageSize(int pageSize);
    void setSynchronizationType(id aScheduleType);
    void setInternalTimeMultiplier(unsigned multiplier);
    id createEnd() override;

    // ---- Using ---------------------------------------------------------------
    unsigned getInternalTimeMultiplier() const { return 1; }
    id getInternalZone() const { return zoneMade ? internalZone : nullptr; }
    CohortActivity_c* getActivity() const { return activity; }
    id getSynchronizationType() const { return syncType; }
    Activity_c* activate() { return activateIn(nullptr); }
    // Makes the container's activity: at top level (nil) or merged into the
    // cohort of the context (a container or a cohort activity). Models
    // override it to activate their schedules in themselves afterwards.
    virtual Activity_c* activateIn(id context);
    id activate(id aPlan);
    void at_activate(unsigned time, id aPlan);
    void at__activate(unsigned time, unsigned count, id aPlan);
    void _performPlan_();

    // ---- Zone messages, for the internal zone ----------------------------------
    Zone_c* zone() const; // InvalidCohortZone without one
    void refuseOnceCreated(const char* message) const;
    int getPageSize() const;
    id getComponentZone() const;
    id getPopulation() const;
    id allocIVars(Class* aClass);
    id copyIVars(id anObject);
    void freeIVars(id anObject);
    id allocIVarsComponent(Class* aClass);
    id copyIVarsComponent(id anObject);
    void freeIVarsComponent(id anObject);
    void* alloc(size_t size);
    void free(void* block);
    void* allocBlock(size_t size);
    void freeBlock_blockSize(void* block, size_t size);
    void describeForEach(id outputStream);
    void describeForEachID(id outputStream);

    // Refused while the activity runs; otherwise the activity goes first.
    const char* dropRefusal() const override;
    void drop() override;
    void mapAllocations(MapAllocations* record) override;
};

} // namespace cohort
