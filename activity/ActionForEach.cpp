#include "activity/ActionForEach.h"

#include <optional>

#include "collections/Collection_any.h"
#include "collections/CollectionsModule.h"
#include "collections/Index_any.h"
#include "collections/ListIndex.h"
#include "collections/Map.h"
#include "collections/Permutation.h"
#include "collections/Set.h"

namespace cohort {

COHORT_DEFINE_CLASS(ActionForEach_0) {
    c.method<&ActionForEach_0::setDefaultOrder>("setDefaultOrder:");
    c.method<&ActionForEach_0::setShuffler>("setShuffler:").nilOk(); // nil: the default
    c.method<&ActionForEach_0::getShuffler>("getShuffler");
}
COHORT_DEFINE_CLASS(ActionForEach_1) {
    c.method<&ActionForEach_1::setDefaultOrder>("setDefaultOrder:");
    c.method<&ActionForEach_1::setShuffler>("setShuffler:").nilOk(); // nil: the default
    c.method<&ActionForEach_1::getShuffler>("getShuffler");
}
COHORT_DEFINE_CLASS(ActionForEach_2) {
    c.method<&ActionForEach_2::setDefaultOrder>("setDefaultOrder:");
    c.method<&ActionForEach_2::setShuffler>("setShuffler:").nilOk(); // nil: the default
    c.method<&ActionForEach_2::getShuffler>("getShuffler");
}
COHORT_DEFINE_CLASS(ActionForEach_3) {
    c.method<&ActionForEach_3::setDefaultOrder>("setDefaultOrder:");
    c.method<&ActionForEach_3::setShuffler>("setShuffler:").nilOk(); // nil: the default
    c.method<&ActionForEach_3::getShuffler>("getShuffler");
}
COHORT_DEFINE_CLASS(ForEachActivity_c) {
    c.method<&ForEachActivity_c::getCurrentMember>("getCurrentMember");
}
COHORT_DEFINE_CLASS(ForEachIndex_c) {
    c.method<&ForEachIndex_c::get>("get");
    c.method<&ForEachIndex_c::getLoc>("getLoc");
    c.method<&ForEachIndex_c::getHoldType>("getHoldType");
}

namespace {

// The per-member action's message: the for-each action's, as it is now.
void copyMessage(ForEachIndex_c* index, ActionTo_0* action) {
    ActionTo_0* member = index->memberAction;
    if (member->selector != action->selector) {
        member->selector = action->selector;
        member->cache = {}; // the methods found were for the old message
        index->memberMethods.clear();
    }
    // Text may have chosen the message or arguments since the walk was made.
    member->bits = (member->bits & ~uint32_t{ChosenByTextBit}) | (action->bits & ChosenByTextBit);
    int n = action->getNArgs();
    if (n >= 1) static_cast<ActionTo_1*>(member)->arg1 = action->argAt(0);
    if (n >= 2) static_cast<ActionTo_2*>(member)->arg2 = action->argAt(1);
    if (n >= 3) static_cast<ActionTo_3*>(member)->arg3 = action->argAt(2);
    index->nargs = static_cast<unsigned>(n);
    for (int i = 0; i < n; ++i)
        index->args[i] = action->argAt(i);
    // "_callWith:" as Object_s answers it, but without the send: a member
    // call made in C++ (text never chooses this internal message).
    id given = n == 1 ? index->args[0] : nullptr;
    auto* call = given && given->isa == MemberCall_c::classRecord()
                     ? static_cast<MemberCall_c*>(given)
                     : nullptr;
    bool direct = call && call->call && member->selector == callWithMessage() &&
                  !(member->bits & ChosenByTextBit);
    index->directCall = direct ? call : nullptr;
}

// The walk `kept` from the action's last perform, ready to walk
// `collection` again for `performer`; null when there is none to reuse. Only
// a list walked in its own order, and a walk in random order over a list
// (dealt again with `draws`), are walked again by the same index: any other
// walk is made afresh.
ForEachActivity_c* reuseWalk(ActionTo_0* action, ForEachActivity_c*& kept, Activity_c* performer,
                             id collection, ShuffleDraws* draws) {
    ForEachActivity_c* walk = kept;
    if (!walk) return nullptr;
    ForEachIndex_c* index = walk->memberWalk;
    if (!index->idle) return nullptr; // still under way: this perform walks on its own
    bool gone = index->collectionWatch && !index->collectionWatch->target;
    bool same = draws ? index->shuffled != nullptr : index->listWalk != nullptr;
    if (gone || !collection || collection != index->collection || !same ||
        walk->getZone() != performer->getZone()) {
        kept = nullptr;
        index->keptIn = nullptr;
        walk->release();
        return nullptr;
    }
    index->idle = false;
    index->activity = performer;
    if (draws) {
        index->shuffled->deal(*draws);
    } else {
        index->listWalk->setLoc(Start);
        index->order.beginWalk(index->listWalk->list()->count);
    }
    guardWalk(&index->guard);
    copyMessage(index, action);
    walk->ownerActivity = performer;
    walk->status = Initialized;
    walk->breakFunction = performer->breakFunction;
    walk->immediateReturnFlag = 0;
    return walk;
}

// Attaches the walk of `action`'s collection to `performer`, reusing the
// walk of its last perform when it can (`kept`).
// Whether a walk in random order over `collection` can keep its order in a
// shuffled index: collections kept in a list, which the walk guard watches.
bool shufflesInPlace(id collection) {
    return dynamic_cast<List_any*>(collection) || dynamic_cast<Map_c*>(collection) ||
           dynamic_cast<Set_c*>(collection);
}

// A new index over `collection` for a walk in random order with `draws`.
id beginRandom(id collection, id zone, ShufflerChoice& choice, ShuffleDraws& draws) {
    if (shufflesInPlace(collection)) {
        auto* index = static_cast<ShuffledIndex_c*>(allocIn(zone, ShuffledIndex_c::classRecord()));
        index->zbits |= ZoneBitAllocations;
        index->setSource(collection);
        index->deal(draws);
        return index;
    }
    if (!choice.chosen) return collection->perform_with(MSG("beginPermuted:"), zone);
    auto* index = static_cast<PermutedIndex_c*>(
        PermutedIndex_c::createBegin(PermutedIndex_c::classRecord(), zone));
    index->setCollection(collection);
    index->setUniformRandom(draws.distribution());
    return index->createEnd();
}

void startWalk(ActionTo_0* action, Activity_c* performer, ForEachActivity_c*& kept,
               ShufflerChoice& choice) {
    Zone_c* zone = performer->getZone();
    id collection = action->liveTarget();
    // Refused before anything is made or taken from the kept walk.
    if (performer->currentSubactivity) performer->attachSubactivity(nullptr);
    bool permuted = action->bits & OrderRandomizedBit;
    std::optional<ShuffleDraws> draws;
    if (permuted && collection) draws.emplace(choice.distribution("a for-each action"));
    if (ForEachActivity_c* again =
            reuseWalk(action, kept, performer, collection, draws ? &*draws : nullptr)) {
        performer->attachSubactivity(again);
        return;
    }
    // Made before anything is attached: a collection that cannot be walked
    // stops here, with nothing half built.
    id made = nullptr;
    if (collection) {
        made = permuted ? beginRandom(collection, componentZoneOf(zone), choice, *draws)
                        : collection->perform_with(MSG("begin:"), componentZoneOf(zone));
    }
    auto* memberIndex = dynamic_cast<Index_any*>(made);
    if (collection && !memberIndex)
        RAISE(InvalidArgument, "> %s cannot be walked by a for-each action\n",
              collection->isa->name);

    auto* walk = static_cast<ForEachActivity_c*>(
        zone->allocIVarsComponent(ForEachActivity_c::classRecord()));
    auto* index =
        static_cast<ForEachIndex_c*>(zone->allocIVarsComponent(ForEachIndex_c::classRecord()));
    walk->zbits |= ZoneBitAllocations;
    index->zbits |= ZoneBitAllocations;

    walk->ownerActivity = performer;
    walk->status = Initialized;
    walk->breakFunction = performer->breakFunction;
    walk->currentIndex = index;
    walk->walker = index;

    index->activity = performer;
    index->collection = collection;
    index->memberIndex = memberIndex;
    index->listWalk = dynamic_cast<ListIndex_any*>(memberIndex);
    index->shuffled = dynamic_cast<ShuffledIndex_c*>(memberIndex);
    index->collectionWatch = watchTarget(collection);
    if (memberIndex) {
        index->guard.index = memberIndex;
        index->guard.collection = collection;
        index->guard.alive = index->collectionWatch ? &index->collectionWatch->target : nullptr;
        guardWalk(&index->guard);
    }
    int n = action->getNArgs();
    auto* member = static_cast<ActionTo_0*>(zone->allocIVarsComponent(actionToClass(n)));
    fillActionTo(member, nullptr, action->selector, n, action->argAt(0), action->argAt(1),
                 action->argAt(2));
    index->memberAction = member;
    copyMessage(index, action);
    walk->memberWalk = index;
    if (!kept) {
        // Kept for the next perform (a walk still under way keeps its place).
        kept = walk;
        index->keptIn = &kept;
    }

    performer->attachSubactivity(walk);
}

// Frees the kept walk with its action, or leaves one under way to end as
// walks without an action do.
void forgetWalk(ForEachActivity_c*& kept) {
    ForEachActivity_c* walk = kept;
    if (!walk) return;
    kept = nullptr;
    walk->memberWalk->keptIn = nullptr;
    if (walk->memberWalk->idle) walk->release();
}

void describeForEach(ActionTo_0* action, id outputStream, void (*message)(ActionTo_0*, id)) {
    catC(outputStream, "[[foreach: ");
    catObjectText(outputStream, action->liveTarget());
    catC(outputStream, "]");
    message(action, outputStream);
    catC(outputStream, "]\n");
}

} // namespace

// describeMessage is protected: reached through a derived class.
#define COHORT_FOR_EACH_METHODS(Cls)                                                               \
    void Cls::performAction(Activity_c* activity) {                                                \
        startWalk(this, activity, walk, shuffler);                                                 \
    }                                                                                              \
    void Cls::mapAllocations(MapAllocations* record) {                                             \
        forgetWalk(walk);                                                                          \
        shuffler.release();                                                                        \
        ActionTo_0::mapAllocations(record);                                                        \
    }                                                                                              \
    void Cls::describe(id outputStream) {                                                          \
        describeForEach(this, outputStream,                                                        \
                        [](ActionTo_0* a, id s) { static_cast<Cls*>(a)->describeMessage(s); });    \
    }
COHORT_FOR_EACH_METHODS(ActionForEach_0)
COHORT_FOR_EACH_METHODS(ActionForEach_1)
COHORT_FOR_EACH_METHODS(ActionForEach_2)
COHORT_FOR_EACH_METHODS(ActionForEach_3)
#undef COHORT_FOR_EACH_METHODS

CAction* newActionForEach(Zone_c* zone, id collection, Sel selector, int n, id a1, id a2, id a3) {
    Class* classes[] = {ActionForEach_0::classRecord(), ActionForEach_1::classRecord(),
                        ActionForEach_2::classRecord(), ActionForEach_3::classRecord()};
    auto* action = static_cast<ActionTo_0*>(zone->allocIVarsComponent(classes[n]));
    fillActionTo(action, collection, selector, n, a1, a2, a3);
    action->zbits |= ZoneBitAllocations; // the walk it keeps
    return action;
}

// ---- The walk -----------------------------------------------------------------------

namespace {
// Links and members made one after the other lie a steady distance apart:
// asking now for the one this many steps ahead (at the distance of the last
// step) lets a walk that follows links wait on no memory.
// (In integers: the address may lie outside any object, and asking for it
// is harmless, but pointer arithmetic to it would not be.)
constexpr uintptr_t StepsAhead = 16;
void askAhead(const void* now, const void* last) {
    uintptr_t at = reinterpret_cast<uintptr_t>(now);
    __builtin_prefetch(
        reinterpret_cast<const void*>(at + StepsAhead * (at - reinterpret_cast<uintptr_t>(last))));
}
} // namespace

bool ForEachIndex_c::sendAlongList(Activity_c* a) {
    ListIndex_any* walk = listWalk;
    ActionTo_0* action = memberAction;
    // Where the index stands, kept here: a removal that moves the index
    // (the guard) shows as a difference, and the general path takes over.
    MemberLinks* at = walk->link;
    int32_t offset = walk->position;
    // This stretch of the walk's steps and far jumps, for the walk order.
    id last = action->target;
    uint32_t steps = 0, far = 0;
    bool stopped = false;
    for (;;) {
        // Each checked again after every send: the member's step may have
        // set a break function, dropped the collection or edited the action.
        if (a->breakFunction || (action->bits & ChosenByTextBit)) [[unlikely]]
            break;
        if (collectionWatch && !collectionWatch->target) [[unlikely]]
            break;
        if (walk->link != at || walk->position != offset) [[unlikely]]
            break;
        MemberLinks* was = at;
        id member;
        if (!stepAlongList(walk, at, offset, member)) break;
        ++steps;
        far += WalkOrder::isFar(at, was) + WalkOrder::isFar(member, last);
        if (!order.following()) {
            askAhead(at, was);
            askAhead(member, last);
        }
        last = member;
        action->target = member;
        sendTwoClasses(member);
        if (a->currentSubactivity || a->immediateReturnFlag) [[unlikely]] {
            stopped = true;
            break;
        }
    }
    order.counted(steps, far);
    return stopped;
}

bool ForEachIndex_c::sendShuffled(Activity_c* a) {
    ShuffledIndex_c* walk = shuffled;
    ActionTo_0* action = memberAction;
    for (;;) {
        // As along a list: checked again after every send.
        if (a->breakFunction || (action->bits & ChosenByTextBit)) [[unlikely]]
            return false;
        if (collectionWatch && !collectionWatch->target) [[unlikely]]
            return false;
        // The end is the general path's to tell.
        if (walk->exhausted()) return false;
        id member = walk->nextMember();
        if (!member) return false;
        action->target = member;
        sendTwoClasses(member);
        if (a->currentSubactivity || a->immediateReturnFlag) [[unlikely]]
            return true;
    }
}

void ForEachIndex_c::sendFirst(id target) {
    if (!target) return;
    Sel message = memberAction->selector;
    const Method* m = memberMethods.resolve(target->isa, message);
    if (m && m->argCount <= nargs) [[likely]] {
        m->performEntry(target, message, args[0], args[1], args[2]);
        return;
    }
    // Not answered (forwarding, then the error), or arguments missing (the
    // error): as any action sends, and nothing kept for it.
    memberMethods.clear();
    SendCache once;
    sendSlow(target, message, once, args[0], args[1], args[2], nargs);
}

CAction* ForEachIndex_c::currentAction() {
    return memberAction->target ? memberAction : nullptr;
}

id ForEachIndex_c::get() {
    return currentAction();
}

id ForEachIndex_c::getLoc() {
    return memberIndex ? memberIndex->getLoc() : End;
}

void ForEachIndex_c::moveToEnd() {
    bool gone = collectionWatch && !collectionWatch->target;
    if (memberIndex && !gone && memberIndex->getLoc() != End) memberIndex->setLoc(End);
    memberAction->target = nullptr;
}

id ForEachIndex_c::nextFromIndex() {
    if (!memberIndex) return nullptr;
    for (;;) {
        id member = memberIndex->next();
        if (member && guard.holds(member)) return member;
        if (!member && memberIndex->getLoc() != Member) return nullptr;
    }
}

bool ForEachIndex_c::keep(Activity_c* walk) {
    if (!keptIn || *keptIn != walk || walk->keepEmptyFlag) return false;
    // Guarded only while it walks: idle, it must cost other lists' removals nothing.
    unguardWalk(&guard);
    memberAction->target = nullptr;
    walk->ownerActivity = nullptr;
    idle = true;
    return true;
}

void ForEachIndex_c::mapAllocations(MapAllocations* record) {
    if (order.block()) {
        record->zone = getZone();
        mapBlock(record, order.block(), order.blockSize());
        order.forget();
    }
    if (keptIn && *keptIn && (*keptIn)->memberWalk == this) *keptIn = nullptr;
    keptIn = nullptr;
    releaseWalkGuard(&guard);
    unwatchTarget(collectionWatch);
    collectionWatch = nullptr;
    if (memberIndex) mapComponent(record, memberIndex);
    memberIndex = nullptr;
    if (memberAction) mapComponent(record, memberAction);
    memberAction = nullptr;
}

id ForEachActivity_c::getCurrentMember() {
    return walker ? walker->currentAction() : nullptr;
}

} // namespace cohort
