// A list's walk order: its links and members in the order the last walk
// met them, in one contiguous block.
//
// Members lie wherever they were made, so walking a large list would wait
// on memory at every member: each link's address is known only once the one
// before it has been read. The walk order remembers, for each position, the
// links found there and their member; a walk reads ahead in it and asks for
// links and members well before it reaches them. It is only ever a hint:
// the walk follows the list's own links and compares addresses, never reads
// through a remembered one, and rewrites a position whose member has
// changed. So insertions and removals need not tell it anything.
//
// A list whose links and members lie one after the other in memory needs no
// such help: the walk asks for those a few steps ahead at the distance of
// its last step (ForEachIndex_c::sendAlongList), and keeping the order would
// only add its block to what a walk reads. So each walk counts its far
// jumps (a next link or member more than a few lines away from the last),
// and the next walk keeps the order only when they were frequent and the
// list is too long to stay in the processor's caches.
#pragma once

#include <cstdint>

#include "activity/StepBlock.h"
#include "collections/MemberLinks.h"

namespace cohort {

class WalkOrder {
  public:
    // The walk, following the order, has reached `links` (holding `member`)
    // at `position` (0 for the first member) of a list of `count` members.
    void reached(uint32_t position, MemberLinks* links, id member, uint32_t count, Zone_c* zone) {
        if (position >= block_.capacity) [[unlikely]] {
            if (!block_.grow(position, count, zone)) return;
        }
        Step& s = block_.steps[position];
        if (s.links != links || s.member != member) s = {links, member};
        if (position + Ahead < block_.capacity && block_.steps[position + Ahead].links) {
            // (A first walk finds nothing ahead: it asks for nothing.)
            // A list's links and a member's first line: what a step reads.
            const Step& ahead = block_.steps[position + Ahead];
            __builtin_prefetch(ahead.links);
            __builtin_prefetch(ahead.member);
        }
    }
    // A walk over `count` members starts: it keeps the order if the last
    // one jumped far often, over a list too long to stay in the caches.
    void beginWalk(uint32_t count) {
        following_ = count >= FollowFrom && uint64_t{farJumps_} * FarShare > steps_;
        farJumps_ = steps_ = 0;
    }
    bool following() const { return following_; }
    // A walk took `steps` steps, `far` of them far jumps (see isFar).
    void counted(uint32_t steps, uint32_t far) {
        steps_ += steps;
        farJumps_ += far;
    }
    // Whether a walk that reached `last` and then `now` jumped far: beyond
    // what the processor's own reading ahead covers.
    static uint32_t isFar(const void* now, const void* last) {
        uintptr_t jump = reinterpret_cast<uintptr_t>(now) - reinterpret_cast<uintptr_t>(last);
        return jump + Near > 2 * Near;
    }
    // Frees the block (the zone of the walk's index gave it).
    void release(Zone_c* zone) { block_.release(zone); }
    // The block, for the zone's record of allocations.
    void* block() const { return block_.steps; }
    size_t blockSize() const { return block_.size(); }
    void forget() { block_.forget(); }

    // How far ahead links and members are asked for: enough to cover a
    // memory access with the work of the sends in between.
    static constexpr uint32_t Ahead = 24;

    // A jump of more than Near bytes is far. The order is kept when more
    // than one step in FarShare jumped far (a miss costs the work of many
    // steps).
    static constexpr uintptr_t Near = 256;
    static constexpr uint32_t FarShare = 32;
    // A shorter list's links and members stay in the processor's caches
    // from walk to walk: keeping their order would only add to what a walk
    // reads.
    static constexpr uint32_t FollowFrom = 1024;

  private:
    struct Step {
        MemberLinks* links;
        id member;
    };
    StepBlock<Step> block_;
    uint32_t farJumps_ = 0, steps_ = 0;
    bool following_ = false;
};

} // namespace cohort
