// Activation orders: the concurrent groups of a model container's
// synchronization schedule.
//
// The merge actions due at one time are keyed by the activation number of
// the schedule activity each one runs, so they run in the order in which
// their schedules were activated in the container, whatever the order in
// which they were added. The schedule that holds the group keeps each
// action's time in its scheduleKey; the group never touches it.
#pragma once

#include "activity/Schedule.h"

namespace cohort {

class ActivationOrder_c : public ConcurrentSchedule_c {
    COHORT_CLASS(ActivationOrder_c, ConcurrentSchedule_c)

    // Keys `anAction` (a merge action) by its activation number.
    void addLast(id anAction);
    // Takes the merge action out by its activation number; nil when it is
    // not here.
    using Schedule_c::remove;
    id remove(id anAction) override;
    // Always nil: emptied, the group stays in its schedule.
    id _getEmptyActionConcurrent_() { return nullptr; }
};

} // namespace cohort
