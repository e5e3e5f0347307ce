/*
 * Registers the scripting messages of action groups and concurrent groups, and implements how a
 * group is created, how its members change and how it is torn down. Every action that joins passes
 * through checkedFreeAction. Every action that leaves passes through detachAction, which first has
 * each running walk of the group step off it. parts() bundles the group's activity references,
 * index factory and kept walk for the shared plan code that COHORT_PLAN_DEFS and keep use.
 * mapAllocations cuts each member's links to the group before handing it to the zone.
 */
#include "activity/ActionGroup.h"

#include "activity/ActionConcurrent.h"
#include "activity/ActionMerge.h"
#include "activity/FreeAction.h"
#include "activity/GroupIndex.h"
#include "activity/KeptWalk.h"
#include "activity/PlanIndexes.h"
#include "activity/Schedule.h"
#include "collections/CollectionsModule.h"

namespace cohort {

// Messages before `c.using_()` belong to the creating phase and the rest to the using phase;
// setShuffler: is registered in both, so a shuffler can be chosen before and after createEnd.
COHORT_DEFINE_CLASS(ActionGroup_c) {
    c.creating();
    c.method<&ActionGroup_c::setAutoDrop>("setAutoDrop:");
    c.method<&ActionGroup_c::setDefaultOrder>("setDefaultOrder:");
    c.method<&ActionGroup_c::setShuffler>("setShuffler:").nilOk(); // nil: the default
    c.method<&ActionGroup_c::createEnd>("createEnd");
    c.using_();
    c.method<&ActionGroup_c::getAutoDrop>("getAutoDrop");
    c.method<&ActionGroup_c::setShuffler>("setShuffler:").nilOk(); // nil: the default
    c.method<&ActionGroup_c::getShuffler>("getShuffler");
    c.method<&ActionGroup_c::getDefaultOrder>("getDefaultOrder");
    COHORT_ACTION_CREATING_REGS(ActionGroup_c)
    c.method<&ActionGroup_c::activate>("activate");
    c.method<&ActionGroup_c::activateIn>("activateIn:").nilOk(); // nil: a top-level activity
    c.method<&ActionGroup_c::_activateIn_>("_activateIn_:::");
    c.method<&ActionGroup_c::_createActivity_>("_createActivity_:::");
    c.method<&ActionGroup_c::_activateUnderCohort_>("_activateUnderCohort_:::");
    c.method<&ActionGroup_c::_performPlan_>("_performPlan_");
    c.method<&ActionGroup_c::_createPermutedIndex_>("_createPermutedIndex_:");
    c.method<&ActionGroup_c::describeForEach>("describeForEach:");
    c.method<&ActionGroup_c::addFirst>("addFirst:");
    c.method<&ActionGroup_c::addLast>("addLast:");
    c.method<&ActionGroup_c::add>("add:");
    c.method<&ActionGroup_c::removeFirst>("removeFirst");
    c.method<&ActionGroup_c::removeLast>("removeLast");
    c.ivar<&ActionGroup_c::activityRefs>("activityRefs");
}

COHORT_DEFINE_CLASS(ConcurrentGroup_c) {
    c.using_();
    c.method<&ConcurrentGroup_c::_setActionConcurrent_>("_setActionConcurrent_:");
    c.method<&ConcurrentGroup_c::_getEmptyActionConcurrent_>("_getEmptyActionConcurrent_");
    c.ivar<&ConcurrentGroup_c::actionConcurrent>("actionConcurrent");
}

// The checks run in a fixed order: type, plan membership, merge action, zone. A raise at any of
// them leaves the action as it was.
CAction* checkedFreeAction(id plan, id anObject, const char* message) {
    auto* action = dynamic_cast<CAction*>(anObject);
    if (!action)
        RAISE(InvalidArgument, "> %s takes an action, not %s\n", message,
              anObject ? anObject->isa->name : "nil");
    if (action->inPlan())
        RAISE(InvalidArgument, "> %s: the action belongs to a plan already\n", message);
    // Between turns a merge action is in no plan, but its activity puts it
    // back into its cohort's schedule: it must not sit anywhere else.
    if (dynamic_cast<ActionMerge_c*>(action))
        RAISE(InvalidArgument, "> %s: a merge action stays with its model container\n", message);
    // The plan drops its actions as its zone's: one of another zone could
    // outlive its own zone there.
    if (action->getZone() != static_cast<Object_s*>(plan)->getZone())
        RAISE(InvalidArgument, "> %s: the action was made in another zone than the plan\n",
              message);
    // This is reached only once every check has passed, so a refused action keeps its free-action
    // watch.
    unwatchFreeAction(action);
    return action;
}

// ---- Creating ---------------------------------------------------------------------

void ActionGroup_c::setAutoDrop(bool flag) {
    if (flag)
        bits |= AutoDropBit;
    else
        bits &= ~uint32_t{AutoDropBit};
}

id ActionGroup_c::createEnd() {
    // While customizing, createEnd is recorded to be replayed on copies, and the group answers
    // itself unfinished.
    if (isCustomizing()) {
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    // Members are chained through their own ownerActions links (see detachAction), so the list
    // reads its links from that member location.
    setIndexFromMemberLoc(ownerActionsLocation());
    zbits |= ZoneBitAllocations;
    return OrderedSet_c::createEnd();
}

// ---- Plans ----------------------------------------------------------------------------

namespace {

// A permuted index ignores `indexClass`; the group's shuffler orders it.
Object_s* makeGroupIndex(Collection_any* plan, id zone, Class* indexClass, bool permuted) {
    auto* group = static_cast<ActionGroup_c*>(plan);
    if (permuted) return static_cast<Object_s*>(group->_createPermutedIndex_(zone));
    return static_cast<Object_s*>(group->_createIndex__forIndexSubclass(zone, indexClass));
}

} // namespace

PlanParts ActionGroup_c::parts() {
    return {this,
            &activityRefs,
            &makeGroupIndex,
            Activity_c::classRecord(),
            GroupIndex_c::classRecord(),
            &keptWalk};
}

COHORT_PLAN_DEFS(ActionGroup_c)

Activity_c* ActionGroup_c::_activateUnderCohort_(Class* activityClass, Class* indexClass,
                                                 id cohort) {
    // The group is wrapped in a relative schedule whose only action sits at time 0, so it runs
    // once, at whatever time the cohort activates the wrapper.
    checkPlanClasses(parts(), activityClass, indexClass);
    // Once, at the cohort's time of activation: a relative schedule that
    // holds the group at time 0.
    auto* wrapper = cohort::createBegin<Schedule_c>(activityZone);
    wrapper->setRelativeTime(true);
    wrapper = static_cast<Schedule_c*>(wrapper->createEnd());
    wrapper->at_createAction(0, this);
    return wrapper->activateIn(cohort);
}

id ActionGroup_c::_createPermutedIndex_(id aZone) {
    // The draws first: a dropped shuffler is refused with nothing made.
    ShuffleDraws draws(shuffler.distribution("an action group"));
    auto* index = static_cast<GroupPermutedIndex_c*>(
        allocIn(componentZoneOf(aZone), GroupPermutedIndex_c::classRecord()));
    index->zbits |= ZoneBitAllocations;
    index->setSource(this);
    index->deal(draws);
    return index;
}

// ---- Actions ------------------------------------------------------------------------

COHORT_ACTION_CREATING_DEFS(ActionGroup_c)

ActionTo_0* ActionGroup_c::createAction(id plan) {
    // A nil plan, or one that does not answer _performPlan_, raises. The new action is made in the
    // group's zone and appended last.
    if (!plan || !plan->respondsTo(MSG("_performPlan_"))) RAISE(InvalidArgument, nullptr);
    return static_cast<ActionTo_0*>(addCreatedAction(
        newActionTo(getZone(), plan, MSG("_performPlan_"), 0, nullptr, nullptr, nullptr)));
}

id ActionGroup_c::addCreatedAction(CAction* action) {
    OrderedSet_c::addLast(action);
    return action;
}

void ActionGroup_c::describeForEach(id outputStream) {
    forEachMember([&](id action) {
        catC(outputStream, "action is:");
        action->perform_with(MSG("describe:"), outputStream);
    });
}

void ActionGroup_c::addFirst(id anObject) {
    List_any::addFirst(checkedFreeAction(this, anObject, "addFirst:"));
}
void ActionGroup_c::addLast(id anObject) {
    List_any::addLast(checkedFreeAction(this, anObject, "addLast:"));
}
id ActionGroup_c::add(id anObject) {
    addLast(anObject);
    return nullptr;
}

// Any activity of this group whose current index stands on `links` is moved off before the unlink
// and free. Without this its index would keep pointing at freed links.
void ActionGroup_c::detachAction(CAction* action) {
    MemberLinks* links = &action->ownerActions;
    forEachPlanActivity(activityRefs, [&](Activity_c* a) {
        if (auto* walk = dynamic_cast<GroupIndex_c*>(a->currentIndex))
            walk->memberLeaving(links);
        else if (auto* shuffled = dynamic_cast<GroupPermutedIndex_c*>(a->currentIndex))
            shuffled->memberLeaving(action);
    });
    unlink(links);
    freeLinks(links);
}

// Example: with [A, B, C], offset 0 and X, X is linked before A, firstLink moves to X, and A is
// detached and watched again as a free action. The group becomes [X, B, C] and A is answered.
id ActionGroup_c::atOffset_put(int offset, id anObject) {
    CAction* fresh = checkedFreeAction(this, anObject, "atOffset:put:");
    auto* old = static_cast<CAction*>(atOffset(offset));
    // The new action takes the old one's place: before it, then the old goes.
    MemberLinks* at = &old->ownerActions;
    linkBefore(newLinks(fresh), at);
    if (firstLink == at) firstLink = &fresh->ownerActions;
    detachAction(old);
    watchFreeAction(old);
    return old;
}

id ActionGroup_c::remove(id anObject) {
    auto* action = dynamic_cast<CAction*>(anObject);
    // Non-actions, actions with no links and actions of another collection answer nil without
    // raising.
    if (!action || !action->ownerActions.next || !contains(action)) return nullptr;
    detachAction(action);
    watchFreeAction(action);
    return action;
}

id ActionGroup_c::removeFirst() {
    // An empty group raises NoMembers here, and removeLast does the same.
    if (!firstLink) RAISE(NoMembers, nullptr);
    auto* action = static_cast<CAction*>(memberOf(firstLink));
    detachAction(action);
    watchFreeAction(action);
    return action;
}

id ActionGroup_c::removeLast() {
    if (!firstLink) RAISE(NoMembers, nullptr);
    // The chain is circular, so the first link's prev is the last member; with one member it is
    // the first member itself.
    auto* action = static_cast<CAction*>(memberOf(firstLink->prev));
    detachAction(action);
    watchFreeAction(action);
    return action;
}

// Each removed action becomes a watched free action rather than being released. deleteAll releases
// them instead.
void ActionGroup_c::removeAll() {
    while (firstLink)
        removeFirst();
}

void ActionGroup_c::deleteAll() {
    while (firstLink) {
        auto* action = static_cast<CAction*>(memberOf(firstLink));
        detachAction(action);
        // The action is detached before it is released, so no walk is left standing on its links.
        action->release();
    }
}

Class* ActionGroup_c::indexClass() {
    return GroupReadIndex_c::classRecord();
}

// ---- Drop -----------------------------------------------------------------------------

void ActionGroup_c::drop() {
    // The drop is refused while any activity still refers to the group.
    refuseDropWhileReferenced(activityRefs);
    OrderedSet_c::drop();
}

bool ActionGroup_c::keep(Activity_c* walk) {
    PlanParts p = parts();
    // A randomized group's walks run on a GroupPermutedIndex_c, so that is the index class
    // keepWalk checks the finished walk against.
    Class* indexClass =
        bits & OrderRandomizedBit ? GroupPermutedIndex_c::classRecord() : p.indexClass;
    return keepWalk(keptWalk, activityRefs, walk, p.activityClass, indexClass);
}

void ActionGroup_c::mapAllocations(MapAllocations* record) {
    // The kept walk and the shuffler are released before the members are mapped.
    releaseKeptWalk(keptWalk);
    shuffler.release();
    if (activityRefs) mapComponent(record, activityRefs);
    activityRefs = nullptr;
    forEachMember([&](id member) {
        auto* action = static_cast<CAction*>(member);
        // Owner and links are cleared so no member still points into the group when it is mapped.
        action->owner = nullptr;
        action->ownerActions.next = action->ownerActions.prev = nullptr;
        mapComponent(record, action);
    });
    // The group is emptied, so nothing walks members already handed to the record.
    firstLink = nullptr;
    count = 0;
}

void ConcurrentGroup_c::_setActionConcurrent_(id anAction) {
    auto* action = dynamic_cast<CAction*>(anAction);
    // Nil is accepted and clears the entry; only a non-nil object that is not an action raises.
    if (anAction && !action)
        RAISE(InvalidArgument, "> _setActionConcurrent_: takes an action, not %s\n",
              anAction->isa->name);
    actionConcurrent = action;
}

void ConcurrentGroup_c::drop() {
    // The drop is refused while a schedule entry stands for this group, and otherwise proceeds as
    // any group's drop.
    refuseDropOfEntryGroup(actionConcurrent, this);
    ActionGroup_c::drop();
}

} // namespace cohort
