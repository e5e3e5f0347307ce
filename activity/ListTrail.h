// A list's links as the last pass over it met them, so that the next pass
// can ask for links well before it reaches them.
//
// A list's links lie wherever they were made, and each one's address is
// known only once the one before it has been read: a pass over a large,
// churned list waits on memory at every link. Between two passes a
// population mostly loses a few members and gains some at its end, so the
// last pass's links, read a little ahead of where this pass stands in them,
// are the links this pass will read next. Where this pass stands is found by
// comparing addresses within a few steps; a link the last pass did not meet
// (a birth) leaves it in place. The trail is only ever a hint: a pass
// follows the list's own links, never reads through a remembered one, and a
// remembered link that was freed since is only asked for, never read.
#pragma once

#include <algorithm>
#include <cstdint>

#include "activity/StepBlock.h"
#include "collections/MemberLinks.h"

namespace cohort {

class ListTrail {
  public:
    // One pass over the list, its state kept where the pass's loop keeps
    // its own (the trail's block is written as the pass goes).
    struct Pass {
        MemberLinks** seen; // null: the pass goes without the trail
        uint32_t room;      // positions the block holds
        uint32_t last;      // positions the last pass left in it
        uint32_t at;        // where this pass stands in them

        // The pass reached `links`, the `position`th (from 0).
        [[gnu::always_inline]] void reached(uint32_t position, MemberLinks* links) {
            if (!seen || position >= room) return;
            for (uint32_t k = at, end = std::min(last, at + Window); k < end; ++k)
                if (seen[k] == links) {
                    at = k + 1;
                    break;
                }
            if (at + Ahead < last) __builtin_prefetch(seen[at + Ahead]);
            // At or behind where the pass stands in the last one's links,
            // as long as the list only lost members and gained them at its
            // end.
            seen[position] = links;
        }
    };

    // A pass over a list of `count` links starts. A short list goes without
    // the trail: its links stay in the processor's caches from pass to pass.
    Pass begin(uint32_t count, Zone_c* zone) {
        if (count < From) return {nullptr, 0, 0, 0};
        if (count > block_.capacity) block_.grow(count - 1, count, zone); // else without
        return {block_.steps, block_.capacity, known_, 0};
    }
    // The pass met `count` links.
    void end(const Pass& pass, uint32_t count) {
        known_ = pass.seen ? std::min(count, pass.room) : 0;
    }

    void* block() const { return block_.steps; }
    size_t blockSize() const { return block_.size(); }
    // The zone has taken the block back (it maps its allocations).
    void forget() {
        block_.forget();
        known_ = 0;
    }

    // How far ahead links are asked for: a pass's step is a few cycles, a
    // miss some hundreds.
    static constexpr uint32_t Ahead = 32;
    // How far a link may have moved up since the last pass (the members
    // lost just before it) and still be found.
    static constexpr uint32_t Window = 8;
    // The shortest list a pass keeps the trail for.
    static constexpr uint32_t From = 4096;

  private:
    StepBlock<MemberLinks*> block_;
    uint32_t known_ = 0; // links the last pass left in the block (within it)
};

} // namespace cohort
