/*
 * Holds the one live map the zone reports to, and its out-of-line parts: the zeroed middle tables
 * and leaves that word() makes on demand, serials given on first request, the check against the
 * ring of recent addresses, and the regrowing of an address set.
 */
#include "defobj/LiveObjects.h"

#include "defobj/Zone.h"

namespace cohort {

constinit LiveMap liveObjectSet;

uint64_t** LiveMap::newMid() {
    return static_cast<uint64_t**>(xcalloc(MidSize, sizeof(uint64_t*)));
}

uint64_t* LiveMap::newLeaf() {
    // Live bits, then watched bits.
    return static_cast<uint64_t*>(xcalloc(2 * WatchedWords, sizeof(uint64_t)));
}

uint64_t LiveMap::serialOf(uintptr_t a) {
    if (!contains(a)) return 0;
    uint64_t* w = word(a, false);
    if (w) {
        // A set watched bit means watched_ already holds the address, so insertNew skips its
        // search; an address beyond Limit has no leaf and no bit, so insert searches first.
        if (!(w[WatchedWords] & bit(a))) {
            w[WatchedWords] |= bit(a);
            watched_.insertNew(a);
        }
    } else {
        watched_.insert(a);
    }
    return watched_.serialOf(a);
}

bool LiveMap::madeSince(uintptr_t a, uint64_t before) const {
    if (!contains(a)) return false;
    // Walks back over at most Recent counts: with made_ 1000 and before 990, it checks n from 1000
    // down to 991, each slot taken as n modulo 256.
    for (uint64_t n = made_; n > before && made_ - n < Recent; --n)
        if (recent_[n % Recent] == a) return true;
    return false;
}

void AddressSet::rehash() {
    // Double when live addresses fill half the table, else only sweep tombs.
    size_t capacity = capacity_ == 0 ? 1024 : live_ * 4 >= capacity_ ? capacity_ * 2 : capacity_;
    Slot* old = slots_;
    size_t oldCapacity = capacity_;
    slots_ = static_cast<Slot*>(xcalloc(capacity, sizeof(Slot)));
    capacity_ = capacity;
    // bits_ must match the new capacity before slotFor places anything below.
    for (bits_ = 0; (size_t{1} << bits_) < capacity_;)
        ++bits_;
    used_ = live_ = 0;
    for (size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].address <= Tomb) continue;
        size_t j = slotFor(old[i].address);
        while (slots_[j].address != Empty)
            j = (j + 1) & (capacity_ - 1);
        // The whole slot moves, so each address keeps the serial it was given.
        slots_[j] = old[i];
        ++used_;
        ++live_;
    }
    xfree(old);
}

} // namespace cohort
