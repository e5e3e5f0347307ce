// The one-entry cache every message name keeps for perform: the class the
// message is mostly sent to and the entry that class runs for it.
//
// Any thread may read it while another replaces it. The pair sits in a
// record that never changes once published, and the cache is one atomic
// word pointing at it: a reader loads the word and compares the record's
// class, with no fence and no retry. Records are never freed while the
// cache lives (a reader may still hold one); each cache keeps the records
// it ever published and publishes an equal one again instead of making a
// new one, so they stay as few as the pairs it has seen. It is filled when
// empty and replaced only after many misses in a row, so sends that
// alternate between classes do not thrash it; they take the dispatch
// table, which costs hardly more.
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
    SharedSendCache() = default;
    SharedSendCache(const SharedSendCache&) = delete;
    SharedSendCache& operator=(const SharedSendCache&) = delete;
    ~SharedSendCache();

    // A cache that stays empty, read for a null message.
    static const SharedSendCache none;

    // The pair cached now: its class is never null, so a class that matches
    // has its entry (an empty cache matches none). Acquire: the record's
    // words were written before it was published (a plain load on x86).
    struct Pair {
        const Class* cls;
        PerformEntry entry;
        const Pair* older; // the records published before, for reuse
    };
    const Pair& current() const { return *pair_.load(std::memory_order_acquire); }
    // The entry cached for `receiverClass`, or null.
    PerformEntry entryFor(const Class* receiverClass) const {
        const Pair& p = current();
        return p.cls == receiverClass ? p.entry : nullptr;
    }

    // A send to `receiverClass` missed: remember its entry when the cache
    // is empty or has missed long enough.
    void missed(const Class* receiverClass, PerformEntry e) const {
        if (pair_.load(std::memory_order_relaxed) != &empty) {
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
        if (pair_.load(std::memory_order_relaxed) == &empty &&
            !writing_.load(std::memory_order_relaxed))
            return;
        clearNow();
    }

  private:
    static constexpr uint32_t ReplaceAfter = 64;
    // What an empty cache points at: no class matches it.
    static const Pair empty;

    // Publishes the pair; gives up when another writer is at work (out of
    // line: rare).
    void store(const Class* c, PerformEntry e) const;
    // Waits for a writer at work, so that it cannot publish a pair after.
    void clearNow() const;

    mutable std::atomic<const Pair*> pair_{&empty};
    mutable std::atomic<uint32_t> misses_{0};
    // Writers take turns on the records (readers never look at it).
    mutable std::atomic<bool> writing_{false};
    mutable const Pair* records_ = nullptr;
};

} // namespace cohort
