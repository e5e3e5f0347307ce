/*
 * Implements the writes of the shared send cache. store publishes a pair, reusing an equal record
 * from its list, and clearNow points the cache back at the empty record. Both hold writing_, so
 * the record list has one writer at a time.
 */
#include "defobj/SharedSendCache.h"

#include <new>

#include "defobj/Zone.h"

namespace cohort {

const SharedSendCache::Pair SharedSendCache::empty{nullptr, nullptr, nullptr};
constinit const SharedSendCache SharedSendCache::none;

void SharedSendCache::store(const Class* c, PerformEntry e) const {
    bool idle = false;
    // A store that finds another writer at work is dropped; a later miss can try again.
    if (!writing_.compare_exchange_strong(idle, true, std::memory_order_acquire)) return;
    const Pair* p = records_;
    while (p && (p->cls != c || p->entry != e))
        p = p->older;
    if (!p) {
        p = new (xmalloc(sizeof(Pair))) Pair{c, e, records_};
        records_ = p;
    }
    misses_.store(0, std::memory_order_relaxed);
    pair_.store(p, std::memory_order_release);
    writing_.store(false, std::memory_order_release);
}

void SharedSendCache::clearNow() const {
    // Unlike store, clearing waits for the flag, so a pair published by a store already at work is
    // overwritten.
    for (bool idle = false; !writing_.compare_exchange_weak(idle, true, std::memory_order_acquire);
         idle = false) {
    }
    pair_.store(&empty, std::memory_order_release);
    misses_.store(0, std::memory_order_relaxed);
    writing_.store(false, std::memory_order_release);
}

SharedSendCache::~SharedSendCache() {
    // No reader is left once the message name itself goes.
    for (const Pair* p = records_; p;) {
        const Pair* older = p->older;
        xfree(const_cast<Pair*>(p));
        p = older;
    }
}

} // namespace cohort
