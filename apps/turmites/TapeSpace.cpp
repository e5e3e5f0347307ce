#include "TapeSpace.h"

#include <algorithm>
#include <cstring>

namespace cohort {

namespace {

// The text form of putValue:atX:Y:, checked, and tracked as a turmite's
// write is.
id checkedPutSymbol(TapeSpace* self, long v, unsigned x, unsigned y) {
    self->checkCell("putValue:atX:Y:", x, y);
    self->putSymbol(v, x, y);
    return self;
}

} // namespace

COHORT_DEFINE_CLASS(TapeSpace) {
    c.using_();
    c.method<&TapeSpace::initializeLattice>("initializeLattice");
    c.method<&TapeSpace::stepWorld>("stepWorld");
    c.method<&TapeSpace::getSizeX>("getSizeX");
    c.method<&TapeSpace::getSizeY>("getSizeY");
    c.method<&TapeSpace::updateLattice>("updateLattice");
    c.method<&checkedPutSymbol>("putValue:atX:Y:");
    c.method<&TapeSpace::fillWithObject>("fillWithObject:").nilOk();
    c.method<&TapeSpace::fillWithValue>("fillWithValue:");
    c.method<&TapeSpace::fastFillWithObject>("fastFillWithObject:").nilOk();
    c.method<&TapeSpace::fastFillWithValue>("fastFillWithValue:");
}

id TapeSpace::initializeLattice() {
    if (!hasCells()) return this; // a customized prototype has none
    unsigned xs = Discrete2d::getSizeX(), ys = Discrete2d::getSizeY();
    for (unsigned x = 0; x < xs; ++x)
        for (unsigned y = 0; y < ys; ++y)
            putValue_atX_Y(0, x, y);
    rewritten = true;
    updateLattice();
    return this;
}

id TapeSpace::updateLattice() {
    if (!hasCells()) return this;
    if (rewritten || writtenCount > writtenCapacity) {
        if (!DblBuffer2d::updateLattice()) return nullptr;
        // Room for as many writes as this step made, so that the next steps
        // carry their cells over one by one (up to the whole tape, where a
        // copy is as good).
        size_t wanted = std::min(writtenCount, cellCount());
        if (wanted > writtenCapacity) {
            zbits |= ZoneBitAllocations;
            size_t capacity = std::min(std::max<size_t>(2 * wanted, 64), cellCount());
            auto* more = static_cast<uint32_t*>(getZone()->allocBlock(capacity * sizeof(uint32_t)));
            if (written)
                getZone()->freeBlock_blockSize(written, writtenCapacity * sizeof(uint32_t));
            written = more;
            writtenCapacity = capacity;
        }
        rewritten = false;
        writtenCount = 0;
        return this;
    }
    if (!((lattice == wBuf1 && newLattice == wBuf2) || (lattice == wBuf2 && newLattice == wBuf1))) {
        RAISE(WarningMessage, "DblBuffer2d: Sanity check failed when swapping lattice pointers!\n");
        return nullptr;
    }
    std::swap(lattice, newLattice);
    writeLattice = newLattice;
    for (size_t i = 0; i < writtenCount; ++i)
        newLattice[written[i]] = lattice[written[i]];
    writtenCount = 0;
    return this;
}

id TapeSpace::putObject_atX_Y(id anObject, unsigned x, unsigned y) {
    rewritten = true;
    return Ca2d::putObject_atX_Y(anObject, x, y);
}

id TapeSpace::fastFillWithObject(id anObject) {
    rewritten = true;
    return Ca2d::fastFillWithObject(anObject);
}

id TapeSpace::fastFillWithValue(long v) {
    rewritten = true;
    return Ca2d::fastFillWithValue(v);
}

id TapeSpace::fillWithObject(id anObject) {
    rewritten = true;
    return Ca2d::fillWithObject(anObject);
}

id TapeSpace::fillWithValue(long v) {
    rewritten = true;
    return Ca2d::fillWithValue(v);
}

void TapeSpace::mapAllocations(MapAllocations* record) {
    Ca2d::mapAllocations(record);
    if (written) mapBlock(record, written, writtenCapacity * sizeof(uint32_t));
}

} // namespace cohort
