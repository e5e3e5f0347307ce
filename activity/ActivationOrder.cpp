#include "activity/ActivationOrder.h"

#include "activity/ScheduleActivity.h"

namespace cohort {

COHORT_DEFINE_CLASS(ActivationOrder_c) {
    c.using_();
    c.method<&ActivationOrder_c::addLast>("addLast:");
    c.method<&ActivationOrder_c::remove>("remove:");
    c.method<&ActivationOrder_c::_getEmptyActionConcurrent_>("_getEmptyActionConcurrent_");
}

namespace {

id keyOf(ScheduleActivity_c* activity) {
    // Keys compare as unsigned numbers: activation numbers count up from 0.
    return reinterpret_cast<id>(
        static_cast<uintptr_t>(static_cast<uint32_t>(activity->activationNumber)));
}

} // namespace

void ActivationOrder_c::addLast(id anAction) {
    auto* action = dynamic_cast<CAction*>(anAction);
    ScheduleActivity_c* merged = action ? action->mergedActivity() : nullptr;
    if (!merged)
        RAISE(InvalidArgument, "> an activation order holds merge actions, not %s\n",
              anAction ? anAction->isa->name : "nil");
    // Its schedule hands it over already owned by this group; anything else
    // would be taken from another plan.
    if ((action->owner && action->owner != this) || action->ownerActions.next)
        RAISE(InvalidArgument, "> addLast: the action belongs to a plan already\n");
    bool inserted;
    MapEntry* entry = findOrInsert(keyOf(merged), inserted);
    if (!inserted) {
        if (entry->member == action) return;
        RAISE(InvalidArgument,
              "> activation order already holds a merge action for activation number %d\n",
              merged->activationNumber);
    }
    entry->member = action;
    action->owner = this;
}

id ActivationOrder_c::remove(id anAction) {
    auto* action = dynamic_cast<CAction*>(anAction);
    if (!action) RAISE(InvalidArgument, "> object to be removed from schedule is not an action\n");
    ScheduleActivity_c* merged = action->mergedActivity();
    MapEntry* entry = merged ? findEntry(keyOf(merged)) : nullptr;
    if (!entry || entry->member != action) return nullptr;
    removeEntry(entry);
    action->owner = nullptr;
    return action;
}

} // namespace cohort
