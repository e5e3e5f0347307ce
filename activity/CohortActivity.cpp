#include "activity/CohortActivity.h"

#include "activity/ActionConcurrent.h"
#include "activity/ActionMerge.h"
#include "activity/Schedule.h"

namespace cohort {

COHORT_DEFINE_CLASS(CohortActivity_c) {
    c.method<&CohortActivity_c::getCohort>("getCohort");
    c.method<&CohortActivity_c::getSynchronizationSchedule>("getSynchronizationSchedule");
    c.method<&CohortActivity_c::getSynchronizationSchedule>("getSubactivities");
    c.method<&CohortActivity_c::terminate>("terminate");
    c.ivar<&CohortActivity_c::cohort>("cohort");
    c.ivar<&CohortActivity_c::nextActivation>("nextActivation");
}

Schedule_c* CohortActivity_c::getSynchronizationSchedule() const {
    auto* index = static_cast<ScheduleIndex_c*>(currentIndex);
    return index ? index->schedule() : nullptr;
}

namespace {

// Calls f(activity) for the activity of every merge action an entry of a
// synchronization schedule holds.
template <class F> void forEachMerged(id member, F&& f) {
    if (auto* m = dynamic_cast<ActionMerge_c*>(member)) {
        if (m->subactivity) f(m->subactivity);
    } else if (auto* c = dynamic_cast<ActionConcurrent_c*>(member)) {
        if (auto* order = dynamic_cast<Schedule_c*>(c->concurrentGroup))
            order->entries()->forEachMember(
                [&](id e) { forEachMerged(reinterpret_cast<MapEntry*>(e)->member, f); });
    }
}

} // namespace

void CohortActivity_c::terminate() {
    // Every activity waiting in the synchronization schedule, then the one
    // running now.
    if (Schedule_c* sync = getSynchronizationSchedule())
        sync->entries()->forEachMember([&](id e) {
            forEachMerged(reinterpret_cast<MapEntry*>(e)->member,
                          [](ScheduleActivity_c* a) { a->terminate(); });
        });
    if (currentSubactivity) currentSubactivity->terminate();
    status = Terminated;
}

void CohortActivity_c::mapAllocations(MapAllocations* record) {
    Schedule_c* sync = getSynchronizationSchedule();
    ScheduleActivity_c::mapAllocations(record);
    // The activities activated here go with it, wherever their merge
    // actions are now (waiting in the schedule, or kept after completing):
    // they would otherwise merge into an activity that is gone.
    while (ActionMerge_c* m = firstMerge) {
        m->leavePlan();
        m->release();
    }
    // The synchronization schedule is the activity's own, unless a script
    // made an activity of it too (that one still walks it).
    if (sync && !(sync->activityRefs && static_cast<Collection_any*>(sync->activityRefs)->count))
        sync->drop();
}

// ---- Activation under a cohort ------------------------------------------------------

Activity_c* activateUnderCohort(Schedule_c* schedule, Class* activityClass, Class* indexClass,
                                Activity_c* cohortActivity) {
    auto* c = dynamic_cast<CohortActivity_c*>(cohortActivity);
    if (!c || !c->currentIndex)
        RAISE(InvalidArgument, "> argument is neither nil nor a valid cohort context\n");
    // A plan activated inside its own cohort would merge into itself.
    if (c->getSynchronizationSchedule() == schedule)
        RAISE(InvalidArgument, "> a synchronization schedule cannot be activated in its own "
                               "cohort\n");
    Activity_c* made = createPlanActivity(schedule->parts(), c, activityClass, indexClass);
    auto* a = static_cast<ScheduleActivity_c*>(made);
    a->keepEmptyFlag = schedule->keepEmptyFlag;
    a->ownerActivity = nullptr;
    a->cohortActivity = c;
    a->activationNumber = c->nextActivation++;
    a->mergeAction = ActionMerge_c::make(c, a, schedule);
    a->mergeExternalAction = ActionMerge_c::make(c, a, nullptr);
    auto* index = static_cast<ScheduleIndex_c*>(a->currentIndex);
    index->startTime = static_cast<ScheduleIndex_c*>(c->currentIndex)->currentTime;
    index->nextAction(&a->status);
    return a;
}

} // namespace cohort
