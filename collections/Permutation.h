// Permutations: an array of items, one per member of a source collection,
// each remembering the member and its offset there, shuffled when made; and
// the permuted index that walks a collection in such an order and can
// replace or remove the source's members through it.
#pragma once

#include "collections/Array.h"

namespace cohort {

class PermutationItem_c : public CreateDrop_s {
    COHORT_CLASS(PermutationItem_c, CreateDrop_s)

    id item = nullptr;    // nil once removed through a permuted index
    int32_t position = 0; // the member's offset in the source; -1 once removed

    void setItem(id anItem) { item = anItem; }
    void setPosition(int aPosition) { position = aPosition; }
    id getItem() const { return item; }
    int getPosition() const { return position; }
    bool isRemoved() const { return position < 0; }
    void describe(id outputStream) override;
};

class Permutation_c : public Array_c {
    COHORT_CLASS(Permutation_c, Array_c)

    id collection = nullptr;    // the source collection
    id uniformRandom = nullptr; // unused: the shuffler holds the distribution
    id shuffler = nullptr;      // a ListShuffler, in the creating phase until createEnd

    // Creating phase.
    void setCollection(id aCollection) {
        collection = aCollection;
        collectionIdentity = liveIdentity(aCollection);
    }
    void setUniformRandom(id distribution);
    id createEnd() override;

    // Using phase.
    id getCollection() const { return collection; }
    // Its items stand for the source's members: gone with the source.
    const char* unusableReason() const override {
        if (collection && !isSameLiveObject(collection, collectionIdentity))
            return "permutes a collection that was dropped";
        return Superclass::unusableReason();
    }
    using Array_c::copy;
    id copy(id aZone) override;
    void describe(id outputStream) override;
    void mapAllocations(MapAllocations* record) override;
    // A copy of the prototype (customizeCopy:, a creator's) takes its own
    // shuffler.
    void ownCopiedParts() override;

    PermutationItem_c* itemAt(unsigned offset) const {
        return static_cast<PermutationItem_c*>(static_cast<Object*>(block[offset]));
    }

  private:
    uint64_t collectionIdentity = 0; // liveIdentity of `collection` when set

    // Where the permutation's own objects live.
    id ownZone() const;
    id ensureShuffler();
};

class ArrayIndex_c;

class PermutedIndex_c : public Index_any {
    COHORT_CLASS(PermutedIndex_c, Index_any)

    // `collection` holds the permutation (its creating-phase object until
    // createEnd).
    ArrayIndex_c* index = nullptr; // over the permutation
    const char* unusableReason() const override {
        if (!index) return "is still being created (send createEnd first)";
        if (const char* why = Superclass::unusableReason()) return why;
        // A live permutation whose source went: remove and put would reach it.
        auto* p = dynamic_cast<Permutation_c*>(collection);
        return p && p->unusableReason() ? "walks a collection that was dropped" : nullptr;
    }

    static id createBegin(Class* type, id aZone);
    void setCollection(id aCollection);
    void setUniformRandom(id distribution);
    id createEnd();

    id next() override;
    id prev() override;
    id get() override;
    id put(id anObject) override;
    id remove() override;
    id getLoc() override;
    void setLoc(id locSymbol) override;
    int getOffset() override;
    id setOffset(int offset) override;
    void reshuffle();
    void mapAllocations(MapAllocations* record) override;

  private:
    Permutation_c* permutation();
    PermutationItem_c* currentItem() const;
    // The current item, which must be present: put: and remove change the
    // source collection at its offset.
    PermutationItem_c* presentItem(const char* operation) const;
};

} // namespace cohort
