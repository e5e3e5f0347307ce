// Array_c: a counted sequence of object references in one contiguous member
// block, with constant-time access by offset. The count can change after
// creation (the block is reallocated), a default member fills new slots, and
// an array can instead lie over a block its caller owns.
#pragma once

#include "collections/Collection_any.h"
#include "collections/CollectionsModule.h"

namespace cohort {

// Option bits of arrays in Collection_any::bits.
enum ArrayBits : uint32_t {
    BitExternalBlock = 0x04, // the caller supplied and owns the member block
    BitDefaultMember = 0x08,
    BitCountSet = 0x40,
};

class Array_c : public Collection_any {
    COHORT_CLASS(Array_c, Collection_any)

    // `count` slots, then the default member when one was given.
    id* block = nullptr;

    // ---- Creation ----------------------------------------------------------
    static id create_setCount(Class* type, id aZone, unsigned count);
    static id create_setMemberBlock_setCount(Class* type, id aZone, id* memberBlock,
                                             unsigned count);
    void setInitialValue(id initialValue) override;
    id createEnd() override;

    // Both phases: options while creating, changes afterwards.
    void setCount(unsigned count);
    void setDefaultMember(id member);
    void setMemberBlock_setCount(id* memberBlock, unsigned count);

    // ---- Using -------------------------------------------------------------
    id* getMemberBlock() const { return block; }
    id getDefaultMember() const;
    id atOffset(int offset) override {
        checkOffset(offset);
        return block[offset];
    }
    id atOffset_put(int offset, id anObject) override {
        checkOffset(offset);
        id old = block[offset];
        block[offset] = anObject;
        return old;
    }
    id begin(id aZone) override;
    using Collection_any::copy;
    id copy(id aZone) override;
    void describe(id outputStream) override;
    void mapAllocations(MapAllocations* record) override;

    // Archive form: the slots' forms in order (nil for an empty slot), the
    // attributes and the default member. Reading it makes an array that
    // owns its block, with one slot per form.
    id lispInCreate(id pairList);
    void lispIn(id pairList);
    void lispOutDeep(id outputStream);
    void lispOutShallow(id outputStream);

    bool isExternal() const { return bits & BitExternalBlock; }
    bool hasDefault() const { return bits & BitDefaultMember; }

    // Raises OffsetOutOfRange unless 0 <= offset < count.
    void checkOffset(int offset) const;

  protected:
    // Slots of the block the array allocates for `n` members.
    size_t slotsFor(unsigned n) const { return (n ? n : 1) + (hasDefault() ? 1 : 0); }

  private:
    // Options held between createBegin: and createEnd.
    id initialValue = nullptr;
    id defaultMember = nullptr;
    bool created = false;

    void refuseWithExternalBlock() const;
    void allocateBlock();
};

// An index over an array: `memPtr` is the current slot, or the symbol Start
// or End itself.
class ArrayIndex_c : public Index_any {
    COHORT_CLASS(ArrayIndex_c, Index_any)

    id* memPtr = nullptr;

    id next() override;
    id prev() override;
    id get() override;
    id put(id anObject) override;
    id remove() override;
    id getLoc() override;
    void setLoc(id locSymbol) override;
    int getOffset() override;
    id setOffset(int offset) override;
    int compare(id otherIndex);

    bool atStart() const { return memPtr == reinterpret_cast<id*>(Start); }
    bool atEnd() const { return memPtr == reinterpret_cast<id*>(End); }

  private:
    Array_c* array() const { return static_cast<Array_c*>(collection); }
    // The current slot, checked to lie inside the array's present block: an
    // index kept across a setCount: must not reach the block it replaced.
    id* slot() const;
};

} // namespace cohort
