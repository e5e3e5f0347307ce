// Activation orders: the merge actions due at one time in a model
// container, run in the order in which their activities were activated.
#include "activity/ActionMerge.h"
#include "activity/CompoundAction.h"
#include "activity/KeptWalk.h"
#include "activity/Schedule.h"
#include "activity/ScheduleActivity.h"

namespace cohort {

COHORT_DEFINE_CLASS(ActivationOrder_c) {
    c.using_();
    c.method<&ActivationOrder_c::addLast>("addLast:");
    c.method<&ActivationOrder_c::remove>("remove:");
    c.method<&ActivationOrder_c::_getEmptyActionConcurrent_>("_getEmptyActionConcurrent_");
    c.method<&ActivationOrder_c::_performPlan_>("_performPlan_");
}

namespace {

ActionMerge_c* checkedMerge(id anObject, const char* message) {
    auto* m = dynamic_cast<ActionMerge_c*>(anObject);
    if (!m || !m->subactivity)
        RAISE(InvalidArgument, "> %s: an activation order holds merge actions, not %s\n", message,
              anObject ? anObject->isa->name : "nil");
    return m;
}

id keyOf(int32_t activationNumber) {
    return reinterpret_cast<id>(static_cast<uintptr_t>(static_cast<uint32_t>(activationNumber)));
}

} // namespace

// ---- Its walk, kept from one time to the next ------------------------------------------

void ActivationOrder_c::_performPlan_() {
    Activity_c* owner = currentActivity;
    if (owner && !owner->currentSubactivity && restartKeptWalk(keptWalk, activityRefs, owner))
        return;
    Schedule_c::_performPlan_();
}

bool ActivationOrder_c::keep(Activity_c* walk) {
    PlanParts p = parts();
    return keepWalk(keptWalk, activityRefs, walk, p.activityClass, p.indexClass);
}

void ActivationOrder_c::mapAllocations(MapAllocations* record) {
    releaseKeptWalk(keptWalk);
    ConcurrentSchedule_c::mapAllocations(record);
}

void ActivationOrder_c::addLast(id anAction) {
    ActionMerge_c* m = checkedMerge(anAction, "addLast:");
    // Only its synchronization schedule adds it, handing it over with this
    // group as owner; anywhere else it would sit in two plans.
    if (m->owner != this)
        RAISE(InvalidArgument, "> addLast: a merge action joins only the activation order of "
                               "its own synchronization schedule\n");
    id key = keyOf(m->subactivity->activationNumber);
    if (findEntry(key))
        RAISE(InvalidArgument,
              "> addLast: activation number %d is in this activation order "
              "already\n",
              static_cast<int>(m->subactivity->activationNumber));
    // The schedule finds the action's time entry by its key: keep it.
    uint32_t time = m->scheduleKey;
    insertAction(static_cast<uint32_t>(m->subactivity->activationNumber), m);
    m->scheduleKey = time;
}

id ActivationOrder_c::remove(id anAction) {
    ActionMerge_c* m = checkedMerge(anAction, "remove:");
    MapEntry* entry = findEntry(keyOf(m->subactivity->activationNumber));
    if (m->owner != this || !entry || entry->member != m)
        RAISE(InvalidArgument,
              "> action to be removed from schedule does not belong to schedule\n");
    return removeKey(entry->key);
}

} // namespace cohort
