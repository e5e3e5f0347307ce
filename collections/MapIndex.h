// Indexes on maps: a list index on the map's entries, answering the
// entries' members and keys.
#pragma once

#include "collections/Index_any.h"
#include "collections/Map.h"

namespace cohort {

class MapIndex_c : public Index_any {
    COHORT_CLASS(MapIndex_c, Index_any)

    id listIndex = nullptr; // walks the map's internal list (or a permutation of it)
    // As its walk of the entries is.
    const char* unusableReason() const override {
        if (const char* why = Superclass::unusableReason()) return why;
        if (collection && map()->privateKeys() && !map()->walkableKeys)
            return "walks a map whose keys are of its owner's own kind: only its owner uses it";
        return listIndex ? static_cast<const Object_s*>(listIndex)->unusableReason() : nullptr;
    }

    const char* textRefusal(Sel message) const override;

    id next() override;
    id prev() override;
    id get() override;
    // The same, also storing the entry's key through `key` when not null.
    id next(id* key);
    id prev(id* key);
    id get(id* key);
    id getKey();
    id replace(id anObject);
    id remove() override;
    id getLoc() override;
    void setLoc(id locSymbol) override;
    int getOffset() override;
    id setOffset(int offset) override;
    id setKey(id key);

    void mapAllocations(MapAllocations* record) override;

    Map_c* map() const { return static_cast<Map_c*>(collection); }
    Index_any* entryIndex() const { return static_cast<Index_any*>(listIndex); }
    static MapEntry* entryOf(id listMember) { return reinterpret_cast<MapEntry*>(listMember); }
};

} // namespace cohort
