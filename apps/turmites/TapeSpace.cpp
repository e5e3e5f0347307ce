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
    c.method<&TapeSpace::getNewLattice>("getNewLattice");
    c.method<&checkedPutSymbol>("putValue:atX:Y:");
    c.method<&TapeSpace::fillWithObject>("fillWithObject:").nilOk();
    c.method<&TapeSpace::fillWithValue>("fillWithValue:");
    c.method<&TapeSpace::fastFillWithObject>("fastFillWithObject:").nilOk();
    c.method<&TapeSpace::fastFillWithValue>("fastFillWithValue:");
}

id TapeSpace::initializeLattice() {
    if (!hasCells()) return this; // a customized prototype has none
    if (!symbols) {
        zbits |= ZoneBitAllocations;
        symbols = static_cast<uint8_t*>(getZone()->allocBlock(cellCount()));
    }
    settleWrites();
    unsigned xs = Discrete2d::getSizeX(), ys = Discrete2d::getSizeY();
    for (unsigned x = 0; x < xs; ++x)
        for (unsigned y = 0; y < ys; ++y)
            putValue_atX_Y(0, x, y);
    updateLattice();
    return this;
}

id TapeSpace::updateLattice() {
    if (!hasCells()) return this;
    if (!rewritten) {
        // Only the list changed since the last update: the read buffer takes
        // the writes, no swap needed. The written cells lie all over a large
        // tape: each one's word and byte are asked for a few writes before
        // they are stored.
        constexpr size_t Ahead = 16;
        uint64_t* tally = countsValid ? counts : nullptr;
        for (size_t i = 0; i < pendingCount; ++i) {
            if (i + Ahead < pendingCount) {
                __builtin_prefetch(&lattice[pending[i + Ahead].cell], 1);
                if (symbols) __builtin_prefetch(&symbols[pending[i + Ahead].cell], 1);
            }
            auto [cell, symbol] = pending[i];
            if (tally) {
                // The value replaced, after any earlier write to the cell.
                auto old = reinterpret_cast<uintptr_t>(lattice[cell]);
                if (old < 256) --tally[old];
                if (static_cast<unsigned long>(symbol) < 256) ++tally[symbol];
            }
            lattice[cell] = reinterpret_cast<id>(static_cast<intptr_t>(symbol));
            if (symbols) symbols[cell] = static_cast<uint8_t>(symbol);
        }
        writeBufferBehind = writeBufferBehind || pendingCount > 0;
        pendingCount = 0;
        stepWrites = 0;
        return this;
    }
    settleWrites();
    if (!DblBuffer2d::updateLattice()) return nullptr;
    // Room for as many writes as this step made, so that the next steps
    // list theirs.
    growList(stepWrites);
    rewritten = false;
    listRoom = pendingCapacity;
    stepWrites = 0;
    refreshSymbols();
    return this;
}

void TapeSpace::catchUpWriteBuffer() {
    if (!writeBufferBehind) return;
    std::memcpy(newLattice, lattice, cellCount() * sizeof(id));
    writeBufferBehind = false;
}

id* TapeSpace::getNewLattice() {
    if (!pendingCount)
        catchUpWriteBuffer();
    else
        settleWrites(); // where a plain double buffer has them
    return newLattice;
}

const uint64_t* TapeSpace::symbolCounts() {
    if (!counts) {
        zbits |= ZoneBitAllocations;
        counts = static_cast<uint64_t*>(getZone()->allocBlock(256 * sizeof(uint64_t)));
    }
    if (!countsValid) {
        std::fill(counts, counts + 256, 0);
        if (lattice) {
            for (size_t i = 0, n = cellCount(); i < n; ++i) {
                auto v = reinterpret_cast<uintptr_t>(lattice[i]);
                if (v < 256) ++counts[v];
            }
        }
        countsValid = lattice != nullptr;
    }
    return counts;
}

void TapeSpace::settleWrites() {
    countsValid = false; // the read buffer may now change other than by the list
    catchUpWriteBuffer();
    for (size_t i = 0; i < pendingCount; ++i)
        writeLattice[pending[i].cell] =
            reinterpret_cast<id>(static_cast<intptr_t>(pending[i].symbol));
    stepWrites += pendingCount;
    pendingCount = 0;
    rewritten = true;
    listRoom = 0;
}

void TapeSpace::putDirectly(size_t cell, long symbol) {
    settleWrites();
    writeLattice[cell] = reinterpret_cast<id>(static_cast<intptr_t>(symbol));
}

bool TapeSpace::growList(size_t wanted) {
    if (wanted <= pendingCapacity) return true;
    // Up to the whole tape, where a copy is as good.
    if (pendingCapacity >= cellCount()) return false;
    zbits |= ZoneBitAllocations;
    size_t capacity = std::min(std::max<size_t>(2 * wanted, 64), cellCount());
    auto* more = static_cast<Write*>(getZone()->allocBlock(capacity * sizeof(Write)));
    if (pending) {
        std::memcpy(more, pending, pendingCount * sizeof(Write));
        getZone()->freeBlock_blockSize(pending, pendingCapacity * sizeof(Write));
    }
    pending = more;
    pendingCapacity = capacity;
    if (!rewritten) listRoom = capacity;
    return true;
}

void TapeSpace::putBeyondList(size_t cell, long symbol) {
    // A first step, or one that writes more than any before it, would
    // otherwise cost a copy of the whole tape.
    if (!rewritten && growList(pendingCount + 1)) {
        pending[pendingCount++] = {static_cast<uint32_t>(cell), symbol};
    } else {
        putDirectly(cell, symbol);
        ++stepWrites;
    }
}

void TapeSpace::willRewriteCells() {
    settleWrites();
}

void TapeSpace::refreshSymbols() {
    countsValid = false;
    if (!symbols || !lattice) return;
    for (size_t i = 0, n = cellCount(); i < n; ++i)
        symbols[i] = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(lattice[i]));
}

id TapeSpace::putObject_atX_Y(id anObject, unsigned x, unsigned y) {
    settleWrites();
    return Ca2d::putObject_atX_Y(anObject, x, y);
}

// These two write the read buffer itself: the bytes follow at once.
id TapeSpace::fastFillWithObject(id anObject) {
    settleWrites();
    Ca2d::fastFillWithObject(anObject);
    refreshSymbols();
    return this;
}

id TapeSpace::fastFillWithValue(long v) {
    return fastFillWithObject(reinterpret_cast<id>(static_cast<intptr_t>(v)));
}

id TapeSpace::fillWithObject(id anObject) {
    settleWrites();
    return Ca2d::fillWithObject(anObject);
}

id TapeSpace::fillWithValue(long v) {
    settleWrites();
    return Ca2d::fillWithValue(v);
}

void TapeSpace::mapAllocations(MapAllocations* record) {
    Ca2d::mapAllocations(record);
    if (pending) mapBlock(record, pending, pendingCapacity * sizeof(Write));
    if (symbols) mapBlock(record, symbols, cellCount());
    if (counts) mapBlock(record, counts, 256 * sizeof(uint64_t));
}

} // namespace cohort
