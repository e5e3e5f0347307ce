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
        if (laggingRoom())
            lagging =
                static_cast<uint32_t*>(getZone()->allocBlock(laggingRoom() * sizeof(uint32_t)));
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
        // the writes, no swap needed.
        lastStepReads = std::min(pendingCount, readAheadRoom);
        if (pendingCount) {
            if (smallCells)
                storeInBytes();
            else
                storeInWords();
            writeBufferBehind = true;
        }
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

// The written cells lie all over a large tape: each one's cells are asked
// for a few writes before they are stored.
constexpr size_t StoreAhead = 16;

void TapeSpace::storeInBytes() {
    if (!allLagging && laggingCount + pendingCount <= laggingRoom()) {
        for (size_t i = 0; i < pendingCount; ++i)
            lagging[laggingCount++] = pending[i].cell;
    } else {
        allLagging = true;
    }
    cellsBehind = true;
    uint64_t* tally = countsValid ? counts : nullptr;
    for (size_t i = 0; i < pendingCount; ++i) {
        if (i + StoreAhead < pendingCount)
            __builtin_prefetch(&symbols[pending[i + StoreAhead].cell], 1);
        auto [cell, symbol] = pending[i];
        if (tally) {
            // The value replaced, after any earlier write to the cell.
            --tally[symbols[cell]];
            ++tally[symbol];
        }
        symbols[cell] = symbol;
    }
}

void TapeSpace::storeInWords() {
    uint64_t* tally = countsValid ? counts : nullptr;
    for (size_t i = 0; i < pendingCount; ++i) {
        if (i + StoreAhead < pendingCount) {
            __builtin_prefetch(&lattice[pending[i + StoreAhead].cell], 1);
            if (symbols) __builtin_prefetch(&symbols[pending[i + StoreAhead].cell], 1);
        }
        auto [cell, symbol] = pending[i];
        if (tally) {
            auto old = reinterpret_cast<uintptr_t>(lattice[cell]);
            if (old < 256) --tally[old];
            ++tally[symbol];
        }
        lattice[cell] = reinterpret_cast<id>(static_cast<intptr_t>(symbol));
        if (symbols) symbols[cell] = symbol;
    }
}

void TapeSpace::catchUpCells() {
    cellsBehind = false;
    if (allLagging) {
        for (size_t i = 0, n = cellCount(); i < n; ++i)
            lattice[i] = reinterpret_cast<id>(static_cast<intptr_t>(symbols[i]));
    } else {
        for (size_t i = 0; i < laggingCount; ++i)
            lattice[lagging[i]] = reinterpret_cast<id>(static_cast<intptr_t>(symbols[lagging[i]]));
    }
    laggingCount = 0;
    allLagging = false;
}

void TapeSpace::catchUpWriteBuffer() {
    readyCells(); // the words are copied, and an update after a settle starts from them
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
        if (lattice && smallCells) {
            for (size_t i = 0, n = cellCount(); i < n; ++i)
                ++counts[symbols[i]];
        } else if (lattice) {
            readyCells();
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
    // What writers read next, kept as long as they fit.
    auto* reads = static_cast<ReadNext*>(getZone()->allocBlock(capacity * sizeof(ReadNext)));
    std::memset(reads, 0, capacity * sizeof(ReadNext));
    if (readsNext) {
        std::memcpy(reads, readsNext, readAheadRoom * sizeof(ReadNext));
        getZone()->freeBlock_blockSize(readsNext, readAheadRoom * sizeof(ReadNext));
    }
    readsNext = reads;
    readAheadRoom = capacity;
    if (!rewritten) listRoom = capacity;
    return true;
}

void TapeSpace::putBeyondList(size_t cell, long symbol) {
    // A first step, or one that writes more than any before it, would
    // otherwise cost a copy of the whole tape.
    if (!rewritten && static_cast<unsigned long>(symbol) < 256 && growList(pendingCount + 1)) {
        pending[pendingCount++] = {static_cast<uint32_t>(cell), static_cast<uint8_t>(symbol)};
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
    smallCells = false;
    if (!symbols || !lattice) return;
    uintptr_t high = 0; // any bit above a byte's, in any cell
    for (size_t i = 0, n = cellCount(); i < n; ++i) {
        auto v = reinterpret_cast<uintptr_t>(lattice[i]);
        symbols[i] = static_cast<uint8_t>(v);
        high |= v >> 8;
    }
    smallCells = high == 0;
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
    if (readsNext) mapBlock(record, readsNext, readAheadRoom * sizeof(ReadNext));
    if (symbols) mapBlock(record, symbols, cellCount());
    if (lagging) mapBlock(record, lagging, laggingRoom() * sizeof(uint32_t));
    if (counts) mapBlock(record, counts, 256 * sizeof(uint64_t));
}

} // namespace cohort
