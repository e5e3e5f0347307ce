/*
 * Grows and frees a walk order's block of steps from whole zone blocks, and ties the read-ahead
 * spans to the sizes of an action and a map entry at compile time.
 */
#include "activity/WalkOrder.h"

#include <algorithm>
#include <cstring>

#include "activity/ActionTo.h"
#include "collections/MapTree.h"
#include "defobj/Zone.h"

namespace cohort {

static_assert(sizeof(ActionTo_0) <= WalkOrder::ActionSpan, "read-ahead misses an action's end");
static_assert(sizeof(MapEntry) - 3 * sizeof(void*) == WalkOrder::EntrySpan,
              "read-ahead covers an entry's links, key and member");

bool WalkOrder::grow(uint32_t position, uint32_t count, Zone_c* zone) {
    // A schedule bigger than a block may be walks without the hint.
    constexpr uint32_t Most = (1u << 30) / sizeof(Step);
    if (position >= Most) return false;
    // The block is at least 64 steps and at least doubles: capacity 100, position 150 and count
    // 120 give max(120, 151, 200, 64) = 200, capped at Most.
    uint32_t wanted = std::max({count, position + 1, capacity_ * 2, 64u});
    wanted = std::min(wanted, Most);
    auto* grown = static_cast<Step*>(zone->allocBlock(wanted * sizeof(Step)));
    std::memset(static_cast<void*>(grown), 0, wanted * sizeof(Step));
    if (steps_) {
        std::memcpy(static_cast<void*>(grown), steps_, capacity_ * sizeof(Step));
        zone->freeBlock_blockSize(steps_, capacity_ * sizeof(Step));
    }
    steps_ = grown;
    capacity_ = wanted;
    return true;
}

void WalkOrder::release(Zone_c* zone) {
    if (steps_) zone->freeBlock_blockSize(steps_, capacity_ * sizeof(Step));
    forget();
}

} // namespace cohort
