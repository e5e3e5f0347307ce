// IdentityTable: addresses of objects with the identity each had when it was
// noted (liveIdentity). An entry stands only while that same object lives
// there: a later object at the address is another. Entries of dropped
// objects are cleared now and then, so that a long run of scripts does not
// grow the table without end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "defobj/Object_s.h"

namespace cohort {

class IdentityTable {
  public:
    explicit IdentityTable(size_t firstPrune) : pruneAt(firstPrune), leastPrune(firstPrune) {}

    void note(const void* address, uint64_t identity) {
        if (entries.size() >= pruneAt) {
            std::erase_if(entries,
                          [](const auto& e) { return !isSameLiveObject(e.first, e.second); });
            pruneAt = std::max(leastPrune, 2 * entries.size());
        }
        entries[address] = identity;
    }
    void forget(const void* address) { entries.erase(address); }

    // Noted, and the object noted still lives there.
    bool holds(const void* address) const {
        auto found = entries.find(address);
        return found != entries.end() && isSameLiveObject(address, found->second);
    }
    // Noted for an object that no longer lives there.
    bool notedForAnother(const void* address) const {
        auto found = entries.find(address);
        return found != entries.end() && !isSameLiveObject(address, found->second);
    }

  private:
    std::unordered_map<const void*, uint64_t> entries;
    size_t pruneAt, leastPrune;
};

} // namespace cohort
