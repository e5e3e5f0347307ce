// For-each actions: a message sent to every member of a collection.
//
// Performing one attaches a ForEachActivity_c to the performing activity;
// its index moves a single per-member ActionTo_N from member to member, so
// the walk keeps one cache of methods (for the last two classes met) for
// the whole collection. While no break function is set the index sends
// member after member itself (sendWhileQuiet); it hands members to the run
// loop one by one only when the loop must ask first. The action keeps its
// walk for the next perform (reuseWalk).
#pragma once

#include "activity/ActionTo.h"
#include "activity/Activity.h"
#include "activity/ShuffledWalk.h"
#include "activity/WalkOrder.h"
#include "collections/ListIndex.h"
#include "collections/WalkGuard.h"
#include "defobj/MemberCall.h"
#include "defobj/SendSite.h"

namespace cohort {

class ForEachActivity_c;
class Index_any;
class ListIndex_any;

class ActionForEach_0 : public ActionTo_0 {
    COHORT_CLASS(ActionForEach_0, ActionTo_0)
    ForEachActivity_c* walk = nullptr; // its last walk, kept for the next perform
    ShufflerChoice shuffler;           // orders its walks in random order
    void setDefaultOrder(id order) { cohort::setDefaultOrder(bits, order); }
    void setShuffler(id aShuffler) { shuffler.set(aShuffler, "a for-each action"); }
    id getShuffler() { return shuffler.get(); }
    void performAction(Activity_c* activity) override;
    void describe(id outputStream) override;
    void mapAllocations(MapAllocations* record) override;
};
class ActionForEach_1 : public ActionTo_1 {
    COHORT_CLASS(ActionForEach_1, ActionTo_1)
    ForEachActivity_c* walk = nullptr; // its last walk, kept for the next perform
    ShufflerChoice shuffler;           // orders its walks in random order
    void setDefaultOrder(id order) { cohort::setDefaultOrder(bits, order); }
    void setShuffler(id aShuffler) { shuffler.set(aShuffler, "a for-each action"); }
    id getShuffler() { return shuffler.get(); }
    void performAction(Activity_c* activity) override;
    void describe(id outputStream) override;
    void mapAllocations(MapAllocations* record) override;
};
class ActionForEach_2 : public ActionTo_2 {
    COHORT_CLASS(ActionForEach_2, ActionTo_2)
    ForEachActivity_c* walk = nullptr; // its last walk, kept for the next perform
    ShufflerChoice shuffler;           // orders its walks in random order
    void setDefaultOrder(id order) { cohort::setDefaultOrder(bits, order); }
    void setShuffler(id aShuffler) { shuffler.set(aShuffler, "a for-each action"); }
    id getShuffler() { return shuffler.get(); }
    void performAction(Activity_c* activity) override;
    void describe(id outputStream) override;
    void mapAllocations(MapAllocations* record) override;
};
class ActionForEach_3 : public ActionTo_3 {
    COHORT_CLASS(ActionForEach_3, ActionTo_3)
    ForEachActivity_c* walk = nullptr; // its last walk, kept for the next perform
    ShufflerChoice shuffler;           // orders its walks in random order
    void setDefaultOrder(id order) { cohort::setDefaultOrder(bits, order); }
    void setShuffler(id aShuffler) { shuffler.set(aShuffler, "a for-each action"); }
    id getShuffler() { return shuffler.get(); }
    void performAction(Activity_c* activity) override;
    void describe(id outputStream) override;
    void mapAllocations(MapAllocations* record) override;
};

class ForEachActivity_c : public Activity_c {
    COHORT_CLASS(ForEachActivity_c, Activity_c)

    id getCurrentMember();
};

class ForEachIndex_c : public Object_s, public ActivityIndex {
    COHORT_CLASS(ForEachIndex_c, Object_s)

    Activity_c* activity = nullptr;
    Index_any* memberIndex = nullptr;
    ActionTo_0* memberAction = nullptr;
    id collection = nullptr;
    // The list index, when the walk is over a list in its own order: its
    // common step is taken here, without a call.
    ListIndex_any* listWalk = nullptr;
    // The shuffled index, when the walk is in random order: its steps are
    // taken here too.
    ShuffledIndex_c* shuffled = nullptr;
    // The per-member send, taken by the run loop without a call either.
    id args[3] = {};
    unsigned nargs = 0;
    TwoClassCache memberMethods; // the members' methods for the message
    // The function a C++ walk calls on each member ("_callWith:" with a
    // member call from C++): called here, without a send.
    MemberCall_c* directCall = nullptr;
    // Learns of the collection's drop: the walk then ends where it is.
    TargetWatch* collectionWatch = nullptr;
    // Members may leave the collection while it is walked (an agent dying
    // in its step): the guard keeps the index off their freed records.
    WalkGuard guard{};
    // The for-each action's slot that keeps this walk between performs
    // (null once the action is gone), and whether the walk waits there.
    ForEachActivity_c** keptIn = nullptr;
    bool idle = false;
    // Members as the last walk of the list met them, kept when they lie
    // scattered in memory: a walk asks for the members (and their links)
    // well ahead, where a list's own links would let it see only the next
    // one.
    WalkOrder order{};

    // A list's common step (see ListIndex_any::stepToNextMember) from `at`
    // and `offset`, told to the walk order.
    [[gnu::always_inline]] bool stepAlongList(ListIndex_any* walk, MemberLinks*& at,
                                              int32_t& offset, id& member) {
        if (!walk->stepToNextMember(at, offset, member)) return false;
        if (order.following()) [[unlikely]]
            order.reached(static_cast<uint32_t>(offset - 1), at, member, walk->list()->count,
                          getZone());
        return true;
    }
    // The walk's steps, inline: the run loop of a for-each activity takes
    // them directly (a member costs a step, a break check and a send).
    CAction* nextMember(Symbol_c** status) {
        id member;
        ListIndex_any* walk = listWalk;
        if (collectionWatch && !collectionWatch->target) [[unlikely]] {
            member = nullptr;
        } else {
            MemberLinks* at = walk ? walk->link : nullptr;
            int32_t offset = walk ? walk->position : 0;
            if (!walk || !stepAlongList(walk, at, offset, member)) [[unlikely]]
                member = nextFromIndex();
        }
        memberAction->target = member;
        if (!member) {
            *status = Completed;
            return nullptr;
        }
        return memberAction;
    }
    // Sends to member after member while nothing needs the run loop: no
    // break function to ask, no sub-activity attached, no immediate return.
    // Answers the next member's action when the loop must treat it, or null
    // at the end of the walk; `stopped` tells that the last send left
    // something for the loop (a sub-activity, an immediate return).
    CAction* sendWhileQuiet(Activity_c* a, bool& stopped) {
        for (;;) {
            if (listWalk && sendAlongList(a)) [[unlikely]] {
                stopped = true;
                return nullptr;
            }
            if (shuffled && sendShuffled(a)) [[unlikely]] {
                stopped = true;
                return nullptr;
            }
            // A step sendAlongList leaves to the general path: the first
            // member, the end, a removal, a break function, a text's walk.
            CAction* next = nextMember(&a->status);
            if (!next || a->breakFunction) return next;
            performMember();
            if (a->currentSubactivity || a->immediateReturnFlag) [[unlikely]] {
                stopped = true;
                return nullptr;
            }
        }
    }
    // The common case in one loop: a list walked in its own order from one
    // member to the next, sent from C++. Returns when a step is not that
    // case, having moved nothing (false), or when a send left something for
    // the run loop (true).
    bool sendAlongList(Activity_c* a);
    // The same for a walk in random order.
    bool sendShuffled(Activity_c* a);
    // The general step: any index; nil members (an array's empty slots,
    // a permuted walk's members that left) are passed over.
    id nextFromIndex();
    void performMember() {
        // A walk text chose sends what the script could send itself, each
        // member checked (never through a cache a C++ run filled); a member
        // text dropped but left listed gets nothing, as in forEach:.
        if (memberAction->bits & ChosenByTextBit) [[unlikely]]
            sendCheckedForText(memberAction->target, memberAction->selector, args[0], args[1],
                               args[2], nargs);
        else
            sendTwoClasses(memberAction->target);
    }
    // The send through the methods of the last two classes met: populations
    // often mix two kinds of agent, which one entry would keep swapping.
    void sendTwoClasses(id target) {
        if (directCall && target) {
            directCall->call(target);
            return;
        }
        const Method* m;
        if (target && memberMethods.find(target->isa, m) && m) [[likely]] {
            m->performEntry(target, memberAction->selector, args[0], args[1], args[2]);
            return;
        }
        sendFirst(target);
    }
    // A class met first, or stale methods: found, kept and sent.
    void sendFirst(id target);

    id get();
    id getLoc();
    id getHoldType() { return nullptr; }

    CAction* nextAction(Symbol_c** status) override { return nextMember(status); }
    CAction* currentAction() override;
    void moveToEnd() override;
    // Nil once the collection is dropped: descriptions and getActionType
    // would name it from freed memory.
    id plan() override {
        return collectionWatch && !collectionWatch->target ? nullptr : collection;
    }
    void setActivity(Activity_c* a) override { activity = a; }
    void mapAllocations(MapAllocations* record) override;
    // The walk `walk` (this index's) has completed: kept idle for its
    // action's next perform when the action keeps it; false when it is to
    // be freed as usual.
    bool keep(Activity_c* walk);
};

// A new for-each action of `n` arguments, a component object in `zone`.
CAction* newActionForEach(Zone_c* zone, id collection, Sel selector, int n, id a1, id a2, id a3);

} // namespace cohort
