// The one-entry cache every message name keeps for perform: the class the
// message is mostly sent to and the entry that class runs for it.
//
// Any thread may read it while another replaces it: the pair is guarded by
// a sequence number (odd while a writer is at work), and a reader trusts
// what it read only when the number was even and unchanged around its
// reads. It is filled when empty and replaced only after many misses in a
// row, so sends that alternate between classes do not thrash it; they take
// the dispatch table, which costs hardly more.
#pragma once

#include <atomic>
#include <cstdint>

namespace cohort {

class Object;
class Class;
struct MessageName;

using PerformEntry = Object* (*)(Object* self, const MessageName* message, Object* a, Object* b,
                                 Object* c);

class SharedSendCache {
  public:
    // The entry cached for `receiverClass`, or null.
    PerformEntry entryFor(const Class* receiverClass) const {
        uint32_t before = sequence_.load(std::memory_order_acquire);
        const Class* c = class_.load(std::memory_order_relaxed);
        PerformEntry e = entry_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (c != receiverClass || (before & 1) ||
            sequence_.load(std::memory_order_relaxed) != before)
            return nullptr;
        return e;
    }

    // A send to `receiverClass` missed: remember its entry when the cache
    // is empty or has missed long enough.
    void missed(const Class* receiverClass, PerformEntry e) const {
        if (class_.load(std::memory_order_relaxed)) {
            // Racing counts may lose a miss; that only delays a replacement.
            uint32_t n = misses_.load(std::memory_order_relaxed) + 1;
            misses_.store(n, std::memory_order_relaxed);
            if (n < ReplaceAfter) return;
        }
        store(receiverClass, e);
    }

    // Forgets the pair (a dispatch table changed or a class went away).
    void clear() const {
        // Most caches are empty while classes are set up: no write for them.
        if (!class_.load(std::memory_order_relaxed) &&
            !(sequence_.load(std::memory_order_relaxed) & 1))
            return;
        while (!store(nullptr, nullptr)) {}
    }

  private:
    static constexpr uint32_t ReplaceAfter = 64;

    // False when another writer is at work (out of line: rare).
    bool store(const Class* c, PerformEntry e) const;

    mutable std::atomic<uint32_t> sequence_{0};
    mutable std::atomic<uint32_t> misses_{0};
    mutable std::atomic<const Class*> class_{nullptr};
    mutable std::atomic<PerformEntry> entry_{nullptr};
};

} // namespace cohort
