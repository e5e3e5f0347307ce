/*
 * Implements the steps that both kinds of plan share, working through a PlanParts record: checking
 * the classes a script hands in, making an activity over a new index of the plan (at top level or
 * under an owner), passing a non-nil context on to the plan's own _activateUnderCohort_::: with
 * the cohort it names, and performing the plan as a sub-activity of the running activity. Every
 * activity made here is added last to the plan's activityRefs set. That set is created on first
 * use, and the drop-refusal routines read its count. performPlan tries the plan's kept walk before
 * it makes anything new.
 */
#include "activity/CompoundAction.h"

#include "activity/Action.h"
#include "activity/CohortActivity.h"
#include "activity/KeptWalk.h"
#include "activity/ScheduleActivity.h"
#include "collections/OrderedSet.h"

namespace cohort {

COHORT_DEFINE_CLASS(ActionType_c) {}
COHORT_DEFINE_CLASS(CompoundAction_c) {
    c.ivar<&CompoundAction_c::activityRefs>("activityRefs");
}

// The order routine of plans and for-each actions alike.
void setDefaultOrder(uint32_t& bits, id order) {
    // Sequential clears both bits, while Concurrent and Randomized each set only their own.
    // Setting Randomized after Concurrent therefore leaves both bits set. A nil order, or any
    // other value, raises InvalidArgument.
    if (order && order == Concurrent)
        bits |= OrderConcurrentBit;
    else if (order && order == Sequential)
        bits &= ~uint32_t{OrderConcurrentBit | OrderRandomizedBit};
    else if (order && order == Randomized)
        bits |= OrderRandomizedBit;
    else
        RAISE(InvalidArgument, nullptr);
}

// The Concurrent bit is tested first: with both bits set this answers Concurrent, and with neither
// it answers Sequential.
id defaultOrderOf(uint32_t bits) {
    if (bits & OrderConcurrentBit) return Concurrent;
    if (bits & OrderRandomizedBit) return Randomized;
    return Sequential;
}

void checkPlanClasses(const PlanParts& parts, Class* activityClass, Class* indexClass) {
    // A script may name any class here; only the plan's own kinds (or
    // subclasses of them) fit its index and loop.
    // A group's activities keep no time: a schedule activity over a group
    // index would answer times it does not have.
    bool keepsTime = activityClass && parts.activityClass == Activity_c::classRecord() &&
                     activityClass->isSubclassOf(ScheduleActivity_c::classRecord());
    // A cohort activity owns the schedule it runs: only a model container
    // makes one, over a schedule of its own.
    bool cohortClass =
        activityClass && activityClass->isSubclassOf(CohortActivity_c::classRecord());
    // keepsTime applies only when the plan's own activity class is exactly Activity_c. For that
    // plan, any subclass of ScheduleActivity_c is refused, even though it passes the subclass
    // test.
    if (!activityClass || !activityClass->isSubclassOf(parts.activityClass) ||
        activityClass->isMeta() || keepsTime || cohortClass)
        RAISE(InvalidArgument, "> %s is not an activity class for %s\n",
              activityClass ? activityClass->name : "nil", parts.plan->isa->name);
    if (!indexClass || !indexClass->isSubclassOf(parts.indexClass) || indexClass->isMeta())
        RAISE(InvalidArgument, "> %s is not an index class for %s\n",
              indexClass ? indexClass->name : "nil", parts.plan->isa->name);
}

// With an owner, the activity is a component in the owner's zone and points back to it. Without
// one, it is allocated in activityZone and given a top-level CAction whose owner is the plan;
// performPlan's walk up the owner chain stops at that action.
Activity_c* createPlanActivity(const PlanParts& parts, Activity_c* owner, Class* activityClass,
                               Class* indexClass) {
    Collection_any* plan = parts.plan;
    Activity_c* activity;
    if (owner) {
        activity = static_cast<Activity_c*>(owner->getZone()->allocIVarsComponent(activityClass));
        activity->ownerActivity = owner;
    } else {
        activity = static_cast<Activity_c*>(activityZone->allocIVars(activityClass));
        auto* top =
            static_cast<CAction*>(activityZone->allocIVarsComponent(CAction::classRecord()));
        top->owner = plan;
        activity->topLevelAction = top;
    }
    activity->zbits |= ZoneBitAllocations;

    // The set is made the first time, in the component zone of the plan's zone. A plan that was
    // never activated keeps nil here, and its drop is never refused.
    if (!*parts.activityRefs)
        *parts.activityRefs = createWith(activityRefsType, componentZoneOf(plan->getZone()));
    static_cast<OrderedSet_c*>(*parts.activityRefs)->addLast(activity);

    activity->status = Initialized;
    activity->immediateReturnFlag = 0;
    activity->breakFunction =
        currentActivity ? currentActivity->breakFunction : defaultBreakFunction;

    // The index is permuted only when defaultOrderOf answers Randomized. With both order bits set
    // it answers Concurrent, so the index is not permuted.
    bool permuted = defaultOrderOf(plan->bits) == Randomized;
    Object_s* index =
        parts.makeIndex(plan, componentZoneOf(activity->getZone()), indexClass, permuted);
    auto* walker = dynamic_cast<ActivityIndex*>(index);
    if (!walker) RAISE(InternalError, "> %s does not drive activities\n", index->isa->name);
    walker->setActivity(activity);
    activity->currentIndex = index;
    activity->walker = walker;
    return activity;
}

Activity_c* activatePlanIn(const PlanParts& parts, id context, Class* activityClass,
                           Class* indexClass) {
    // A non-nil context is handed back to the plan, which makes the activity under the cohort it
    // names through its own _activateUnderCohort_:::.
    if (!context) return createPlanActivity(parts, nullptr, activityClass, indexClass);
    return static_cast<Activity_c*>(parts.plan->perform_with_with_with(
        MSG("_activateUnderCohort_:::"), activityClass, indexClass, cohortOfContext(context)));
}

Activity_c* cohortOfContext(id context) {
    // A container, which answers getCohortActivity, is replaced by its activity and raises if it
    // has none yet. Anything else must answer getCohort. In both cases the result has to be an
    // Activity_c that reports isCohortActivity.
    if (context->respondsTo(MSG("getCohortActivity"))) {
        context = context->perform(MSG("getCohortActivity"));
        if (!context)
            RAISE(InvalidArgument, "> requested cohort context has not yet been activated\n");
    } else if (!context->respondsTo(MSG("getCohort"))) {
        RAISE(InvalidArgument, "> argument is neither nil nor a valid cohort context\n");
    }
    auto* cohort = dynamic_cast<Activity_c*>(context);
    if (!cohort || !cohort->isCohortActivity())
        RAISE(InvalidArgument, "> argument is neither nil nor a valid cohort context\n");
    return cohort;
}

Activity_c* checkedActivateIn(const PlanParts& parts, id context, Class* activityClass,
                              Class* indexClass) {
    checkPlanClasses(parts, activityClass, indexClass);
    return activatePlanIn(parts, context, activityClass, indexClass);
}

Activity_c* checkedCreateActivity(const PlanParts& parts, id owner, Class* activityClass,
                                  Class* indexClass) {
    checkPlanClasses(parts, activityClass, indexClass);
    Activity_c* ownerActivity = owner ? checkedActivity(owner, "_createActivity_:::") : nullptr;
    // An owner runs one sub-activity; the new one must not replace it.
    if (ownerActivity && ownerActivity->currentSubactivity)
        ownerActivity->attachSubactivity(nullptr);
    Activity_c* made = createPlanActivity(parts, ownerActivity, activityClass, indexClass);
    // The attach comes after the activity is made, so the new activity's walker is already set
    // when its owner takes it.
    if (ownerActivity) ownerActivity->attachSubactivity(made);
    return made;
}

void performPlan(const PlanParts& parts) {
    Activity_c* owner = currentActivity;
    // Only a running activity can own the performed plan, so there must be a current one.
    if (!owner)
        RAISE(InvalidOperation, "> _performPlan_: no activity is running to perform %s in\n",
              parts.plan->isa->name);
    // Refused before anything is made: the owner runs one sub-activity.
    if (owner->currentSubactivity) owner->attachSubactivity(nullptr);
    // A plan inside itself would nest activities until the stack runs out.
    for (Activity_c* a = owner; a; a = a->topLevelAction ? nullptr : a->ownerActivity)
        if (a->walker && a->walker->plan() == parts.plan)
            RAISE(InvalidOperation,
                  "> %s is performed inside itself: a plan cannot contain itself\n",
                  parts.plan->isa->name);
    // When restartKeptWalk accepts the kept walk, that walk is attached instead and nothing new is
    // made. Otherwise a fresh activity is made with the plan's own classes.
    if (parts.keptWalk && restartKeptWalk(*parts.keptWalk, *parts.activityRefs, owner)) return;
    Activity_c* sub = createPlanActivity(parts, owner, parts.activityClass, parts.indexClass);
    owner->attachSubactivity(sub);
}

void leaveActivitySet(id activityRefs, Activity_c* activity) {
    // A nil set means the plan was never activated, so there is nothing to remove.
    if (activityRefs) static_cast<OrderedSet_c*>(activityRefs)->remove(activity);
}

const char* planDropRefusal(id activityRefs) {
    // Drop is refused only while the set exists and has members. A kept walk sits outside the set,
    // so it does not block the drop.
    return activityRefs && static_cast<Collection_any*>(activityRefs)->count
               ? "action plan still referenced by an uncompleted activity"
               : nullptr;
}

void refuseDrop(const char* why) {
    if (why) RAISE(SourceMessage, "> cannot drop %s\n", why);
}

void refuseDropWhileReferenced(id activityRefs) { refuseDrop(planDropRefusal(activityRefs)); }

} // namespace cohort
