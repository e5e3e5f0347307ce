// Map entries taken out of maps, kept for the next insertions.
//
// A model container's synchronization schedule takes each merge action out
// of its entry when it runs and puts it back at its next time, every time
// step; its activation orders do the same with their entries. Kept entries
// make those insertions free of allocation. The blocks stay counted as the
// zone's blocks while in a map, as allocBlock counts them. Under
// AddressSanitizer a kept entry is poisoned, so a read of an entry that left
// its map is still caught.
#pragma once

#include "collections/MapTree.h"

namespace cohort {

class Zone_c;

// An entry block for a map of `zone` (a kept one when there is one).
MapEntry* takeEntry(Zone_c* zone);
// Gives back the block of an entry that left its map of `zone`.
void giveEntry(Zone_c* zone, MapEntry* entry);

} // namespace cohort
