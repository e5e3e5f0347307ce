/*
 * Registers the lattice's messages for scripts and probes, and implements creation, filling,
 * copying and grey-map loading on top of the inline cell accessors in the header. Creation runs in
 * order: setSizeX:Y: records the size, and createEnd checks it. Under customization, createEnd
 * defers allocation to each copy; otherwise it allocates the zeroed cells, points writeLattice at
 * them and builds the row offsets. The cell messages reachable from text go through wrappers that
 * check the coordinates first, while C++ callers use the unchecked members directly. Reads first
 * bring lagging cells up to date with readyCells, and writes go through writeLattice.
 */
#include "space/Discrete2d.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>

#include "simtools/InFile.h"
#include "space/GreyMap.h"

namespace cohort {

namespace {

// ---- The registered (text-reachable) forms of the cell messages ---------------------

id checkedGetObject(Discrete2d* self, unsigned x, unsigned y) {
    self->checkCell("getObjectAtX:Y:", x, y);
    // readyCells is sent once here because the inline getter reads the raw word, which a subclass
    // may let lag.
    self->readyCells();
    id word = self->getObjectAtX_Y(x, y);
    if (!word) return nullptr;
    // A cell may hold a number or an object dropped since: only a live
    // object is handed to a script or a probe, which would read through it.
    char name[40];
    // The word is turned into a name built from its address and looked up by that name, instead of
    // being handed on as it stands. For example, a word of 0x1f40 gives "cell@0x1f40". Forty bytes
    // hold the seven-character prefix plus sixteen hex digits.
    std::snprintf(name, sizeof name, "cell@0x%" PRIxPTR, reinterpret_cast<uintptr_t>(word));
    id live = objectFromNameOrNull(name);
    if (!live) RAISE(WarningMessage, "> getObjectAtX:Y: cell (%u,%u) holds no live object\n", x, y);
    return live;
}

// The word is read back as a signed integer, so a cell that holds an object answers the bits of
// its address.
long checkedGetValue(Discrete2d* self, unsigned x, unsigned y) {
    self->checkCell("getValueAtX:Y:", x, y);
    self->readyCells();
    return self->getValueAtX_Y(x, y);
}

// A put needs no readyCells: it writes through writeLattice, not the words that are read.
id checkedPutObject(Discrete2d* self, id anObject, unsigned x, unsigned y) {
    self->checkCell("putObject:atX:Y:", x, y);
    // putObject_atX_Y is virtual, so an override such as Grid2d's overwrite warning also applies
    // to calls made from text.
    return self->putObject_atX_Y(anObject, x, y);
}

id checkedPutValue(Discrete2d* self, long v, unsigned x, unsigned y) {
    self->checkCell("putValue:atX:Y:", x, y);
    return self->putValue_atX_Y(v, x, y);
}

} // namespace

// The cell messages are bound to the checked wrappers above rather than to the inline members, so
// any coordinates a script or probe sends are checked. putObject: and the object fills accept nil,
// so cells can be emptied.
COHORT_DEFINE_CLASS(Discrete2d) {
    c.creating();
    c.method<&Discrete2d::setSizeX_Y>("setSizeX:Y:");
    c.method<&Discrete2d::createEnd>("createEnd");
    c.using_();
    c.method<&Discrete2d::makeOffsets>("makeOffsets");
    c.method<&Discrete2d::getSizeX>("getSizeX");
    c.method<&Discrete2d::getSizeY>("getSizeY");
    c.method<&checkedGetObject>("getObjectAtX:Y:");
    c.method<&checkedGetValue>("getValueAtX:Y:");
    c.method<&checkedPutObject>("putObject:atX:Y:").nilOk(0);
    c.method<&checkedPutValue>("putValue:atX:Y:");
    c.method<&Discrete2d::fillWithObject>("fillWithObject:").nilOk();
    c.method<&Discrete2d::fillWithValue>("fillWithValue:");
    c.method<&Discrete2d::fastFillWithObject>("fastFillWithObject:").nilOk();
    c.method<&Discrete2d::fastFillWithValue>("fastFillWithValue:");
    c.method<&Discrete2d::getLattice>("getLattice");
    c.method<&Discrete2d::getOffsets>("getOffsets");
    c.method<&Discrete2d::copyDiscrete2d_toDiscrete2d>("copyDiscrete2d:toDiscrete2d:");
    c.method<&Discrete2d::setDiscrete2d_toFile>("setDiscrete2d:toFile:");
    // Probes may edit xsize and ysize, but bounds, offsets and allocation sizes are all taken from
    // cellsX and cellsY.
    c.ivar<&Discrete2d::xsize>("xsize");
    c.ivar<&Discrete2d::ysize>("ysize");
    c.ivar<&Discrete2d::lattice>("lattice");
    c.ivar<&Discrete2d::offsets>("offsets");
}

Discrete2d* asDiscrete2d(id object) {
    // dynamic_cast answers null both for nil and for an object that is not a lattice; the callers
    // turn that into ProtocolViolation.
    return dynamic_cast<Discrete2d*>(object);
}

// ---- Creation -------------------------------------------------------------------------

void Discrete2d::setSizeX_Y(unsigned x, unsigned y) {
    // Once the cells exist, their size is fixed: offsets and bounds were built from it.
    if (lattice) RAISE(InvalidArgument, "You cannot reset the grid size after creation.\n");
    xsize = x;
    ysize = y;
}

void Discrete2d::checkSize(const char* zeroText) const {
    if (xsize == 0 || ysize == 0) RAISE(InvalidCombination, "%s", zeroText);
    // The product is taken in 64 bits so it cannot wrap before the comparison, because row offsets
    // are int. For example, 50000 x 50000 gives 2.5e9, which is above INT_MAX (2147483647) and is
    // refused.
    if (static_cast<uint64_t>(xsize) * ysize > INT_MAX)
        RAISE(InvalidArgument, "> a lattice of %u x %u cells is too large\n", xsize, ysize);
}

bool Discrete2d::deferToCopies() {
    if (!isCustomizing()) return false;
    // The createEnd message is recorded to be sent to each copy, so every copy allocates its own
    // cells instead of sharing the prototype's.
    _setCreateByMessage_toCopy(MSG("createEnd"), this);
    return true;
}

id Discrete2d::createEnd() {
    // A second createEnd (from a script, say) finds its cells made.
    if (lattice) return this;
    // The size is checked before deferring, so a customizing prototype with a bad size is refused
    // at once.
    checkSize("invalid size in creation of Discrete2d\n");
    if (deferToCopies()) return this;
    // The lattice must be set before makeOffsets, which does nothing while there are no cells.
    lattice = allocLattice();
    writeLattice = lattice;
    makeOffsets();
    return CohortObject::createEnd();
}

id* Discrete2d::allocLattice() {
    // The multiplication is done in size_t; checkSize has already held the cell count to at most
    // INT_MAX.
    size_t bytes = static_cast<size_t>(xsize) * ysize * sizeof(id);
    auto* block = static_cast<id*>(getZone()->allocBlock(bytes));
    std::memset(block, 0, bytes);
    // Flags that this object holds zone blocks, which mapAllocations reports.
    zbits |= ZoneBitAllocations;
    return block;
}

void Discrete2d::makeOffsets() {
    // The table follows the cells: none before they exist, and once made it
    // keeps their size (later calls only refill it).
    if (!lattice) return;
    if (!offsets) {
        // The sizes are fixed here at first allocation. For example, a 4 x 3 lattice gets offsets
        // 0, 4 and 8, so cell (1,2) is word 9.
        cellsX = xsize;
        cellsY = ysize;
        offsets = static_cast<int*>(getZone()->allocBlock(cellsY * sizeof(int)));
        zbits |= ZoneBitAllocations;
    }
    // A subclass that made its cells itself writes where it reads.
    if (!writeLattice) writeLattice = lattice;
    for (unsigned y = 0; y < cellsY; ++y)
        offsets[y] = static_cast<int>(y * cellsX);
}

void Discrete2d::mapAllocations(MapAllocations* record) {
    record->zone = getZone();
    // Block sizes come from cellsX and cellsY, the sizes the blocks were allocated with, not from
    // xsize and ysize, which probes may edit.
    if (lattice) mapBlock(record, lattice, cellCount() * sizeof(id));
    if (offsets) mapBlock(record, offsets, cellsY * sizeof(int));
}

// ---- Cells ----------------------------------------------------------------------------

void Discrete2d::checkCell(const char* message, unsigned x, unsigned y) const {
    if (!lattice)
        RAISE(InvalidArgument, "> %s: the lattice has no cells before createEnd\n", message);
    // The coordinates are unsigned, so one comparison per axis covers every outside value.
    if (x >= cellsX || y >= cellsY)
        RAISE(InvalidArgument, "> %s: (%u,%u) lies outside the lattice of %u x %u cells\n", message,
              x, y, cellsX, cellsY);
}

id Discrete2d::fillWithObject(id anObject) {
    // A lattice without cells is left as it is rather than refused.
    if (!lattice) return this;
    for (unsigned y = 0; y < cellsY; ++y)
        for (unsigned x = 0; x < cellsX; ++x)
            putObject_atX_Y(anObject, x, y);
    return this;
}

id Discrete2d::fillWithValue(long v) {
    if (!lattice) return this;
    for (unsigned y = 0; y < cellsY; ++y)
        for (unsigned x = 0; x < cellsX; ++x)
            putValue_atX_Y(v, x, y);
    return this;
}

id Discrete2d::fastFillWithObject(id anObject) {
    readyCells(); // lagging cells would otherwise be caught up over the fill
    // This writes `lattice` directly, not writeLattice, and bypasses any putObject override.
    if (lattice) std::fill(lattice, lattice + cellCount(), anObject);
    return this;
}

id Discrete2d::fastFillWithValue(long v) {
    // The long is stored as the bit pattern of the word. For example, -1 becomes an all-ones word,
    // which getValueAtX_Y reads back as -1.
    return fastFillWithObject(reinterpret_cast<id>(static_cast<intptr_t>(v)));
}

// ---- Copying and loading --------------------------------------------------------------

id Discrete2d::copyDiscrete2d_toDiscrete2d(id a, id b) {
    Discrete2d* from = asDiscrete2d(a);
    if (!from)
        RAISE(ProtocolViolation, "Object a `%s' does not comply to Discrete2d protocol\n",
              a ? a->name() : "nil");
    Discrete2d* to = asDiscrete2d(b);
    if (!to)
        RAISE(ProtocolViolation, "Object b `%s' does not comply to Discrete2d protocol\n",
              b ? b->name() : "nil");
    // A lattice without cells has none to copy: it counts as 0 x 0.
    unsigned ax = from->lattice ? from->cellsX : 0, ay = from->lattice ? from->cellsY : 0;
    unsigned bx = to->lattice ? to->cellsX : 0, by = to->lattice ? to->cellsY : 0;
    // Copying between a made lattice and an unmade one raises, since the unmade one counts as 0 x
    // 0.
    if (ax != bx || ay != by) RAISE(InvalidArgument, "Two Discrete2ds aren't the same size.");
    // The target settles its own tracked writes, and the source brings its words up to date,
    // before the raw cell-by-cell reads.
    to->willRewriteCells();
    from->readyCells();
    for (unsigned x = 0; x < ax; ++x)
        for (unsigned y = 0; y < by; ++y)
            to->putValue_atX_Y(from->getValueAtX_Y(x, y), x, y);
    // The answer is the receiver, not b.
    return this;
}

int Discrete2d::setDiscrete2d_toFile(id target, const char* fileName) {
    // The target may be a lattice other than the receiver; the file is opened in the receiver's
    // zone.
    Discrete2d* into = asDiscrete2d(target);
    if (!into)
        RAISE(ProtocolViolation, "Object `%s' does not comply to Discrete2d protocol\n",
              target ? target->name() : "nil");
    auto* file =
        static_cast<InFile*>(InFile::create_withName(InFile::classRecord(), getZone(), fileName));
    if (!file) {
        RAISE(WarningMessage, "> setDiscrete2d:toFile: cannot open \"%s\" for reading\n",
              fileName ? fileName : "(null)");
        // A file that cannot be opened answers 0, the same as a header that ended early.
        return 0;
    }
    into->willRewriteCells();
    int levels = readGreyMap(into, file);
    // The file is dropped after the read whatever readGreyMap found. For example, a maximum of 255
    // answers 256 levels.
    file->drop();
    return levels;
}

} // namespace cohort
