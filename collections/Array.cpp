/*
 * Keeps object references in one contiguous block of count slots, followed by one extra slot
 * holding the default member when a default was given. Before createEnd the setters only record
 * options, and refuseWithExternalBlock checks them against an external block. createEnd then
 * either adopts the caller's block or has allocateBlock build one from the count, initial value
 * and default. After creation, setCount reallocates the block and setDefaultMember rewrites the
 * trailing slot. ArrayIndex_c walks the block by pointer and checks its slot against the current
 * block, and the archive form writes every slot, while reading counts the slots first and fills
 * them afterwards.
 */
#include "collections/Array.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "collections/ArchiveExpressions.h"
#include "collections/TypePredicates.h"
#include "defobj/ArchiveError.h"
#include "defobj/LispOut.h"

namespace cohort {

COHORT_DEFINE_CLASS(Array_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    // Each class creator runs createBegin, records an option through the setter while the array is
    // not yet created, then finishes with createEnd.
    c.classMethod<&Array_c::create_setCount>("create:setCount:");
    c.classMethod<&Array_c::create_setMemberBlock_setCount>("create:setMemberBlock:setCount:");
    c.creating();
    c.method<&Array_c::setInitialValue>("setInitialValue:");
    c.method<&Array_c::lispInCreate>("lispInCreate:");
    c.method<&Array_c::createEnd>("createEnd");
    c.setting();
    c.method<&Array_c::setCount>("setCount:");
    c.method<&Array_c::setDefaultMember>("setDefaultMember:").nilOk();
    c.method<&Array_c::setMemberBlock_setCount>("setMemberBlock:setCount:");
    c.using_();
    c.method<&Array_c::getMemberBlock>("getMemberBlock");
    c.method<&Array_c::getDefaultMember>("getDefaultMember");
    c.method<&Array_c::mapAllocations>("mapAllocations:");
    c.method<&Array_c::lispIn>("lispIn:");
    c.method<&Array_c::lispOutDeep>("lispOutDeep:");
    c.method<&Array_c::lispOutShallow>("lispOutShallow:");
    c.ivar<&Array_c::block>("block");
}

COHORT_DEFINE_CLASS(ArrayIndex_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.method<&ArrayIndex_c::compare>("compare:");
    c.ivar<&ArrayIndex_c::memPtr>("memPtr");
}

namespace {


} // namespace

// ---- Creation -------------------------------------------------------------------------

id Array_c::create_setCount(Class* type, id aZone, unsigned n) {
    auto* a = static_cast<Array_c*>(CreateDrop_s::createBegin(type, aZone));
    a->setCount(n);
    return a->createEnd();
}

id Array_c::create_setMemberBlock_setCount(Class* type, id aZone, id* memberBlock, unsigned n) {
    auto* a = static_cast<Array_c*>(CreateDrop_s::createBegin(type, aZone));
    a->setMemberBlock_setCount(memberBlock, n);
    return a->createEnd();
}

// Called from both sides of each conflict: a setter calls it once the external bit is set, and
// setMemberBlock_setCount calls it before setting that bit, so the order of the options does not
// matter.
void Array_c::refuseWithExternalBlock() const {
    if (bits & BitInitialValueSet)
        RAISE(InvalidCombination,
              "> cannot specify both an initial value and an external MemberAlloc\n");
    if (bits & BitDefaultMember)
        RAISE(InvalidCombination,
              "> cannot specify both a DefaultMember and an external MemberAlloc\n");
    if (bits & BitCountSet)
        RAISE(SourceMessage, "> cannot set array count separate from an external MemberAlloc\n");
}

void Array_c::setInitialValue(id value) {
    // The value must answer begin:, because allocateBlock may walk it with an index; it is also
    // asked getCount.
    if (!value || !value->respondsTo(MSG("begin:"))) RAISE(InvalidArgument, nullptr);
    initialValue = value;
    bits |= BitInitialValueSet;
    if (isExternal()) refuseWithExternalBlock();
}

void Array_c::setCount(unsigned n) {
    // Before creation the count is only recorded; allocateBlock uses it.
    if (!created) {
        count = n;
        bits |= BitCountSet;
        if (isExternal()) refuseWithExternalBlock();
        return;
    }
    if (isExternal())
        RAISE(SourceMessage, "> cannot set a new array count when using external MemberBlock\n");
    Zone_c* zone = getZone();
    // Example with a default, growing from 3 to 5: slotsFor(5) is 6, kept is 3, fill is the old
    // block[3], slots 3 and 4 get fill, and slot 5 holds the default. Shrinking from 5 to 2 copies
    // 2 slots, fills none and puts the default in slot 2.
    size_t newSlots = slotsFor(n);
    auto* grown = static_cast<id*>(zone->allocBlock(newSlots * sizeof(id)));
    unsigned kept = std::min(count, n);
    std::memcpy(grown, block, kept * sizeof(id));
    // The default is read from the old trailing slot before that block is freed.
    id fill = hasDefault() ? block[count] : nullptr;
    std::fill(grown + kept, grown + n, fill);
    if (hasDefault()) grown[n] = fill;
    // The freed size repeats the allocated size, including the single slot an empty array still
    // takes.
    zone->freeBlock_blockSize(block, slotsFor(count) * sizeof(id));
    block = grown;
    count = n;
}

void Array_c::setDefaultMember(id member) {
    if (!created) {
        defaultMember = member;
        bits |= BitDefaultMember;
        if (isExternal()) refuseWithExternalBlock();
        return;
    }
    // Without a default given at create time, the block has no trailing slot to write.
    if (!hasDefault())
        RAISE(SourceMessage, "> cannot reset DefaultMember unless also specified at create time\n");
    // Only slots added by a later growth receive it.
    block[count] = member;
}

void Array_c::setMemberBlock_setCount(id* memberBlock, unsigned n) {
    if (!created) {
        // Options already recorded are refused first; the bit set next makes later option setters
        // refuse too.
        refuseWithExternalBlock();
        bits |= BitExternalBlock;
    } else if (!isExternal()) {
        RAISE(SourceMessage,
              "> cannot reset MemberAlloc unless originally specified at create time\n");
    }
    block = memberBlock;
    count = n;
}

id Array_c::createEnd() {
    if (isExternal()) {
        // Nothing to allocate: later arrays of a customization are plain
        // copies over the same block.
        created = true;
        return CreateDrop_s::createEnd();
    }
    if (isCustomizing()) {
        // Each array made from the customization gets a block of its own.
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    allocateBlock();
    created = true;
    return CreateDrop_s::createEnd();
}

void Array_c::allocateBlock() {
    unsigned n = 0; // members taken from the initial value
    // Example: an initial value of 4 members with no count set gives count 4 and copies all 4.
    // With a count of 2 only 2 are copied. With a count of 6 all 4 are copied and slots 4 and 5
    // get the fill.
    if (bits & BitInitialValueSet) {
        n = static_cast<unsigned>(
            reinterpret_cast<uintptr_t>(initialValue->perform(MSG("getCount"))));
        if (!(bits & BitCountSet))
            count = n;
        else
            n = std::min(n, count);
    }
    block = static_cast<id*>(getZone()->allocBlock(slotsFor(count) * sizeof(id)));
    zbits |= ZoneBitAllocations;
    id fill = hasDefault() ? defaultMember : nullptr;
    // From here on the default lives only in block[count]; the field is cleared below, and
    // getDefaultMember reads the slot.
    if (hasDefault()) block[count] = fill;
    if (n > 0) {
        // A source that exposes its block is copied in one step; any other source is walked with
        // an index in scratchZone for exactly n members.
        if (initialValue->respondsTo(MSG("getMemberBlock"))) {
            auto* source = reinterpret_cast<id*>(initialValue->perform(MSG("getMemberBlock")));
            std::memcpy(block, source, n * sizeof(id));
        } else {
            id index = initialValue->perform_with(MSG("begin:"), scratchZone);
            for (unsigned i = 0; i < n; ++i)
                block[i] = index->perform(MSG("next"));
            index->perform(MSG("drop"));
        }
    }
    std::fill(block + n, block + count, fill);
    initialValue = nullptr;
    defaultMember = nullptr;
}

// ---- Using ------------------------------------------------------------------------------

void Array_c::checkOffset(int offset) const {
    // The sign is tested before the unsigned cast, so a negative offset cannot wrap into range.
    if (offset < 0 || static_cast<unsigned>(offset) >= count) RAISE(OffsetOutOfRange, nullptr);
}

id Array_c::getDefaultMember() const {
    // Before createEnd an owned array has no block, so this yields nil then.
    return hasDefault() && block ? block[count] : nullptr;
}

id Array_c::begin(id aZone) {
    auto* index = static_cast<ArrayIndex_c*>(allocIn(aZone, ArrayIndex_c::classRecord()));
    index->setTraversed(this);
    // A new index stands at the Start symbol itself, not at a slot.
    index->memPtr = reinterpret_cast<id*>(Start);
    return index;
}

id Array_c::copy(id aZone) {
    auto* a = static_cast<Array_c*>(copyIn(aZone, this));
    // The copy always owns its block, even when this array's is external.
    a->bits &= ~static_cast<uint32_t>(BitExternalBlock);
    // slotsFor reads the copy's bits, which keep the default bit, so the copy also gets the
    // trailing slot.
    a->block = static_cast<id*>(a->getZone()->allocBlock(a->slotsFor(count) * sizeof(id)));
    a->zbits |= ZoneBitAllocations;
    if (block)
        std::memcpy(a->block, block, (count + (hasDefault() ? 1 : 0)) * sizeof(id));
    else
        std::fill(a->block, a->block + a->slotsFor(count), nullptr);
    return a;
}

void Array_c::describe(id outputStream) {
    Collection_any::describe(outputStream);
    char line[128];
    if (isExternal()) {
        std::snprintf(line, sizeof line, "> external member allocation at: %p\n",
                      static_cast<void*>(block));
        catC(outputStream, line);
    } else if (hasDefault()) {
        std::snprintf(line, sizeof line, "> default member value: %p\n",
                      static_cast<void*>(getDefaultMember()));
        catC(outputStream, line);
    }
}

void Array_c::mapAllocations(MapAllocations* record) {
    // An external block is left out because the caller owns it; an owned block is reported with
    // the same size it was allocated with.
    if (isExternal() || !block) return;
    record->zone = getZone();
    mapBlock(record, block, slotsFor(count) * sizeof(id));
}

// ---- Indexes ----------------------------------------------------------------------------

id* ArrayIndex_c::slot() const {
    Array_c* a = array();
    // Any slot outside the current block raises, for example after setCount shrank or moved the
    // block while the index was open.
    if (memPtr < a->block || memPtr >= a->block + a->count)
        RAISE(InvalidIndexLoc, "> array index no longer lies inside its array's member block\n"
                               "> (the array's count or block changed while it was open)\n");
    return memPtr;
}

id ArrayIndex_c::next() {
    if (atEnd()) RAISE(AlreadyAtEnd, nullptr);
    Array_c* a = array();
    // From Start the walk begins at slot 0, otherwise one past the current slot. Passing the last
    // slot moves to End and yields nil, so on an empty array the first next goes straight to End.
    id* p = atStart() ? a->block : slot() + 1;
    if (p >= a->block + a->count) {
        memPtr = reinterpret_cast<id*>(End);
        return nullptr;
    }
    memPtr = p;
    return *p;
}

id ArrayIndex_c::prev() {
    if (atStart()) RAISE(AlreadyAtStart, nullptr);
    Array_c* a = array();
    // From End the walk steps back from one past the last slot; stepping back from slot 0 moves to
    // Start and yields nil.
    id* p = atEnd() ? a->block + a->count : slot();
    if (p == a->block) {
        memPtr = reinterpret_cast<id*>(Start);
        return nullptr;
    }
    memPtr = p - 1;
    return *memPtr;
}

id ArrayIndex_c::get() {
    // At Start or End, get and put yield nil instead of raising.
    if (atStart() || atEnd()) return nullptr;
    return *slot();
}

id ArrayIndex_c::put(id anObject) {
    if (atStart() || atEnd()) return nullptr;
    id* p = slot();
    id old = *p;
    *p = anObject;
    return old;
}

id ArrayIndex_c::remove() {
    RAISE(SourceMessage, "> remove is not supported on any Array - can only replace members\n");
    return nullptr;
}

id ArrayIndex_c::getLoc() {
    if (atStart()) return Start;
    if (atEnd()) return End;
    return Member;
}

void ArrayIndex_c::setLoc(id locSymbol) {
    // Only Start or End can be set here; a member position is reached through setOffset.
    if (locSymbol != Start && locSymbol != End) RAISE(InvalidArgument, nullptr);
    memPtr = reinterpret_cast<id*>(locSymbol);
}

int ArrayIndex_c::getOffset() {
    if (atStart() || atEnd()) return -1;
    return static_cast<int>(slot() - array()->block);
}

// The offset is range-checked against the current count, and the member found there is returned.
id ArrayIndex_c::setOffset(int offset) {
    array()->checkOffset(offset);
    memPtr = array()->block + offset;
    return *memPtr;
}

int ArrayIndex_c::compare(id otherIndex) {
    if (!otherIndex || !otherIndex->respondsTo(MSG("getCollection")) ||
        otherIndex->perform(MSG("getCollection")) != collection)
        RAISE(InvalidArgument, nullptr);
    // Two array indexes are compared by pointer only: 0 when they stand on the same slot or
    // symbol, 1 otherwise, with no ordering.
    if (auto* other = dynamic_cast<ArrayIndex_c*>(otherIndex))
        return other->memPtr == memPtr ? 0 : 1;
    // Another kind of index on this array: compare where both stand.
    bool same =
        otherIndex->perform(MSG("getLoc")) == getLoc() &&
        static_cast<int>(reinterpret_cast<intptr_t>(otherIndex->perform(MSG("getOffset")))) ==
            getOffset();
    return same ? 0 : 1;
}

// ---- Archive form --------------------------------------------------------------------

namespace {

// Slot by slot: an index walk would stop at the first empty slot.
void lispOutArray(Array_c* array, id outputStream, Sel memberMessage) {
    ArchiveWriteGuard guard(array);
    catC(outputStream, "(make-instance '");
    catC(outputStream, array->getTypeName());
    // Empty slots are written as nil so that reading gives the same number of slots back.
    for (unsigned i = 0; i < array->count; ++i) {
        if (id member = array->block[i])
            member->perform_with(memberMessage, outputStream);
        else
            catC(outputStream, " nil");
    }
    array->_lispOutAttr_(outputStream);
    // The default is written only when one is set and it is not nil.
    if (id member = array->hasDefault() ? array->getDefaultMember() : nullptr) {
        catC(outputStream, " #:default-member ");
        member->perform_with(memberMessage, outputStream);
    }
    catC(outputStream, ")");
}

} // namespace

id Array_c::lispInCreate(id pairList) {
    unsigned slots = 0;
    // Each non-keyword item counts as one slot; a default-member keyword takes the next item as
    // its value, and any other keyword goes to the attribute reader.
    walkArchiveItems(pairList, [&](Index_any* index, id item) {
        if (!keywordp(item)) {
            ++slots;
            return;
        }
        if (std::strcmp(static_cast<ArchiverKeyword_c*>(item)->getKeywordName(),
                        "default-member") == 0) {
            id value = index->next();
            if (!value) archiveError("missing value");
            setDefaultMember(lispInMember(getZone(), value));
        } else {
            lispInOtherKeyword(index, item);
        }
    });
    // Called while the array is still being created, so the count is only recorded.
    setCount(slots);
    return this;
}

void Array_c::lispIn(id pairList) {
    int slot = 0;
    // Second pass: each keyword's value is skipped with next, and the forms fill the slots from
    // offset 0 onward. atOffset_put checks each offset against the count recorded by lispInCreate.
    walkArchiveItems(pairList, [&](Index_any* index, id item) {
        if (keywordp(item)) {
            index->next();
            return;
        }
        atOffset_put(slot++, lispInMember(getZone(), item));
    });
}

void Array_c::lispOutDeep(id outputStream) {
    lispOutArray(this, outputStream, MSG("lispOutDeep:"));
}
void Array_c::lispOutShallow(id outputStream) {
    lispOutArray(this, outputStream, MSG("lispOutShallow:"));
}

} // namespace cohort
