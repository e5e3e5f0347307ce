// A schedule's order: its entries in time order as walks met them, in one
// contiguous block, each with the send of its action made ready.
//
// Entries and actions lie wherever they were made, in insertion order, so a
// walk of a large schedule in time order would wait on memory at every
// entry and at every action. The order remembers, for each position, the
// entry met there, its member and its time. A walk that reads the entries
// asks for those further on well before it reaches them; as a hint, the
// order is never read through there, and a position whose entry has
// changed is written again.
//
// Once a walk has met every entry in order while the entries stayed as they
// were (one WalkStamp throughout), the order is exact for that stamp. (A
// walk that starts on a large schedule the order does not know fills it
// first from the schedule's tree, which can be read many entries at a time
// where the list gives one entry after another.) Walks
// then take entries from it without reading them, each step checked against
// where the index stands, until the stamp changes. The schedule changes it
// at every insertion, removal and change of an entry's member.
//
// An exact position whose member is a message action without arguments
// also keeps a copy of the send the action makes (ReadySend). The copy is
// good while no action has been edited, no watched target dropped and no
// dispatch table changed since it was made (sendEpoch()), and while the
// target is still of the class its method was found for: then the walk
// makes the send without reading the action either. A walk of a large
// schedule that ran before reads one block from start to end.
#pragma once

#include <cstdint>

#include "activity/Action.h"
#include "activity/StepBlock.h"
#include "activity/WalkOrder.h"
#include "collections/MapTree.h"

namespace cohort {

// The state of a schedule's entries: any insertion, removal or change of an
// entry's member changes it for good (its counts only grow, or the entry
// count changes).
struct WalkStamp {
    uint32_t entries = 0;
    uint32_t unlinks = 0;
    uint32_t changes = 0;
    bool operator==(const WalkStamp&) const = default;
};

// A message action's send, copied from it.
struct ReadySend {
    static constexpr uint64_t NotReady = ~uint64_t{0};
    id target = nullptr;
    Sel selector = nullptr;
    const Class* cls = nullptr; // the class `perform` was found for
    PerformEntry perform = nullptr;
    uint64_t epoch = NotReady; // sendEpoch() when copied

    // Makes the send when the copy is still good; false when the action is
    // to be performed instead.
    bool sendIfGood() const {
        if (epoch != sendEpoch() || target->isa != cls) return false;
        perform(target, selector, nullptr, nullptr, nullptr);
        return true;
    }
};

class ScheduleOrder {
  public:
    struct Step {
        MemberLinks* links;
        id member;
        ReadySend send;
        uint32_t key;
        uint32_t round; // the order's round when the send was copied
    };

    // A walk reading the entries has met `entry` at `position` (0 for the
    // first entry) of a schedule whose entries are as `now` says.
    void reached(uint32_t position, const MapEntry* entry, WalkStamp now, Zone_c* zone) {
        if (!(now == roundStamp_)) {
            // Copies made for other entries may stand at the same addresses.
            roundStamp_ = now;
            ++round_;
        }
        // How far this walk has met every entry in order under one stamp.
        if (position == 0) {
            runStamp_ = now;
            run_ = 1;
        } else if (run_ == position && runStamp_ == now) {
            ++run_;
        } else {
            run_ = 0;
        }
        if (position >= block_.capacity) [[unlikely]] {
            if (!block_.grow(position, now.entries, zone)) {
                run_ = 0;
                return;
            }
        }
        Step& s = block_.steps[position];
        auto* links = const_cast<MemberLinks*>(&entry->links);
        auto key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry->key));
        if (s.links != links || s.member != entry->member || s.key != key)
            s = {links, entry->member, {}, key, 0};
        // The action met before has been performed: its send is known now.
        if (position > 0 && run_ > 0) makeReady(position - 1);
        if (position + Ahead < block_.capacity && block_.steps[position + Ahead].links) {
            // (A first walk finds nothing ahead: it asks for nothing.)
            const Step& ahead = block_.steps[position + Ahead];
            askFor(ahead.links, EntrySpan);
            askFor(ahead.member, ActionSpan);
        }
    }
    // Fills the whole order, exact for `now`, from the schedule's tree
    // (`root`, `now.entries` entries), when a walk starts on a large
    // schedule the order does not know yet; false when the schedule is
    // small (a walk along the entries costs no more) or too large.
    bool fill(const MapEntry* root, WalkStamp now, Zone_c* zone) {
        if (now.entries < FillFrom || (exact_ && exactFor_ == now)) return false;
        return fillFromTree(root, now, zone);
    }
    // The walk has passed the last entry, the `position`th: when it met them
    // all in order under the stamp `now`, the order is exact for it.
    void walkEnded(uint32_t position, WalkStamp now) {
        if (run_ == position && position == now.entries && runStamp_ == now &&
            block_.capacity >= position) {
            makeReady(position - 1);
            exactFor_ = now;
            exact_ = true;
        }
    }
    // The step at `position` when the order is exact for the entries as
    // `now` says they are (null otherwise, or past the last entry). What
    // the step some positions further on will read is asked for meanwhile.
    const Step* exactStep(uint32_t position, WalkStamp now) const {
        if (!exact_ || !(exactFor_ == now) || position >= now.entries) return nullptr;
        // The steps themselves are asked for far ahead; what a step nearer
        // on reaches (a target, or an action to perform) once that step has
        // come in.
        if (position + StepsAhead < now.entries)
            __builtin_prefetch(&block_.steps[position + StepsAhead]);
        if (position + Ahead < now.entries) {
            const Step& ahead = block_.steps[position + Ahead];
            if (ready(ahead))
                __builtin_prefetch(ahead.send.target);
            else
                askFor(ahead.member, ActionSpan);
        }
        return &block_.steps[position];
    }
    // Makes the send of an exact step when its copy is still good; false
    // when its action is to be performed instead.
    bool sendIfReady(const Step& s) const { return s.round == round_ && s.send.sendIfGood(); }
    // The links met at `position`, one before a position exactStep answered.
    MemberLinks* linksAt(uint32_t position) const { return block_.steps[position].links; }
    // Copies the send of `position`'s member, when it is a message action
    // without arguments whose method is known for its target's class (and
    // it is not copied already). The entries must be as the last walk that
    // read them met them: the step is still the entry's.
    void makeReady(uint32_t position) {
        if (!ready(block_.steps[position])) copySend(block_.steps[position]);
    }

    // Frees the block (the schedule's zone gave it).
    void release(Zone_c* zone) {
        block_.release(zone);
        forget();
    }
    // The block, for the zone's record of allocations.
    void* block() const { return block_.steps; }
    size_t blockSize() const { return block_.size(); }
    void forget() {
        block_.forget();
        run_ = 0;
        exact_ = false;
    }

    // The bytes a walk reads: an entry's links, key and member, and an
    // action up to its message's cached method and target watch (an
    // ActionTo_0 ends there). Blocks are only 16-byte aligned, so each span
    // may straddle one more cache line than its size needs: every line of
    // it is asked for, or the walk waits on the last one.
    static constexpr unsigned EntrySpan = 32, ActionSpan = 104;
    static void askFor(const void* block, unsigned span) {
        const char* p = static_cast<const char*>(block);
        for (unsigned at = 0; at < span; at += 64)
            __builtin_prefetch(p + at);
        __builtin_prefetch(p + span - 1);
    }

  private:
    static constexpr uint32_t Ahead = WalkOrder::Ahead, StepsAhead = 2 * Ahead;

    StepBlock<Step> block_;
    // Below this many entries a first walk along the list is as quick.
    static constexpr uint32_t FillFrom = 4096;
    bool fillFromTree(const MapEntry* root, WalkStamp now, Zone_c* zone);
    void copySend(Step& s);
    bool ready(const Step& s) const { return s.round == round_ && s.send.epoch == sendEpoch(); }

    uint32_t round_ = 1; // counts the stamps walks have met
    WalkStamp roundStamp_{};
    uint32_t run_ = 0; // entries met in order under runStamp_ by the current walk
    WalkStamp runStamp_{};
    WalkStamp exactFor_{};
    bool exact_ = false;
};

} // namespace cohort
