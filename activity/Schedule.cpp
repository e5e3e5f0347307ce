/*
 * Implements Schedule_c, a map from 32-bit times to actions, and ConcurrentSchedule_c. Every
 * create message builds an action and hands it to insertAction. That stores a lone action as its
 * time's member, and when a second action arrives at the same time (or at once, with singleton
 * groups) replaces the member with an ActionConcurrent_c whose group holds the actions. Removal
 * goes through removeEntry, which warns indexes standing on the entry before unlinking it.
 * Inserting ahead of a waiting activity re-times it. Map messages that would change entries any
 * other way are refused, so entryChanges and the walk stamps stay true.
 */
#include "activity/Schedule.h"

#include "activity/ActionConcurrent.h"
#include "activity/ActionGroup.h"
#include "activity/FreeAction.h"
#include "activity/PlanIndexes.h"
#include "activity/ScheduleActivity.h"
#include "collections/CollectionsModule.h"
#include "collections/ListIndex.h"
#include "defobj/LiveObjects.h"
#include "defobj/OwnedParts.h"

namespace cohort {

COHORT_DEFINE_CLASS(Schedule_c) {
    c.classMethod<&Schedule_c::create_setRepeatInterval>("create:setRepeatInterval:");
    c.creating();
    c.method<&Schedule_c::setAutoDrop>("setAutoDrop:");
    c.method<&Schedule_c::setDefaultOrder>("setDefaultOrder:");
    c.method<&Schedule_c::createEnd>("createEnd");
    c.setting();
    c.method<&Schedule_c::setRepeatInterval>("setRepeatInterval:");
    c.method<&Schedule_c::setRelativeTime>("setRelativeTime:");
    c.method<&Schedule_c::setSingletonGroups>("setSingletonGroups:");
    c.method<&Schedule_c::setConcurrentGroupType>("setConcurrentGroupType:");
    c.using_();
    c.method<&Schedule_c::getRepeatInterval>("getRepeatInterval");
    c.method<&Schedule_c::getConcurrentGroupType>("getConcurrentGroupType");
    c.method<&Schedule_c::getRelativeTime>("getRelativeTime");
    c.method<&Schedule_c::getSingletonGroups>("getSingletonGroups");
    c.method<&Schedule_c::getAutoDrop>("getAutoDrop");
    c.method<&Schedule_c::getDefaultOrder>("getDefaultOrder");
    c.method<&Schedule_c::setKeepEmptyFlag>("setKeepEmptyFlag:");
    COHORT_ACTION_CREATING_REGS(Schedule_c)
    c.method<&Schedule_c::at_createActionCall>("at:createActionCall:");
    c.method<&Schedule_c::at_createActionCall_>("at:createActionCall::");
    c.method<&Schedule_c::at_createActionCall__>("at:createActionCall:::");
    c.method<&Schedule_c::at_createActionCall___>("at:createActionCall::::");
    c.method<&Schedule_c::at_createActionTo_message>("at:createActionTo:message:");
    c.method<&Schedule_c::at_createActionTo_message_>("at:createActionTo:message::");
    c.method<&Schedule_c::at_createActionTo_message__>("at:createActionTo:message:::");
    c.method<&Schedule_c::at_createActionTo_message___>("at:createActionTo:message::::");
    c.method<&Schedule_c::at_createActionForEach_message>("at:createActionForEach:message:");
    c.method<&Schedule_c::at_createActionForEach_message_>("at:createActionForEach:message::");
    c.method<&Schedule_c::at_createActionForEach_message__>("at:createActionForEach:message:::");
    c.method<&Schedule_c::at_createActionForEach_message___>("at:createActionForEach:message::::");
    c.method<&Schedule_c::at_createAction>("at:createAction:");
    c.method<&Schedule_c::insertGroup>("insertGroup:");
    c.method<&Schedule_c::activate>("activate");
    c.method<&Schedule_c::activateIn>("activateIn:").nilOk(); // nil: a top-level activity
    c.method<&Schedule_c::_activateIn_>("_activateIn_:::");
    c.method<&Schedule_c::_createActivity_>("_createActivity_:::");
    c.method<&Schedule_c::_activateUnderCohort_>("_activateUnderCohort_:::");
    c.method<&Schedule_c::_performPlan_>("_performPlan_");
    c.method<&Schedule_c::describeForEach>("describeForEach:");
    c.method<&Schedule_c::describeForEachID>("describeForEachID:");
    c.method<&Schedule_c::at_insert>("at:insert:");
    // Direct writes into an entry are bound to refusing methods, so every change passes through
    // insertAction or removeEntry and bumps entryChanges.
    c.method<&Schedule_c::refuseEntryChange>("at:replace:");
    c.method<&Schedule_c::refuseEntryChange>("at:memberSlot:");
    c.method<&Schedule_c::refuseSlots>("at:keySlot:memberSlot:");
    c.method<&Schedule_c::removeKey>("removeKey:");
    c.ivar<&Schedule_c::activityRefs>("activityRefs");
    c.ivar<&Schedule_c::concurrentGroupType>("concurrentGroupType");
    c.ivar<&Schedule_c::repeatInterval>("repeatInterval");
    c.ivar<&Schedule_c::keepEmptyFlag>("keepEmptyFlag");
}

COHORT_DEFINE_CLASS(ConcurrentSchedule_c) {
    c.using_();
    c.method<&ConcurrentSchedule_c::_setActionConcurrent_>("_setActionConcurrent_:");
    c.method<&ConcurrentSchedule_c::_getEmptyActionConcurrent_>("_getEmptyActionConcurrent_");
    c.method<&ConcurrentSchedule_c::addLast>("addLast:");
}

namespace {

// A key is the time itself stored as a pointer value, with no allocation. timeOf truncates to 32
// bits and keyOf widens back, so time 5 round-trips as key 5. The unsigned compare function set in
// createEnd orders entries by time.
uint32_t timeOf(id key) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
}
id keyOf(uint32_t t) {
    return reinterpret_cast<id>(static_cast<uintptr_t>(t));
}
// Relies on a MapEntry starting with its MemberLinks, so the address of an entry's links is the
// entry's address.
MapEntry* entryOfLinks(MemberLinks* links) {
    return reinterpret_cast<MapEntry*>(links);
}

} // namespace

// ---- Creating ---------------------------------------------------------------------

id Schedule_c::create_setRepeatInterval(Class* type, id aZone, unsigned interval) {
    // The interval is set between createBegin and createEnd, while creating() is still true. That
    // lets it pass the relative-time check, and createEnd then forces relative time on.
    auto* s = static_cast<Schedule_c*>(CreateDrop_s::createBegin(type, aZone));
    s->setRepeatInterval(interval);
    return s->createEnd();
}

// True while customizing or while the class is in its creating phase. The setters use it to allow
// combinations before creation ends that they refuse afterwards.
bool Schedule_c::creating() const {
    return isCustomizing() || isa->info & ClassIsCreatingPhase;
}

void Schedule_c::setAutoDrop(bool flag) {
    if (flag)
        bits |= AutoDropBit;
    else
        bits &= ~uint32_t{AutoDropBit};
}

void Schedule_c::setRepeatInterval(unsigned interval) {
    // Zero is refused because repeatInterval is tested as a flag throughout: zero means not
    // repeating. After creation, only a schedule already on relative time may take a new interval.
    // One created with 10 may be set to 20, but an absolute-time schedule may not gain an
    // interval.
    if (interval == 0) RAISE(InvalidArgument, "> repeat interval must be greater than zero\n");
    if (!creating() && !(bits & RelativeTimeBit))
        RAISE(InvalidCombination,
              "> cannot specify a repeat interval after schedule created without it\n");
    repeatInterval = interval;
}

void Schedule_c::setRelativeTime(bool flag) {
    // A repeating schedule measures every period from its start: absolute
    // times after creation would give a period's first entry one clock and
    // the rest another.
    if (!flag && repeatInterval && !creating())
        RAISE(InvalidCombination, "> cannot specify both a repeat interval and absolute time\n");
    if (flag)
        bits |= RelativeTimeBit;
    else
        bits &= ~uint32_t{RelativeTimeBit};
    // Records that the caller chose explicitly. createEnd can then tell an explicit absolute time,
    // which conflicts with a repeat interval, from the default, which it simply overrides.
    bits |= RelativeTimeGivenBit;
}

void Schedule_c::setSingletonGroups(bool flag) {
    if (flag)
        bits |= SingletonGroupsBit;
    else
        bits &= ~uint32_t{SingletonGroupsBit};
}

id Schedule_c::createEnd() {
    // A repeating schedule always ends up with relative time on. Only an explicit setRelativeTime:
    // with false raises.
    if (repeatInterval) {
        if ((bits & RelativeTimeGivenBit) && !(bits & RelativeTimeBit))
            RAISE(InvalidCombination,
                  "> cannot specify both a repeat interval and absolute time\n");
        bits |= RelativeTimeBit;
    }
    // Set before the customizing branch, so a customized template and every schedule created from
    // it compare keys as unsigned integers.
    setCompareFunction(&compareUnsignedIntegers);
    // While customizing, this object becomes a template whose createEnd is replayed on a copy. It
    // returns before the map's own creation finishes.
    if (isCustomizing()) {
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    // With no type given, concurrent entries use ConcurrentGroup.
    if (!concurrentGroupType) concurrentGroupType = ConcurrentGroup;
    return Map_c::createEnd();
}

id Schedule_c::setKeepEmptyFlag(bool flag) {
    keepEmptyFlag = flag;
    return this;
}

// ---- Inserting ----------------------------------------------------------------------

void appendToGroup(id group, CAction* action) {
    // A class test, not a dynamic_cast: a failed one compares type names.
    if (group->isKindOf(ActionGroup_c::classRecord()))
        static_cast<ActionGroup_c*>(group)->List_any::addLast(action);
    else
        group->perform_with(MSG("addLast:"), action);
}

namespace {

// What a group type made that is no group is nobody's: dropped, unless it
// is not new (a type may answer an object it had) or its owner keeps it.
void dropMadeForNothing(id made, uint64_t madeBefore) {
    // Nothing happens to a made object that existed before the zone counter snapshot or that its
    // owner keeps. An object with a drop refusal is left alone rather than dropped.
    if (!made || !madeSince(made, madeBefore) || isKeptPart(made)) return;
    auto* object = dynamic_cast<Object_s*>(made);
    if (object && !object->dropRefusal()) object->drop();
}

} // namespace

ActionConcurrent_c* Schedule_c::createConcurrentEntry() {
    // A spare concurrent entry is used once, and only when it was made with the current group
    // type. Its group takes the schedule's present AutoDrop bit, since that bit may have changed
    // since the spare was kept. A spare of another type is released, and a fresh entry is made
    // below.
    if (ActionConcurrent_c* c = spareConcurrent) {
        spareConcurrent = nullptr;
        if (spareType == concurrentGroupType) {
            auto* group = static_cast<Collection_any*>(c->concurrentGroup);
            group->bits = (group->bits & ~uint32_t{AutoDropBit}) | (bits & AutoDropBit);
            c->owner = this;
            return c;
        }
        c->release();
    }
    id zone = componentZoneOf(getZone());
    // The snapshot lets dropMadeForNothing tell a newly made object from one the type handed back.
    uint64_t madeBefore = zoneObjectsMade();
    id made = createWith(concurrentGroupType, zone);
    // Any type may have been named; only plans that answer the group
    // protocol can stand for a time.
    auto* group = dynamic_cast<Collection_any*>(made);
    // The type must make a collection that answers both _setActionConcurrent_: and _performPlan_.
    // Anything else cannot stand for a time's actions.
    if (!group || !made->respondsTo(MSG("_setActionConcurrent_:")) ||
        !made->respondsTo(MSG("_performPlan_"))) {
        // The class name is read before dropping, because the object may be gone afterwards.
        const char* madeName = made ? made->isa->name : "nil";
        dropMadeForNothing(made, madeBefore);
        RAISE(InvalidArgument, "> concurrent group type makes %s, not a concurrent group\n",
              madeName);
    }
    // The group mirrors the schedule's AutoDrop bit and keeps the group's other bits.
    group->bits = (group->bits & ~uint32_t{AutoDropBit}) | (bits & AutoDropBit);
    auto* c = static_cast<ActionConcurrent_c*>(
        getZone()->allocIVarsComponent(ActionConcurrent_c::classRecord()));
    c->zbits |= ZoneBitAllocations;
    c->owner = this;
    c->concurrentGroup = group;
    // The group learns its entry action. ConcurrentSchedule_c answers that action from
    // _getEmptyActionConcurrent_ once emptied, which is how remove detects an empty group.
    made->perform_with(MSG("_setActionConcurrent_:"), c);
    return c;
}

void Schedule_c::insertAction(uint32_t t, CAction* a) {
    // A repeating schedule takes only times inside one period. An interval of 10 accepts 0 through
    // 9 and raises for 10.
    if (repeatInterval && t >= repeatInterval)
        RAISE(InvalidArgument,
              "> cannot insert action at time greater than or equal to repeat interval\n");
    a->owner = this;
    a->scheduleKey = t;
    // Bumped before the tree is touched, so the stamp changes even when only an entry's member is
    // swapped.
    ++entryChanges;
    bool inserted;
    // A single search finds the entry at t or makes it, reporting which through inserted.
    MapEntry* entry = findOrInsert(keyOf(t), inserted);
    if (inserted) {
        entry->member = a;
        // A new entry may now lie before the one a waiting activity was headed for, so activities
        // are re-timed before the member might become a group.
        retimeActivities(entry, t);
        // With singleton groups, even the first action at a time goes into a group. The entry's
        // member is then always an ActionConcurrent_c.
        if (bits & SingletonGroupsBit) {
            ActionConcurrent_c* c = createConcurrentEntry();
            c->scheduleKey = t;
            entry->member = c;
            a->owner = c->concurrentGroup;
            appendToGroup(c->concurrentGroup, a);
        }
        return;
    }
    // Merge actions arrive here every time step: a class test, not a
    // dynamic_cast (a failed one compares type names).
    if (entry->member->isKindOf(ActionConcurrent_c::classRecord())) {
        auto* c = static_cast<ActionConcurrent_c*>(entry->member);
        a->owner = c->concurrentGroup;
        appendToGroup(c->concurrentGroup, a);
        return;
    }
    // Second action at a time. The lone action moves into a new group first so insertion order
    // holds: A then B at time 5 leaves entry 5 with a group of A and B.
    auto* e = static_cast<CAction*>(entry->member);
    ActionConcurrent_c* c = createConcurrentEntry();
    c->scheduleKey = t;
    entry->member = c;
    e->owner = c->concurrentGroup;
    appendToGroup(c->concurrentGroup, e);
    a->owner = c->concurrentGroup;
    appendToGroup(c->concurrentGroup, a);
}

// Answers the concurrent group at t, making one when the entry is missing or holds a lone action.
// entryChanges is bumped even when an existing group is answered.
id Schedule_c::insertGroup(unsigned t) {
    ++entryChanges;
    if (MapEntry* found = findEntry(keyOf(t)))
        if (auto* c = dynamic_cast<ActionConcurrent_c*>(found->member)) return c->concurrentGroup;
    // Made before the entry: a group type that makes no group (an error
    // from text goes on) leaves no entry without a member behind.
    ActionConcurrent_c* c = createConcurrentEntry();
    c->scheduleKey = t;
    bool inserted;
    MapEntry* entry = findOrInsert(keyOf(t), inserted);
    // An entry already existed, so it held a lone action. That action moves into the new group
    // before the group becomes the member.
    if (!inserted) {
        auto* e = static_cast<CAction*>(entry->member);
        e->owner = c->concurrentGroup;
        appendToGroup(c->concurrentGroup, e);
    }
    entry->member = c;
    return c->concurrentGroup;
}

COHORT_ACTION_CREATING_DEFS(Schedule_c)

id Schedule_c::insertedAt(uint32_t t, CAction* action) {
    insertAction(t, action);
    return action;
}

ActionTo_0* Schedule_c::createAction(id plan) {
    // createAction schedules the plan at time 0.
    return at_createAction(0, plan);
}

ActionCall_0* Schedule_c::at_createActionCall(unsigned t, ActionFunction f) {
    // Each create message builds the action in the schedule's zone and inserts it. inserted
    // answers the action cast back to the concrete class it was made of.
    return inserted<ActionCall_0>(t, newActionCall(getZone(), f, 0, nullptr, nullptr, nullptr));
}

ActionCall_1* Schedule_c::at_createActionCall_(unsigned t, ActionFunction f, id a1) {
    return inserted<ActionCall_1>(t, newActionCall(getZone(), f, 1, a1, nullptr, nullptr));
}

ActionCall_2* Schedule_c::at_createActionCall__(unsigned t, ActionFunction f, id a1, id a2) {
    return inserted<ActionCall_2>(t, newActionCall(getZone(), f, 2, a1, a2, nullptr));
}

ActionCall_3* Schedule_c::at_createActionCall___(unsigned t, ActionFunction f, id a1, id a2,
                                                 id a3) {
    return inserted<ActionCall_3>(t, newActionCall(getZone(), f, 3, a1, a2, a3));
}

ActionTo_0* Schedule_c::at_createActionTo_message(unsigned t, id target, Sel m) {
    return inserted<ActionTo_0>(
        t, chosenByTextIfSo(newActionTo(getZone(), target, m, 0, nullptr, nullptr, nullptr)));
}

ActionTo_1* Schedule_c::at_createActionTo_message_(unsigned t, id target, Sel m, id a1) {
    return inserted<ActionTo_1>(
        t, chosenByTextIfSo(newActionTo(getZone(), target, m, 1, a1, nullptr, nullptr)));
}

ActionTo_2* Schedule_c::at_createActionTo_message__(unsigned t, id target, Sel m, id a1, id a2) {
    return inserted<ActionTo_2>(
        t, chosenByTextIfSo(newActionTo(getZone(), target, m, 2, a1, a2, nullptr)));
}

ActionTo_3* Schedule_c::at_createActionTo_message___(unsigned t, id target, Sel m, id a1, id a2,
                                                     id a3) {
    return inserted<ActionTo_3>(t,
                                chosenByTextIfSo(newActionTo(getZone(), target, m, 3, a1, a2, a3)));
}

ActionForEach_0* Schedule_c::at_createActionForEach_message(unsigned t, id target, Sel m) {
    return inserted<ActionForEach_0>(
        t, chosenByTextIfSo(newActionForEach(getZone(), target, m, 0, nullptr, nullptr, nullptr)));
}

ActionForEach_1* Schedule_c::at_createActionForEach_message_(unsigned t, id target, Sel m, id a1) {
    return inserted<ActionForEach_1>(
        t, chosenByTextIfSo(newActionForEach(getZone(), target, m, 1, a1, nullptr, nullptr)));
}

ActionForEach_2* Schedule_c::at_createActionForEach_message__(unsigned t, id target, Sel m, id a1,
                                                              id a2) {
    return inserted<ActionForEach_2>(
        t, chosenByTextIfSo(newActionForEach(getZone(), target, m, 2, a1, a2, nullptr)));
}

ActionForEach_3* Schedule_c::at_createActionForEach_message___(unsigned t, id target, Sel m, id a1,
                                                               id a2, id a3) {
    return inserted<ActionForEach_3>(
        t, chosenByTextIfSo(newActionForEach(getZone(), target, m, 3, a1, a2, a3)));
}

ActionTo_0* Schedule_c::at_createAction(unsigned t, id plan) {
    // Only plans answering _performPlan_ can be scheduled. nil raises InvalidArgument.
    if (!plan || !plan->respondsTo(MSG("_performPlan_"))) RAISE(InvalidArgument, nullptr);
    // The toolkit's own message: not one text chose.
    return inserted<ActionTo_0>(
        t, newActionTo(getZone(), plan, MSG("_performPlan_"), 0, nullptr, nullptr, nullptr));
}

// ---- Removing -------------------------------------------------------------------------

void Schedule_c::removeEntry(MapEntry* entry) {
    ++entryChanges;
    // Indexes are told first, while the entry's links still lead to its neighbours, so an index
    // standing on it can step back before it is unlinked and freed.
    forEachPlanActivity(activityRefs, [&](Activity_c* a) {
        if (auto* index = dynamic_cast<ScheduleIndex_c*>(a->currentIndex))
            index->entryLeaving(entry);
    });
    entries()->unlink(&entry->links);
    releaseEntry(entry);
}

id Schedule_c::remove(id anObject) {
    auto* a = dynamic_cast<CAction*>(anObject);
    if (!a) RAISE(InvalidArgument, "> object to be removed from schedule is not an action\n");
    // An action owned by the schedule itself is a lone entry. It is removed only if the entry at
    // its key still holds it; otherwise nil is answered and nothing changes.
    if (a->owner == this) {
        MapEntry* entry = findEntry(keyOf(a->scheduleKey));
        if (!entry || entry->member != a) return nullptr;
        removeEntry(entry);
        a->owner = nullptr;
        watchFreeAction(a);
        return a;
    }
    id group = a->owner;
    // Only an owner answering _getEmptyActionConcurrent_ counts as a concurrent group. The entry
    // at the action's time must then hold an ActionConcurrent_c for that very group, or the action
    // belongs elsewhere.
    id empty = group && group->respondsTo(MSG("_getEmptyActionConcurrent_")) ? group : nullptr;
    // Only this schedule's own groups: another schedule's entry is not ours
    // to take apart.
    MapEntry* entry = empty ? findEntry(keyOf(a->scheduleKey)) : nullptr;
    auto* c = entry ? dynamic_cast<ActionConcurrent_c*>(entry->member) : nullptr;
    if (!c || c->concurrentGroup != group)
        RAISE(InvalidArgument,
              "> action to be removed from schedule does not belong to schedule\n");
    id removed = group->perform_with(MSG("remove:"), a);
    a->owner = nullptr;
    watchFreeAction(a);
    // The group answers its entry action only once empty. ActivationOrder_c always answers nil, so
    // its entries are never removed here.
    if (group->perform(MSG("_getEmptyActionConcurrent_")) == c) {
        // A group that an activity still walks stays, empty, until it is done.
        auto* g = dynamic_cast<ActionGroup_c*>(group);
        // A group counts as walked when it is an ActionGroup_c with any activity recorded on it.
        bool walked = g && g->activityRefs && static_cast<Collection_any*>(g->activityRefs)->count;
        if (!walked) {
            removeEntry(entry);
            c->release();
        }
    }
    // Answers whatever the group's remove: answered.
    return removed;
}

// ---- Entries from outside ---------------------------------------------------------

bool Schedule_c::at_insert(id key, id anObject) {
    // The key is read as a time. The answer is true when no entry existed at that time before the
    // insert.
    CAction* action = checkedFreeAction(this, anObject, "at:insert:");
    bool fresh = !findEntry(key);
    insertAction(timeOf(key), action);
    return fresh;
}

id Schedule_c::refuseEntryChange(id, id) {
    RAISE(InvalidOperation,
          "> a schedule's entries change only through its create messages and remove:\n");
    return nullptr;
}

// Always raises, through the shared refusal.
bool Schedule_c::refuseSlots(id key, id**, id**) {
    refuseEntryChange(key, nullptr);
    return false;
}

id Schedule_c::begin(id aZone) {
    // Walks of a schedule get a ScheduleReadIndex_c, so changes through an index are refused as
    // well.
    return _createIndex__forIndexSubclass(aZone, ScheduleReadIndex_c::classRecord());
}

id Schedule_c::removeKey(id key) {
    // Answers nil for a time with no entry. Otherwise it answers the member, a lone action or a
    // concurrent entry action, detached with its owner cleared.
    MapEntry* entry = findEntry(key);
    if (!entry) return nullptr;
    id member = entry->member;
    removeEntry(entry);
    static_cast<CAction*>(member)->owner = nullptr;
    watchFreeAction(static_cast<CAction*>(member));
    return member;
}

void Schedule_c::removeAll() {
    refuseEntryChange(nullptr, nullptr);
}

void Schedule_c::releaseMember(CAction* member) {
    // A concurrent entry's group is a List_any: each of its actions is released and the list reset
    // to empty before the entry action itself is released.
    if (auto* c = dynamic_cast<ActionConcurrent_c*>(member)) {
        // The group's actions are the schedule's.
        if (auto* g = dynamic_cast<List_any*>(c->concurrentGroup)) {
            g->forEachMember([](id a) { static_cast<CAction*>(a)->release(); });
            g->firstLink = nullptr;
            g->count = 0;
        }
    }
    member->release();
}

void Schedule_c::recycleMember(CAction* member) {
    auto* c = dynamic_cast<ActionConcurrent_c*>(member);
    auto* order = c ? dynamic_cast<ActivationOrder_c*>(c->concurrentGroup) : nullptr;
    auto* walks = order ? static_cast<Collection_any*>(order->activityRefs) : nullptr;
    // Only an empty ActivationOrder_c group that no activity walks is kept, and only when no spare
    // is held already. Everything else is released.
    if (!order || spareConcurrent || order->count || (walks && walks->count)) {
        releaseMember(member);
        return;
    }
    c->owner = nullptr;
    spareConcurrent = c;
    // The type is remembered so createConcurrentEntry reuses the spare only while the type is
    // unchanged.
    spareType = concurrentGroupType;
}

void Schedule_c::deleteAll() {
    // Checks the same refusal as drop before any entry is freed.
    refuseDrop(dropRefusal());
    // The head is re-read each pass, because removeEntry unlinks the entry that was first.
    for (List_any* l = entries(); l->firstLink;) {
        MapEntry* entry = entryOfLinks(l->firstLink);
        auto* member = static_cast<CAction*>(entry->member);
        removeEntry(entry);
        releaseMember(member);
    }
}

// ---- Re-timing waiting activities ---------------------------------------------------

void Schedule_c::retimeActivities(MapEntry* entry, uint32_t t) {
    // With no running activity or no activities on this schedule, nothing waits to be re-timed.
    if (!currentActivity || !activityRefs) return;
    // Without a schedule above the running action there is no time to
    // compare with: nothing waits on this schedule's clock then.
    auto* clock = static_cast<ScheduleActivity_c*>(currentActivity->getScheduleActivity());
    // Only times after the current one matter. With the clock at 7, inserting at 5 or 7 re-times
    // nothing.
    if (!clock || clock->getCurrentTime() >= t) return;
    List_any* l = entries();
    // The list is circular: an entry is last when its next link wraps to the first.
    bool first = l->firstLink == &entry->links;
    bool last = entry->links.next == l->firstLink;
    // A waiting activity whose index stands on the following entry's member moves onto the new
    // entry. Its merge action moves from time k to t, so an activity waiting for 20 now wakes at
    // 15 when 15 is inserted.
    if (!last) {
        // Activities waiting for the next entry wait for the new one instead.
        MapEntry* after = entryOfLinks(entry->links.next);
        uint32_t k = timeOf(after->key);
        forEachPlanActivity(activityRefs, [&](Activity_c* b) {
            auto* index = dynamic_cast<ScheduleIndex_c*>(b->currentIndex);
            if (!index || index->get() != after->member) return;
            index->moveOnto(entry, t);
            if (auto* waiting = dynamic_cast<ScheduleActivity_c*>(b))
                moveMergeAction(waiting, k, t);
        });
    } else if (first) {
        // The schedule was empty: kept activities come back to life.
        forEachPlanActivity(activityRefs, [&](Activity_c* b) {
            auto* index = dynamic_cast<ScheduleIndex_c*>(b->currentIndex);
            if (!index) return;
            index->revive(t);
            if (auto* waiting = dynamic_cast<ScheduleActivity_c*>(b)) mergeAtTime(waiting, t);
        });
    }
}

// Positional writes are refused like keyed ones.
id Schedule_c::atOffset_put(int, id anObject) {
    return refuseEntryChange(nullptr, anObject);
}

id Schedule_c::copy(id) {
    RAISE(InvalidOperation, "> a schedule owns its actions and cannot be copied\n");
    return nullptr;
}

// ---- Activities -----------------------------------------------------------------------

namespace {

// Adapts the index factory to the signature PlanParts expects. The trailing flag is ignored.
Object_s* makeScheduleIndex(Collection_any* plan, id zone, Class* indexClass, bool) {
    return static_cast<Object_s*>(
        static_cast<Schedule_c*>(plan)->_createIndex__forIndexSubclass(zone, indexClass));
}

} // namespace

// Bundles what the shared plan code needs: the activity list, the index factory, and the activity
// and index classes.
PlanParts Schedule_c::parts() {
    return {this, &activityRefs, &makeScheduleIndex, ScheduleActivity_c::classRecord(),
            ScheduleIndex_c::classRecord()};
}

COHORT_PLAN_DEFS(Schedule_c)

Activity_c* Schedule_c::_activateUnderCohort_(Class* activityClass, Class* indexClass, id cohort) {
    // The classes are checked first. The cohort must then be an activity that says it is a cohort
    // activity.
    checkPlanClasses(parts(), activityClass, indexClass);
    auto* c = dynamic_cast<Activity_c*>(cohort);
    if (!c || !c->isCohortActivity())
        RAISE(InvalidArgument, "> argument is neither nil nor a valid cohort context\n");
    return activateUnderCohort(this, activityClass, indexClass, c);
}

// ---- Descriptions and drop ------------------------------------------------------------

namespace {

// "at time: %lu action is:" and the member's description, for each entry.
void describeEntries(Schedule_c* s, id outputStream, Sel describeMessage) {
    // The entries list's members are the entries' links. The 48-byte buffer holds the fixed text
    // plus the at most 10 digits of a 32-bit time.
    s->entries()->forEachMember([&](id e) {
        MapEntry* entry = entryOfLinks(reinterpret_cast<MemberLinks*>(e));
        char text[48];
        std::snprintf(text, sizeof text,
                      "at time: %lu action is:", static_cast<unsigned long>(timeOf(entry->key)));
        catC(outputStream, text);
        entry->member->perform_with(describeMessage, outputStream);
    });
}

} // namespace

void Schedule_c::describeForEach(id outputStream) {
    describeEntries(this, outputStream, MSG("describe:"));
}

void Schedule_c::describeForEachID(id outputStream) {
    describeEntries(this, outputStream, MSG("describeID:"));
}

const char* Schedule_c::dropRefusal() const {
    // The plan-level refusal comes first, then each entry's member in time order. The loop counts
    // entries rather than waiting for the circular list to wrap.
    if (const char* why = planDropRefusal(activityRefs)) return why;
    const List_any* l = entries();
    if (!l) return nullptr;
    MemberLinks* links = l->firstLink;
    for (uint32_t n = l->count; n; --n, links = links->next)
        if (const char* why = static_cast<CAction*>(entryOfLinks(links)->member)->dropRefusal())
            return why;
    return nullptr;
}

void Schedule_c::drop() {
    refuseDrop(dropRefusal());
    Map_c::drop();
}

void Schedule_c::mapAllocations(MapAllocations* record) {
    // The walk-order block is mapped and forgotten, and the activity list is mapped and cleared,
    // so none is visited twice. The spare and every member are released before Map_c maps the
    // entries themselves.
    if (walkOrder.block()) {
        record->zone = getZone();
        mapBlock(record, walkOrder.block(), walkOrder.blockSize());
        walkOrder.forget();
    }
    if (activityRefs) mapComponent(record, activityRefs);
    activityRefs = nullptr;
    if (ActionConcurrent_c* c = spareConcurrent) {
        spareConcurrent = nullptr;
        c->release();
    }
    if (List_any* l = entries()) {
        l->forEachMember([&](id e) {
            releaseMember(static_cast<CAction*>(reinterpret_cast<MapEntry*>(e)->member));
        });
    }
    Map_c::mapAllocations(record);
}

// ---- Concurrent schedules -----------------------------------------------------------

void ConcurrentSchedule_c::_setActionConcurrent_(id anAction) {
    auto* action = dynamic_cast<CAction*>(anAction);
    // nil is accepted and clears the entry action. Any other non-action raises.
    if (anAction && !action)
        RAISE(InvalidArgument, "> _setActionConcurrent_: takes an action, not %s\n",
              anAction->isa->name);
    actionConcurrent = action;
}

void ConcurrentSchedule_c::drop() {
    // The group's own refusal is checked first: a group still standing for a schedule entry must
    // not be dropped.
    refuseDropOfEntryGroup(actionConcurrent, this);
    Schedule_c::drop();
}

void ConcurrentSchedule_c::addLast(id) {
    // Always raises. appendToGroup sends addLast: to any group that is not an ActionGroup_c, so a
    // plain ConcurrentSchedule_c cannot be filled automatically, while ActivationOrder_c overrides
    // addLast.
    RAISE(SourceMessage,
          "> A concurrent schedule requires either that a subclass override the method\n"
          "> that adds a new action, or that all actions be added to the group by\n"
          "> explicit operations rather than by automatic addition at a key value.\n");
}

} // namespace cohort
