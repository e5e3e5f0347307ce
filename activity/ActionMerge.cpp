#include "activity/ActionMerge.h"

#include "activity/CohortActivity.h"
#include "activity/Schedule.h"

namespace cohort {

COHORT_DEFINE_CLASS(ActionMerge_c) {
    c.readOnlyIvars(); // the engine's links: probes show them, text cannot set them
    c.method<&ActionMerge_c::getSubactivity>("getSubactivity");
    c.ivar<&ActionMerge_c::subactivity>("subactivity");
    c.ivar<&ActionMerge_c::collectionOfActions>("collectionOfActions");
    c.ivar<&ActionMerge_c::immediateReturnRequestFlag>("immediateReturnRequestFlag");
}

ActionMerge_c* ActionMerge_c::make(CohortActivity_c* cohort, ScheduleActivity_c* activity,
                                   id schedule) {
    auto* m = static_cast<ActionMerge_c*>(
        cohort->getZone()->allocIVarsComponent(ActionMerge_c::classRecord()));
    m->zbits |= ZoneBitAllocations;
    m->subactivity = activity;
    m->collectionOfActions = schedule;
    m->mergedInto = cohort;
    m->nextMerge = cohort->firstMerge;
    if (m->nextMerge) m->nextMerge->prevMerge = m;
    cohort->firstMerge = m;
    return m;
}

void ActionMerge_c::unlink() {
    if (!mergedInto) return;
    (prevMerge ? prevMerge->nextMerge : mergedInto->firstMerge) = nextMerge;
    if (nextMerge) nextMerge->prevMerge = prevMerge;
    mergedInto = nullptr;
    nextMerge = prevMerge = nullptr;
}

void ActionMerge_c::performAction(Activity_c* performer) {
    // Only the walk over the synchronization schedule (or the activation
    // order of one time) that handed this action out may perform it.
    auto* index = dynamic_cast<ScheduleIndex_c*>(performer->currentIndex);
    if (!index || index->get() != this || performer != currentActivity || !subactivity)
        RAISE(InvalidOperation,
              "> a merge action is performed only by the walk of its synchronization "
              "schedule\n");
    if (performer->currentSubactivity) performer->attachSubactivity(nullptr);
    ScheduleActivity_c* s = subactivity;
    if (s->loopDepth || s->status == Running)
        RAISE(InvalidOperation, "> the activity of a merge action is running already\n");
    // It goes back into the schedule at its activity's next time.
    index->remove();
    s->ownerActivity = performer;
    performer->attachSubactivity(s);
    s->breakFunction = performer->breakFunction;
    s->immediateReturnFlag = immediateReturnRequestFlag;
    immediateReturnRequestFlag = 0;
    if (s->status == Holding) s->status = Released;
}

void ActionMerge_c::describe(id outputStream) {
    catC(outputStream, "[");
    catObjectText(outputStream, collectionOfActions);
    catC(outputStream, " (merge into cohort)]\n");
}

void ActionMerge_c::drop() {
    if (subactivity && (subactivity->loopDepth || subactivity->status == Running))
        RAISE(SourceMessage, "> cannot drop a merge action while its activity is running\n");
    CAction::drop();
}

void ActionMerge_c::mapAllocations(MapAllocations* record) {
    unlink();
    if (ScheduleActivity_c* s = subactivity) {
        subactivity = nullptr;
        // The activity must not take this action out a second time.
        if (s->mergeAction == this) s->mergeAction = nullptr;
        if (s->mergeExternalAction == this) s->mergeExternalAction = nullptr;
        if (s->ownerActivity && s->ownerActivity->currentSubactivity == s)
            s->ownerActivity->currentSubactivity = nullptr;
        s->release();
    }
    CAction::mapAllocations(record);
}

void ActionMerge_c::leavePlan() {
    if (!inPlan()) return;
    // It waits in a synchronization schedule or in one time's activation
    // order: taken out through the schedule, which keeps its entries right.
    id plan = owner;
    if (auto* order = dynamic_cast<ActivationOrder_c*>(plan))
        if (auto* c = dynamic_cast<CAction*>(order->actionConcurrent))
            if (auto* sync = dynamic_cast<Schedule_c*>(c->owner)) plan = sync;
    plan->perform_with(MSG("remove:"), this);
}

namespace {

void releaseMerge(CAction* m) {
    auto* merge = static_cast<ActionMerge_c*>(m);
    merge->leavePlan();
    merge->subactivity = nullptr;
    merge->release();
}

} // namespace

void releaseMergeActions(ScheduleActivity_c* activity) {
    if (CAction* m = activity->mergeAction) {
        activity->mergeAction = nullptr;
        releaseMerge(m);
    }
    if (CAction* m = activity->mergeExternalAction) {
        activity->mergeExternalAction = nullptr;
        releaseMerge(m);
    }
}

} // namespace cohort
