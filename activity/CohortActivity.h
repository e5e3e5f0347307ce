// CohortActivity_c: the activity of a model container. It runs the
// container's synchronization schedule, whose entries are the merge actions
// of the schedules (and sub-containers) activated in the container, so that
// they all advance on one clock: in time order, and at one time in the order
// in which they were activated.
#pragma once

#include "activity/ScheduleActivity.h"

namespace cohort {

class ActionMerge_c;

class CohortActivity_c : public ScheduleActivity_c {
    COHORT_CLASS(CohortActivity_c, ScheduleActivity_c)

    id cohort = nullptr;
    int32_t nextActivation = 0;
    // Every merge action made for an activity activated here.
    ActionMerge_c* firstMerge = nullptr;

    id getCohort() const { return cohort; }
    Schedule_c* getSynchronizationSchedule() const;
    void terminate() override;
    bool isCohortActivity() const override { return true; }
    void mapAllocations(MapAllocations* record) override;

    // Whether this activity, or one that its loop runs right now, is running.
    bool isRunning() const { return loopDepth || status == Running; }
};

} // namespace cohort
