#include "defobj/LiveObjects.h"

#include "defobj/Zone.h"

namespace cohort {

constinit AddressSet liveObjectSet;

void AddressSet::rehash() {
    // Double when live addresses fill half the table, else only sweep tombs.
    size_t capacity = capacity_ == 0 ? 1024 : live_ * 4 >= capacity_ ? capacity_ * 2 : capacity_;
    Slot* old = slots_;
    size_t oldCapacity = capacity_;
    slots_ = static_cast<Slot*>(xcalloc(capacity, sizeof(Slot)));
    capacity_ = capacity;
    for (bits_ = 0; (size_t{1} << bits_) < capacity_;)
        ++bits_;
    used_ = live_ = 0;
    for (size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].address <= Tomb) continue;
        size_t j = slotFor(old[i].address);
        while (slots_[j].address != Empty)
            j = (j + 1) & (capacity_ - 1);
        slots_[j] = old[i];
        ++used_;
        ++live_;
    }
    xfree(old);
}

} // namespace cohort
