#include "activity/ScheduleActivity.h"

#include <cstdio>

#include "activity/ActionConcurrent.h"
#include "activity/ActionMerge.h"
#include "activity/CompoundAction.h"
#include "activity/KeptWalk.h"
#include "activity/Schedule.h"
#include "collections/CollectionsModule.h"
#include "collections/ListIndex.h"

namespace cohort {

COHORT_DEFINE_CLASS(ScheduleActivity_c) {
    c.method<&ScheduleActivity_c::getCurrentTime>("getCurrentTime");
    c.method<&ScheduleActivity_c::stepUntil>("stepUntil:");
    c.ivar<&ScheduleActivity_c::activationNumber>("activationNumber");
}

COHORT_DEFINE_CLASS(ScheduleIndex_c) {
    c.method<&ScheduleIndex_c::getCurrentTime>("getCurrentTime");
    c.method<&ScheduleIndex_c::setCurrentTime>("setCurrentTime:");
    c.method<&ScheduleIndex_c::getHoldType>("getHoldType");
    c.method<&ScheduleIndex_c::replace>("replace:");
    c.method<&ScheduleIndex_c::replace>("put:");
    c.ivar<&ScheduleIndex_c::currentTime>("currentTime");
    c.ivar<&ScheduleIndex_c::startTime>("startTime");
}

COHORT_DEFINE_CLASS(ActionChanged_c) {}

// ---- Schedule activities ------------------------------------------------------------

unsigned ScheduleActivity_c::getCurrentTime() {
    auto* index = dynamic_cast<ScheduleIndex_c*>(currentIndex);
    return index ? index->currentTime : 0;
}

Symbol_c* ScheduleActivity_c::stepUntil(unsigned time) {
    Symbol_c* last = nullptr;
    while (getCurrentTime() < time) {
        last = next();
        if (last == Completed) break;
    }
    return last ? last : status;
}

void ScheduleActivity_c::mapAllocations(MapAllocations* record) {
    releaseMergeActions(this);
    Activity_c::mapAllocations(record);
}

// ---- Schedule indexes -----------------------------------------------------------------

Schedule_c* ScheduleIndex_c::schedule() const {
    return static_cast<Schedule_c*>(collection);
}
uint32_t ScheduleIndex_c::timeAt(const Schedule_c* s, uint32_t key) const {
    return s->bits & RelativeTimeBit ? key + startTime : key;
}
ListIndex_any* ScheduleIndex_c::entryWalk() const {
    return static_cast<ListIndex_any*>(listIndex);
}

void ScheduleIndex_c::setActivity(Activity_c* a) {
    activity = dynamic_cast<ScheduleActivity_c*>(a);
    a->scheduleWalk = activity ? this : nullptr;
}

id ScheduleIndex_c::get() {
    if (currentAction_ == Removed || currentAction_ == Completed) return nullptr;
    return currentAction_;
}

bool ScheduleIndex_c::passedRemoved() {
    return currentAction_ == Removed;
}

unsigned ScheduleIndex_c::getCurrentTime() {
    id key = getKey();
    if (entryWalk()->getLoc() == Start || !key) return startTime;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)) + startTime;
}

namespace {

uint32_t keyTime(id key) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
}

// Drops a pending entry-changed action that will not be performed.
void forgetChange(ScheduleIndex_c* index) {
    // On every removal: a class test, not a dynamic_cast (a failed one
    // compares type names).
    id current = index->currentAction_;
    if (current && current->isKindOf(ActionChanged_c::classRecord())) {
        index->currentAction_ = nullptr;
        static_cast<ActionChanged_c*>(current)->release();
    }
}

} // namespace

CAction* ScheduleIndex_c::nextAction(Symbol_c** status) {
    Schedule_c* s = schedule();
    // 1. The entry the index stands on may have changed since it was handed
    // out (not while no entry has changed at all).
    if (currentAction_ && currentAction_ != Removed && entryWalk()->position > 0 &&
        (!(handedAt == s->entryStamp()) || s->getAutoDrop())) {
        id member = MapIndex_c::get();
        if (member != currentAction_) {
            if (auto* group = dynamic_cast<ActionConcurrent_c*>(member)) {
                auto* changed = static_cast<ActionChanged_c*>(
                    activity->getZone()->allocIVarsComponent(ActionChanged_c::classRecord()));
                changed->actionAtIndex = group;
                currentAction_ = changed;
                zbits |= ZoneBitAllocations;
                return changed;
            }
        } else if (s->getAutoDrop()) {
            auto* entry = reinterpret_cast<MapEntry*>(entryWalk()->get());
            auto* done = static_cast<CAction*>(entry->member);
            s->removeEntry(entry);
            s->recycleMember(done);
        }
    }
    // 2.-4. The next entry, past the end into the next period when repeating.
    id key = nullptr;
    id member = nextEntry(&key);
    if (member) {
        currentTime = timeAt(s, keyTime(key));
    } else if (uint32_t period = s->repeatInterval) {
        startTime += period;
        if (startTime < currentTime)
            RAISE(SourceMessage, "> schedule did not complete soon enough for its scheduled "
                                 "repeat\n");
        setLoc(Start);
        member = nextEntry(&key);
        if (member) currentTime = keyTime(key) + startTime;
    }
    currentAction_ = member;
    handedAt = s->entryStamp();
    // 5. Inside a model container: one time per turn, then wait for its clock.
    Activity_c* cohort = activity ? activity->cohortActivity : nullptr;
    if (cohort && (member || cohort->status == Initialized)) {
        mergeAtTime(activity, currentTime);
        if (member)
            *status = Holding;
        else
            setLoc(Start);
        return nullptr;
    }
    if (!member) *status = Completed;
    return static_cast<CAction*>(member);
}

const ScheduleOrder::Step* ScheduleIndex_c::exactNext(Schedule_c* s, WalkStamp now) {
    ListIndex_any* walk = entryWalk();
    int32_t position = walk->position;
    if (position < 0 || position >= ListIndex_any::Unrecorded - 1) return nullptr;
    auto next = static_cast<uint32_t>(position);
    if (next == 0 && walk->link == locLink(Start)) s->walkOrder.fill(s->root, now, s->getZone());
    const ScheduleOrder::Step* step = s->walkOrder.exactStep(next, now);
    // (Checked against where the index stands: it may have been moved since.)
    if (!step || walk->link != (next ? s->walkOrder.linksAt(next - 1) : locLink(Start)))
        return nullptr;
    walk->link = step->links;
    walk->position = position + 1;
    walk->unlinksSeen = now.unlinks;
    return step;
}

id ScheduleIndex_c::nextEntry(id* key) {
    Schedule_c* s = schedule();
    WalkStamp now = s->entryStamp();
    // Entries that have not changed since a walk met them all: the next
    // one comes from the walk order, no entry is read.
    if (const ScheduleOrder::Step* step = exactNext(s, now)) [[likely]] {
        *key = reinterpret_cast<id>(static_cast<uintptr_t>(step->key));
        return step->member;
    }
    ListIndex_any* walk = entryWalk();
    List_any* l = walk->list();
    int32_t position = walk->position;
    MemberLinks* at;
    if (position > 0 && position < ListIndex_any::Unrecorded - 1) {
        if (walk->link->next == l->firstLink) {
            s->walkOrder.walkEnded(static_cast<uint32_t>(position), now);
            at = nullptr;
        } else {
            at = walk->link->next;
        }
    } else if (position == 0 && walk->link == locLink(Start)) {
        at = l->firstLink;
    } else {
        at = nullptr; // Removed, or an unknown offset: the map index's own step
    }
    if (!at) return MapIndex_c::next(key);
    // The step ListIndex_any::next takes, with the schedule's walk order
    // told where the walk is (it asks for the entries ahead).
    walk->link = at;
    walk->position = position + 1;
    walk->unlinksSeen = now.unlinks;
    auto* entry = reinterpret_cast<MapEntry*>(at);
    // Where no walk went before, the next entries are asked for now at least.
    MemberLinks* after = at->next;
    __builtin_prefetch(after->next);
    __builtin_prefetch(reinterpret_cast<MapEntry*>(after)->member);
    s->walkOrder.reached(static_cast<uint32_t>(position), entry, now, s->getZone());
    *key = entry->key;
    return entry->member;
}

CAction* ScheduleIndex_c::performWhileQuiet(Activity_c* a, bool& stopped) {
    Schedule_c* s = schedule();
    // Inside a model container every time waits for the container's clock,
    // and an auto-drop schedule frees what its walk has done with: both go
    // through nextAction.
    if (!activity || activity->cohortActivity || s->getAutoDrop()) return nextAction(&a->status);
    for (;;) {
        WalkStamp now = s->entryStamp();
        // (An action may have set auto-drop: its entry goes at once.)
        if (currentAction_ && (currentAction_ == Removed || !(handedAt == now) || s->getAutoDrop()))
            return nextAction(&a->status);
        const ScheduleOrder::Step* step = exactNext(s, now);
        if (!step) return nextAction(&a->status);
        auto* action = static_cast<CAction*>(step->member);
        currentTime = timeAt(s, step->key);
        currentAction_ = action;
        handedAt = now;
        if (a->breakFunction) return action;
        if (!s->walkOrder.sendIfReady(*step)) {
            // Performed as the run loop would; its send is copied for the
            // next walks when nothing changed meanwhile.
            uint64_t epoch = sendEpoch();
            auto position = static_cast<uint32_t>(entryWalk()->position - 1);
            action->performAction(a);
            if (sendEpoch() == epoch && s->entryStamp() == now) s->walkOrder.makeReady(position);
        }
        if (a->currentSubactivity || a->immediateReturnFlag) [[unlikely]] {
            stopped = true;
            return nullptr;
        }
    }
}

void ScheduleIndex_c::moveToEnd() {
    forgetChange(this);
    if (getLoc() != End) setLoc(End);
    currentAction_ = nullptr;
}

id ScheduleIndex_c::remove() {
    if (!currentAction_ || currentAction_ == Removed || entryWalk()->position <= 0)
        RAISE(InvalidIndexLoc, nullptr);
    Schedule_c* s = schedule();
    auto* entry = reinterpret_cast<MapEntry*>(entryWalk()->get());
    id member = entry->member;
    if (member != currentAction_ && !dynamic_cast<ActionChanged_c*>(currentAction_)) {
        // The entry became a group: its first action is the one handed out.
        auto* c = static_cast<ActionConcurrent_c*>(member);
        id first = c->concurrentGroup->perform(MSG("getFirst"));
        c->concurrentGroup->perform_with(MSG("remove:"), first);
        static_cast<CAction*>(first)->owner = nullptr;
        MapIndex_c::prev();
        currentAction_ = Removed;
        return first;
    }
    forgetChange(this);
    s->removeEntry(entry);
    currentAction_ = Removed;
    static_cast<CAction*>(member)->owner = nullptr;
    return member;
}

id ScheduleIndex_c::setCurrentTime(unsigned time) {
    forgetChange(this);
    currentAction_ = setKey(reinterpret_cast<id>(static_cast<uintptr_t>(time)));
    currentTime = time;
    return this;
}

id ScheduleIndex_c::replace(id) {
    RAISE(InvalidOperation, "> a schedule index cannot replace the schedule's actions\n");
    return nullptr;
}

void ScheduleIndex_c::entryLeaving(MapEntry* entry) {
    ListIndex_any* walk = entryWalk();
    bool on = walk->position > 0 && walk->link == &entry->links;
    stepIndexBack(walk, &entry->links);
    if (on) {
        forgetChange(this);
        currentAction_ = Removed;
    }
}

void ScheduleIndex_c::moveOnto(MapEntry* entry, uint32_t t) {
    forgetChange(this);
    entryWalk()->link = &entry->links;
    entryWalk()->position = ListIndex_any::Unrecorded;
    currentAction_ = entry->member;
    currentTime = t;
}

void ScheduleIndex_c::revive(uint32_t t) {
    forgetChange(this);
    setLoc(Start);
    currentAction_ = nullptr;
    currentTime = t;
    uint32_t period = schedule()->repeatInterval;
    if (startTime > t) startTime -= period;
}

void ScheduleIndex_c::describe(id outputStream) {
    char text[96];
    std::snprintf(text, sizeof text, "Current Time: %d \nStart Time: %d \n",
                  static_cast<int>(currentTime), static_cast<int>(startTime));
    catC(outputStream, text);
    schedule()->describeForEach(outputStream);
}

void ScheduleIndex_c::drop() {
    // A walk kept idle by its activation order is no longer there to reuse.
    if (auto* order = dynamic_cast<ActivationOrder_c*>(collection))
        forgetKeptWalk(order->keptWalk, activity);
    leaveActivitySet(schedule()->activityRefs, activity);
    MapIndex_c::drop();
}

void ScheduleIndex_c::mapAllocations(MapAllocations* record) {
    forgetChange(this);
    MapIndex_c::mapAllocations(record);
}

// ---- Entry changed --------------------------------------------------------------------

void ActionChanged_c::performAction(Activity_c* performer) {
    // Only the walk that handed it out may perform it, once.
    auto* index = dynamic_cast<ScheduleIndex_c*>(performer->currentIndex);
    if (!index || index->currentAction_ != this)
        RAISE(InvalidOperation, "> an entry-changed action is performed only by its own walk\n");
    CAction* group = actionAtIndex;
    index->currentAction_ = group;
    group->performAction(performer);
    // The group's first action is the single one that already ran.
    if (Activity_c* sub = performer->currentSubactivity) {
        Symbol_c* ignored = sub->status;
        sub->walker->nextAction(&ignored);
    }
    release();
}

void ActionChanged_c::describe(id outputStream) {
    catObjectText(outputStream, actionAtIndex);
    catC(outputStream, " ");
}

// ---- Model containers ---------------------------------------------------------------

void mergeAtTime(ScheduleActivity_c* activity, uint32_t t) {
    Activity_c* cohort = activity->cohortActivity;
    if (!cohort || !activity->mergeAction) return;
    auto* sync = static_cast<ScheduleIndex_c*>(cohort->currentIndex)->schedule();
    // A revived activity may still wait at an entry its schedule lost.
    auto* merge = static_cast<ActionMerge_c*>(activity->mergeAction);
    merge->leavePlan();
    sync->insertAction(t, merge);
}

void moveMergeAction(ScheduleActivity_c* activity, uint32_t from, uint32_t t) {
    Activity_c* cohort = activity->cohortActivity;
    if (!cohort || !activity->mergeAction) return;
    auto* clock = static_cast<ScheduleIndex_c*>(cohort->currentIndex);
    if (clock->currentTime > t) clock->currentTime = t;
    Schedule_c* sync = clock->schedule();
    MapEntry* entry = sync->findEntry(reinterpret_cast<id>(static_cast<uintptr_t>(from)));
    if (!entry) return;
    CAction* merge = activity->mergeAction;
    if (entry->member == merge) {
        sync->removeEntry(entry);
    } else if (auto* c = dynamic_cast<ActionConcurrent_c*>(entry->member);
               c && merge->owner == c->concurrentGroup) {
        c->concurrentGroup->perform_with(MSG("remove:"), merge);
    } else {
        RAISE(InvalidOperation, "> MergeSchedule is invalid. There is no"
                                "> mergeAction for schedule where action"
                                "> should be inserted!");
    }
    merge->owner = nullptr;
    sync->insertAction(t, merge);
}

} // namespace cohort
