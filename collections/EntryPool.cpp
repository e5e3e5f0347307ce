#include "collections/EntryPool.h"

#include "defobj/Zone.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#define COHORT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define COHORT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define COHORT_POISON(p, n) ((void)(p), (void)(n))
#define COHORT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace cohort {

namespace {

// Enough for the merge actions of large models; beyond it blocks go back to
// the system allocator.
constexpr unsigned Kept = 4096;

// A plain array rather than a chain through the blocks: a poisoned block
// must not be the only place that points at the next one (the leak checker
// would not see it).
constinit MapEntry* spares[Kept] = {};
constinit unsigned spareCount = 0;

} // namespace

MapEntry* takeEntry(Zone_c* zone) {
    if (!spareCount) return static_cast<MapEntry*>(zone->allocPartBlock(sizeof(MapEntry)));
    MapEntry* entry = spares[--spareCount];
    COHORT_UNPOISON(entry, sizeof(MapEntry));
    // Counted as allocBlock counts.
    ++zone->blockCount;
    zone->blockTotal += sizeof(MapEntry);
    return entry;
}

void giveEntry(Zone_c* zone, MapEntry* entry) {
    if (spareCount == Kept) {
        zone->freePartBlock(entry, sizeof(MapEntry));
        return;
    }
    --zone->blockCount;
    zone->blockTotal -= sizeof(MapEntry);
    spares[spareCount++] = entry;
    COHORT_POISON(entry, sizeof(MapEntry));
}

} // namespace cohort
