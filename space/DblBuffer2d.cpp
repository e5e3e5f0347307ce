/*
 * Keeps two cell buffers of equal size. createEnd allocates both, reads from wBuf1 and writes to
 * wBuf2. updateLattice swaps the roles and copies the new read buffer into the write buffer.
 */
#include "space/DblBuffer2d.h"

#include <cstring>
#include <utility>

namespace cohort {

COHORT_DEFINE_CLASS(DblBuffer2d) {
    c.creating();
    c.method<&DblBuffer2d::createEnd>("createEnd");
    c.using_();
    c.method<&DblBuffer2d::getNewLattice>("getNewLattice");
    c.method<&DblBuffer2d::updateLattice>("updateLattice");
    c.ivar<&DblBuffer2d::wBuf1>("wBuf1");
    c.ivar<&DblBuffer2d::wBuf2>("wBuf2");
    c.ivar<&DblBuffer2d::newLattice>("newLattice");
}

id DblBuffer2d::createEnd() {
    if (lattice) return this;
    checkSize("DblBuffer2d not initialized correctly.\n");
    // When deferToCopies answers true, the object returns before any buffer is allocated, leaving
    // lattice null.
    if (deferToCopies()) return this;
    wBuf1 = allocLattice();
    wBuf2 = allocLattice();
    lattice = wBuf1;
    newLattice = wBuf2;
    writeLattice = newLattice;
    makeOffsets();
    return CohortObject::createEnd();
}

id DblBuffer2d::updateLattice() {
    // The two pointers must be the two buffers, in either order; anything else warns and answers
    // nil without swapping.
    if (!((lattice == wBuf1 && newLattice == wBuf2) || (lattice == wBuf2 && newLattice == wBuf1))) {
        RAISE(WarningMessage, "DblBuffer2d: Sanity check failed when swapping lattice pointers!\n");
        return nullptr;
    }
    std::swap(lattice, newLattice);
    writeLattice = newLattice;
    // A lattice with zero cells skips the copy.
    if (size_t n = cellCount()) std::memcpy(newLattice, lattice, n * sizeof(id));
    return this;
}

void DblBuffer2d::mapAllocations(MapAllocations* record) {
    // `lattice` is one of the two buffers, not a block of its own.
    record->zone = getZone();
    // Each buffer is recorded once with cellCount ids, and the offsets block with one int per row
    // (cellsY).
    for (id* buffer : {wBuf1, wBuf2})
        if (buffer) mapBlock(record, buffer, cellCount() * sizeof(id));
    if (offsets) mapBlock(record, offsets, cellsY * sizeof(int));
}

} // namespace cohort
