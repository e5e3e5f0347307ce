// The block of steps a walk order keeps, one per position, taken from the
// zone of its keeper (a schedule, a walk's index) and grown as walks reach
// further.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "defobj/Zone.h"

namespace cohort {

template <class Step> class StepBlock {
  public:
    Step* steps = nullptr;
    uint32_t capacity = 0;

    // Makes room for `position` of a walk over `count` members; false when
    // the walk is too long for a block (it goes without the order).
    bool grow(uint32_t position, uint32_t count, Zone_c* zone) {
        constexpr uint32_t Most = (1u << 30) / sizeof(Step);
        if (position >= Most) return false;
        uint32_t wanted = std::max({count, position + 1, capacity * 2, 64u});
        wanted = std::min(wanted, Most);
        auto* grown = static_cast<Step*>(zone->allocPartBlock(wanted * sizeof(Step)));
        std::memset(static_cast<void*>(grown), 0, wanted * sizeof(Step));
        if (steps) {
            std::memcpy(static_cast<void*>(grown), steps, capacity * sizeof(Step));
            zone->freePartBlock(steps, capacity * sizeof(Step));
        }
        steps = grown;
        capacity = wanted;
        return true;
    }
    void release(Zone_c* zone) {
        if (steps) zone->freePartBlock(steps, capacity * sizeof(Step));
        forget();
    }
    size_t size() const { return capacity * sizeof(Step); }
    // The zone has taken the block back (it maps its allocations).
    void forget() {
        steps = nullptr;
        capacity = 0;
    }
};

} // namespace cohort
