// A schedule's walk order: the entries in time order, as the last walk saw
// them, in one contiguous block.
//
// Entries and actions lie wherever they were made, in insertion order, so
// walking a large schedule in time order would wait on memory at every
// entry: each one's address is known only once the one before it has been
// read. The walk order remembers, for each position, the entry found there
// and its member; a walk reads ahead in it and asks for entries and actions
// well before it reaches them. It is only ever a hint: the walk follows the
// entries' own links and compares addresses, never reads through a
// remembered one, and rewrites a position whose entry has changed. So
// insertions and removals need not tell it anything.
#pragma once

#include <cstdint>

#include "collections/MemberLinks.h"

namespace cohort {

class Zone_c;

class WalkOrder {
  public:
    // The walk has reached `links` (holding `member`) at `position` (0 for
    // the first entry) of a schedule of `count` entries.
    void reached(uint32_t position, MemberLinks* links, id member, uint32_t count, Zone_c* zone) {
        if (position >= capacity_) [[unlikely]] {
            if (!grow(position, count, zone)) return;
        }
        Step& s = steps_[position];
        if (s.links != links || s.member != member) s = {links, member};
        if (position + Ahead < capacity_ && steps_[position + Ahead].links) {
            // (A first walk finds nothing ahead: it asks for nothing.)
            const Step& ahead = steps_[position + Ahead];
            askFor(ahead.links, EntrySpan);
            askFor(ahead.member, ActionSpan);
        }
    }
    // Frees the block (the schedule's zone gave it).
    void release(Zone_c* zone);
    // The block, for the zone's record of allocations.
    void* block() const { return steps_; }
    size_t blockSize() const { return capacity_ * sizeof(Step); }
    void forget() {
        steps_ = nullptr;
        capacity_ = 0;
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
    struct Step {
        MemberLinks* links;
        id member;
    };
    // How far ahead entries and actions are asked for: enough to cover a
    // memory access with the work of the actions in between.
    static constexpr uint32_t Ahead = 24;
    // Makes room for `position`; false when the schedule is too large.
    bool grow(uint32_t position, uint32_t count, Zone_c* zone);

    Step* steps_ = nullptr;
    uint32_t capacity_ = 0;
};

} // namespace cohort
