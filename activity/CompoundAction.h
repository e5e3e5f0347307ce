// Compound actions (action plans): what action groups and schedules share.
//
// A plan keeps the set of activities made from it (activityRefs, an ordered
// set linked through each activity), makes those activities at top level or
// as sub-activities, and refuses to be dropped while any of them exists.
// The shared steps are routines over a PlanParts record, because the two
// kinds of plan have different collection bases (ordered set and map).
#pragma once

#include "activity/Activity.h"
#include "collections/Collection_any.h"

namespace cohort {

class ActionType_c : public Object_s {
    COHORT_CLASS(ActionType_c, Object_s)
};

class CompoundAction_c : public Collection_any {
    COHORT_CLASS(CompoundAction_c, Collection_any)
    id activityRefs = nullptr;
};

// One plan as the shared routines see it.
struct PlanParts {
    Collection_any* plan;
    id* activityRefs;
    // Makes the plan's index of `indexClass` in `zone`.
    Object_s* (*makeIndex)(Collection_any* plan, id zone, Class* indexClass, bool permuted);
    // The activity and index classes the plan's activities are made with.
    Class* activityClass;
    Class* indexClass;
    // Where the plan keeps its last walk for the next perform (KeptWalk.h),
    // or null.
    Activity_c** keptWalk = nullptr;
};

// _createActivity_::: owner, activity class, index class.
Activity_c* createPlanActivity(const PlanParts& parts, Activity_c* owner, Class* activityClass,
                               Class* indexClass);
// _activateIn_::: and _createActivity_::: as scripts may send them: the
// classes are checked first, and an owner keeps a single sub-activity.
Activity_c* checkedActivateIn(const PlanParts& parts, id context, Class* activityClass,
                              Class* indexClass);
Activity_c* checkedCreateActivity(const PlanParts& parts, id owner, Class* activityClass,
                                  Class* indexClass);
// The shared activation step (_activateIn_:::) with the given classes.
Activity_c* activatePlanIn(const PlanParts& parts, id context, Class* activityClass,
                           Class* indexClass);
// The cohort activity a non-nil activation context names: a container or
// an activity under one; anything else raises InvalidArgument.
Activity_c* cohortOfContext(id context);
// _performPlan_: the plan as a sub-activity of the running activity.
void performPlan(const PlanParts& parts);
// Takes an activity out of the plan's set (its index is being dropped).
void leaveActivitySet(id activityRefs, Activity_c* activity);
// Raises "cannot drop" for `why`, if there is one.
void refuseDrop(const char* why);
// Raises the drop refusal while any activity of the plan exists.
void refuseDropWhileReferenced(id activityRefs);
// The refusal's text while any activity of the plan exists, else null.
const char* planDropRefusal(id activityRefs);
// Calls f(activity) for every activity made from the plan.
template <class F> void forEachPlanActivity(id activityRefs, F&& f);
// Checks the classes a script may hand to _activateIn_::: and its kin.
void checkPlanClasses(const PlanParts& parts, Class* activityClass, Class* indexClass);

// The activation messages both kinds of plan answer; each plan defines
// parts(), activateIn: and _activateUnderCohort_:::, and COHORT_PLAN_DEFS the rest.
#define COHORT_PLAN_DECLS                                                                          \
    PlanParts parts();                                                                             \
    Activity_c* activate() {                                                                       \
        return activateIn(nullptr);                                                                \
    }                                                                                              \
    Activity_c* activateIn(id context);                                                            \
    Activity_c* _activateIn_(id context, Class* activityClass, Class* indexClass);                 \
    Activity_c* _createActivity_(id owner, Class* activityClass, Class* indexClass);               \
    Activity_c* _activateUnderCohort_(Class* activityClass, Class* indexClass, id cohort);         \
    void _performPlan_();

#define COHORT_PLAN_DEFS(Cls)                                                                      \
    Activity_c* Cls::activateIn(id context) {                                                      \
        PlanParts p = parts();                                                                     \
        return activatePlanIn(p, context, p.activityClass, p.indexClass);                          \
    }                                                                                              \
    Activity_c* Cls::_activateIn_(id context, Class* activityClass, Class* indexClass) {           \
        return checkedActivateIn(parts(), context, activityClass, indexClass);                     \
    }                                                                                              \
    Activity_c* Cls::_createActivity_(id owner, Class* activityClass, Class* indexClass) {         \
        return checkedCreateActivity(parts(), owner, activityClass, indexClass);                   \
    }                                                                                              \
    void Cls::_performPlan_() {                                                                    \
        performPlan(parts());                                                                      \
    }

} // namespace cohort

#include "collections/List.h"

namespace cohort {

template <class F> void forEachPlanActivity(id activityRefs, F&& f) {
    if (!activityRefs) return;
    static_cast<List_any*>(activityRefs)->forEachMember([&](id a) {
        f(static_cast<Activity_c*>(a));
    });
}

} // namespace cohort
