#include "defobj/SharedSendCache.h"

namespace cohort {

bool SharedSendCache::store(const Class* c, PerformEntry e) const {
    uint32_t s = sequence_.load(std::memory_order_relaxed);
    if ((s & 1) || !sequence_.compare_exchange_strong(s, s + 1, std::memory_order_relaxed))
        return false;
    std::atomic_thread_fence(std::memory_order_release);
    class_.store(c, std::memory_order_relaxed);
    entry_.store(e, std::memory_order_relaxed);
    misses_.store(0, std::memory_order_relaxed);
    sequence_.store(s + 2, std::memory_order_release);
    return true;
}

} // namespace cohort
