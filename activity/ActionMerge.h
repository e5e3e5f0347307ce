// ActionMerge_c: the action that stands for a schedule activity in its model
// container's synchronization schedule, at the time of the activity's next
// entry. Performing it hands the activity to the walk of that schedule for
// one turn.
//
// A merge action owns its schedule activity (releasing one releases the
// other) and is linked into its cohort activity's list of merge actions, so
// that the cohort activity can release the activities waiting in it when it
// goes, wherever their merge actions are at that moment.
#pragma once

#include "activity/Action.h"

namespace cohort {

class ScheduleActivity_c;
class CohortActivity_c;

class ActionMerge_c : public CAction {
    COHORT_CLASS(ActionMerge_c, CAction)

    ScheduleActivity_c* subactivity = nullptr;
    id collectionOfActions = nullptr;
    unsigned char immediateReturnRequestFlag = 0;
    // The cohort activity whose list holds this action, and the links of
    // that list.
    CohortActivity_c* mergedInto = nullptr;
    ActionMerge_c* nextMerge = nullptr;
    ActionMerge_c* prevMerge = nullptr;

    ScheduleActivity_c* getSubactivity() const { return subactivity; }
    void performAction(Activity_c* activity) override;
    void describe(id outputStream) override;
    // Refused while its activity runs (the run loop would go on through it).
    void drop() override;
    void mapAllocations(MapAllocations* record) override;

    // A new merge action for `activity` in `cohort`'s zone, linked into its
    // list; `schedule` is nil for the external one.
    static ActionMerge_c* make(CohortActivity_c* cohort, ScheduleActivity_c* activity, id schedule);
    void unlink();
    // Takes it out of the schedule or activation order that holds it.
    void leavePlan();
};

// Releases the merge actions of an activity that is being released: they
// leave whatever plan holds them first.
void releaseMergeActions(ScheduleActivity_c* activity);

} // namespace cohort
