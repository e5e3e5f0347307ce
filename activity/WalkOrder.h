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
            __builtin_prefetch(ahead.links);
            // An action takes two cache lines (its message after its links).
            __builtin_prefetch(ahead.member);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead.member) + 64);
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
