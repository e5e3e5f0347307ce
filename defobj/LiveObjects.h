// The addresses of the live zone objects, population and component objects
// alike: what decides, in constant time and without reading through it,
// whether an address written in text names an object.
#pragma once

#include <cstddef>
#include <cstdint>

// The toolkit releases nothing at exit, and an error ends the program where
// it stands: objects alive then are not leaks. Sanitized builds keep every
// live object's address in a table, where LeakSanitizer finds it.
#if defined(__SANITIZE_ADDRESS__)
#define COHORT_KEEP_LIVE_ADDRESSES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COHORT_KEEP_LIVE_ADDRESSES 1
#endif
#endif

namespace cohort {

// An open-addressing set of addresses: no allocation per insertion and no
// guard on the way in, so that creation stays as cheap as the zone makes it.
//
// Each address in the set carries a serial number, given at insertion from a
// counter that never goes back: an address freed and then reused by a new
// object gets a new serial, so a holder that remembered the serial of the
// object it was given can tell that object from its successor.
class AddressSet {
  public:
    void insert(uintptr_t a) {
        if (!contains(a)) insertNew(a);
    }
    // `a` is known not to be in the set (memory just allocated, whose
    // address left the set when it was last freed): no search for it.
    void insertNew(uintptr_t a) {
        if ((used_ + 1) * 2 > capacity_) [[unlikely]]
            rehash();
        size_t i = slotFor(a);
        while (slots_[i].address > Tomb)
            i = (i + 1) & (capacity_ - 1);
        if (slots_[i].address == Empty) ++used_;
        slots_[i] = {a, ++lastSerial_};
        ++live_;
    }
    // The serial of `a`, or 0 when `a` is not in the set.
    uint64_t serialOf(uintptr_t a) const {
        const Slot* s = find(a);
        return s ? s->serial : 0;
    }
    void erase(uintptr_t a) {
        if (Slot* s = const_cast<Slot*>(find(a))) {
            s->address = Tomb;
            --live_;
            ++erased_;
        }
    }
    // Addresses erased so far: it only grows, so a caller that saw it
    // unchanged knows that nothing left the set meanwhile.
    uint64_t erasures() const { return erased_; }
    // The serial given last: an address whose serial is greater was
    // inserted since it was read.
    uint64_t lastSerial() const { return lastSerial_; }
    bool contains(uintptr_t a) const { return find(a) != nullptr; }

  private:
    static constexpr uintptr_t Empty = 0, Tomb = 1; // no object lives at 0 or 1

    // An address and its serial side by side: one cache line per lookup.
    struct Slot {
        uintptr_t address;
        uint64_t serial;
    };

    const Slot* find(uintptr_t a) const {
        if (!capacity_ || a <= Tomb) return nullptr;
        for (size_t i = slotFor(a); slots_[i].address != Empty; i = (i + 1) & (capacity_ - 1))
            if (slots_[i].address == a) return &slots_[i];
        return nullptr;
    }
    size_t slotFor(uintptr_t a) const {
        return static_cast<size_t>(((a >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }
    void rehash(); // grows, or sweeps the tombs out

    Slot* slots_ = nullptr;
    uint64_t lastSerial_ = 0, erased_ = 0;
    size_t capacity_ = 0, used_ = 0, live_ = 0;
    unsigned bits_ = 0;
};

// Every zone object that has been allocated and not yet freed, as one bit
// per 8 bytes of the address space where objects lie: making or freeing an
// object sets or clears a bit next to the bits of the objects made just
// before it, so creation meets no cache miss however many objects there are
// (a set of addresses, hashed, would scatter them over memory). With the
// second bit below, the map takes 1/32 of the memory the objects lie in.
//
// An object's identity (its serial, below) is taken only when someone asks
// for it: the object is then entered in a set of watched addresses, and a
// second bit tells, when it is freed, that it leaves that set too.
class LiveMap {
  public:
    void insert(uintptr_t a) {
        ++made_;
        recent_[made_ % Recent] = a;
#ifdef COHORT_KEEP_LIVE_ADDRESSES
        reachable_.insert(a);
#endif
        if (uint64_t* w = word(a, true)) [[likely]]
            w[0] |= bit(a);
        else
            far_.insert(a);
    }
    void erase(uintptr_t a) {
        ++freed_;
#ifdef COHORT_KEEP_LIVE_ADDRESSES
        reachable_.erase(a);
#endif
        uint64_t* w = word(a, false);
        if (!w) {
            far_.erase(a);
            watched_.erase(a);
            return;
        }
        w[0] &= ~bit(a);
        if (w[WatchedWords] & bit(a)) [[unlikely]] {
            w[WatchedWords] &= ~bit(a);
            watched_.erase(a);
        }
    }
    bool contains(uintptr_t a) const {
        if (a & (Granule - 1)) return false;
        const uint64_t* w = const_cast<LiveMap*>(this)->word(a, false);
        if (!w) return a >= Limit && far_.contains(a);
        return w[0] & bit(a);
    }
    // The serial of the live object at `a`, given now when it had none; 0
    // when no live object is there.
    uint64_t serialOf(uintptr_t a);
    // The serial of the live object at `a` when it has been given one, else 0.
    uint64_t givenSerialOf(uintptr_t a) const {
        if (!contains(a)) return 0;
        const uint64_t* w = const_cast<LiveMap*>(this)->word(a, false);
        if (w && !(w[WatchedWords] & bit(a))) return 0;
        return watched_.serialOf(a);
    }
    uint64_t erasures() const { return freed_; }
    uint64_t made() const { return made_; }
    // Whether the object at `a` is one of those made after the count of
    // objects made was `before`. Only the last Recent objects are known: an
    // older one is answered false.
    bool madeSince(uintptr_t a, uint64_t before) const;

  private:
    static constexpr uintptr_t Granule = 8;
    // Addresses below Limit are mapped: a leaf per MiB, a middle table per
    // 16 GiB; above it (never, on the usual 47-bit user space) a set serves.
    static constexpr unsigned LeafShift = 20, MidShift = 34, TopBits = 14;
    static constexpr uintptr_t Limit = uintptr_t{1} << (MidShift + TopBits);
    static constexpr size_t MidSize = size_t{1} << (MidShift - LeafShift);
    static constexpr size_t WatchedWords = (size_t{1} << (LeafShift - 3)) / 64;
    static constexpr size_t Recent = 256;

    static uint64_t bit(uintptr_t a) { return uint64_t{1} << ((a >> 3) & 63); }
    // The word of `a`'s live bits (its watched bits lie WatchedWords
    // further); null when `a` has no leaf (and `make` is false, or `a` is
    // beyond Limit).
    uint64_t* word(uintptr_t a, bool make) {
        if (a >= Limit) [[unlikely]]
            return nullptr;
        uint64_t** mid = top_[a >> MidShift];
        if (!mid) [[unlikely]] {
            if (!make) return nullptr;
            mid = top_[a >> MidShift] = newMid();
        }
        uint64_t* leaf = mid[(a >> LeafShift) & (MidSize - 1)];
        if (!leaf) [[unlikely]] {
            if (!make) return nullptr;
            leaf = mid[(a >> LeafShift) & (MidSize - 1)] = newLeaf();
        }
        return leaf + ((a & ((uintptr_t{1} << LeafShift) - 1)) >> 9);
    }
    static uint64_t** newMid();
    static uint64_t* newLeaf();

    uint64_t** top_[size_t{1} << TopBits] = {};
    uint64_t made_ = 0, freed_ = 0;
    uintptr_t recent_[Recent] = {};
    AddressSet watched_; // objects whose serial was asked for
    AddressSet far_;     // live objects beyond Limit
#ifdef COHORT_KEEP_LIVE_ADDRESSES
    AddressSet reachable_;
#endif
};

extern constinit LiveMap liveObjectSet;

// `object` is memory just allocated for a zone object.
inline void noteLiveObject(const void* object) {
    liveObjectSet.insert(reinterpret_cast<uintptr_t>(object));
}
inline void noteFreedObject(const void* object) {
    liveObjectSet.erase(reinterpret_cast<uintptr_t>(object));
}

// Zone objects freed so far (never goes back): a loop that may free objects
// compares it before asking after one object by the costlier lookup.
inline uint64_t zoneObjectsFreed() { return liveObjectSet.erasures(); }

// Zone objects made so far (never goes back): what madeSince compares.
inline uint64_t zoneObjectsMade() { return liveObjectSet.made(); }

// Whether the live zone object at `object` was made after zoneObjectsMade()
// answered `before`. Only the most recent objects are remembered: false for
// an object made long ago, and for one made since among very many others.
inline bool madeSince(const void* object, uint64_t before) {
    return liveObjectSet.madeSince(reinterpret_cast<uintptr_t>(object), before);
}

// Whether `object` is such an object and has not been freed (never reads
// through `object`).
inline bool isLiveZoneObject(const void* object) {
    return liveObjectSet.contains(reinterpret_cast<uintptr_t>(object));
}

// The serial of the live zone object at `object`, or 0 when there is none:
// never 0 for a live zone object, and never the same for two of them, even
// at one address one after the other. Given on first request.
inline uint64_t liveZoneSerial(const void* object) {
    return liveObjectSet.serialOf(reinterpret_cast<uintptr_t>(object));
}

// The same, without giving one: 0 also for a live object nobody asked about.
inline uint64_t givenZoneSerial(const void* object) {
    return liveObjectSet.givenSerialOf(reinterpret_cast<uintptr_t>(object));
}

} // namespace cohort
