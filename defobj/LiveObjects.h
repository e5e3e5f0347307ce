// The addresses of the live zone objects, population and component objects
// alike: what decides, in constant time and without reading through it,
// whether an address written in text names an object.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cohort {

// An open-addressing set of addresses: no allocation per insertion and no
// guard on the way in, so that creation stays as cheap as the zone makes it.
class AddressSet {
  public:
    void insert(uintptr_t a) {
        if ((used_ + 1) * 2 > capacity_) rehash();
        size_t i = slotFor(a), tomb = capacity_;
        for (; slots_[i] != Empty; i = (i + 1) & (capacity_ - 1)) {
            if (slots_[i] == a) return;
            if (slots_[i] == Tomb && tomb == capacity_) tomb = i;
        }
        if (tomb != capacity_) {
            slots_[tomb] = a;
        } else {
            slots_[i] = a;
            ++used_;
        }
        ++live_;
    }
    void erase(uintptr_t a) {
        if (!capacity_) return;
        for (size_t i = slotFor(a); slots_[i] != Empty; i = (i + 1) & (capacity_ - 1))
            if (slots_[i] == a) {
                slots_[i] = Tomb;
                --live_;
                return;
            }
    }
    bool contains(uintptr_t a) const {
        if (!capacity_ || a <= Tomb) return false;
        for (size_t i = slotFor(a); slots_[i] != Empty; i = (i + 1) & (capacity_ - 1))
            if (slots_[i] == a) return true;
        return false;
    }

  private:
    static constexpr uintptr_t Empty = 0, Tomb = 1; // no object lives at 0 or 1

    size_t slotFor(uintptr_t a) const {
        return static_cast<size_t>(((a >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }
    void rehash(); // grows, or sweeps the tombs out

    uintptr_t* slots_ = nullptr;
    size_t capacity_ = 0, used_ = 0, live_ = 0;
    unsigned bits_ = 0;
};

// Every zone object that has been allocated and not yet freed.
extern constinit AddressSet liveObjectSet;

inline void noteLiveObject(const void* object) {
    liveObjectSet.insert(reinterpret_cast<uintptr_t>(object));
}
inline void noteFreedObject(const void* object) {
    liveObjectSet.erase(reinterpret_cast<uintptr_t>(object));
}

// Whether `object` is such an object and has not been freed (never reads
// through `object`).
inline bool isLiveZoneObject(const void* object) {
    return liveObjectSet.contains(reinterpret_cast<uintptr_t>(object));
}

} // namespace cohort
