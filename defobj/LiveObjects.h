// The addresses of the live zone objects, population and component objects
// alike: what decides, in constant time and without reading through it,
// whether an address written in text names an object.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Every zone object that has been allocated and not yet freed.
extern constinit AddressSet liveObjectSet;

// `object` is memory just allocated for a zone object.
inline void noteLiveObject(const void* object) {
    liveObjectSet.insertNew(reinterpret_cast<uintptr_t>(object));
}
inline void noteFreedObject(const void* object) {
    liveObjectSet.erase(reinterpret_cast<uintptr_t>(object));
}

// Zone objects freed so far (never goes back): a loop that may free objects
// compares it before asking after one object by the costlier lookup.
inline uint64_t zoneObjectsFreed() { return liveObjectSet.erasures(); }

// The serial of the zone object made last: one made since has a greater
// serial (liveZoneSerial).
inline uint64_t zoneObjectsMade() { return liveObjectSet.lastSerial(); }

// Whether `object` is such an object and has not been freed (never reads
// through `object`).
inline bool isLiveZoneObject(const void* object) {
    return liveObjectSet.contains(reinterpret_cast<uintptr_t>(object));
}

// The serial of the live zone object at `object`, or 0 when there is none:
// never 0 for a live zone object, and never the same for two of them, even
// at one address one after the other.
inline uint64_t liveZoneSerial(const void* object) {
    return liveObjectSet.serialOf(reinterpret_cast<uintptr_t>(object));
}

} // namespace cohort
