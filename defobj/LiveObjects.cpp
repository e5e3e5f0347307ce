#include "defobj/LiveObjects.h"

#include "defobj/Zone.h"

namespace cohort {

constinit AddressSet liveObjectSet;

void AddressSet::rehash() {
    // Double when live addresses fill half the table, else only sweep tombs.
    size_t capacity = capacity_ == 0 ? 1024 : live_ * 4 >= capacity_ ? capacity_ * 2 : capacity_;
    uintptr_t* old = slots_;
    uint64_t* oldSerials = serials_;
    size_t oldCapacity = capacity_;
    slots_ = static_cast<uintptr_t*>(xcalloc(capacity, sizeof(uintptr_t)));
    serials_ = static_cast<uint64_t*>(xcalloc(capacity, sizeof(uint64_t)));
    capacity_ = capacity;
    for (bits_ = 0; (size_t{1} << bits_) < capacity_;) ++bits_;
    used_ = live_ = 0;
    for (size_t i = 0; i < oldCapacity; ++i)
        if (old[i] > Tomb) place(old[i], oldSerials[i]);
    xfree(old);
    xfree(oldSerials);
}

} // namespace cohort
