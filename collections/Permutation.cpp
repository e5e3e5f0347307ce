/*
 * A Permutation is an array of items, each holding one member of a source collection and that
 * member's offset in the source, in an order shuffled by a ListShuffler. createEnd reads the
 * source in order into the items and then shuffles them, so setCollection: and setUniformRandom:
 * must come first. A PermutedIndex owns a permutation of its own and walks it with an array index,
 * answering the items' members and passing over removed items. put: and remove write through to
 * the source at the item's recorded offset. The items, shuffler, permutation and index are made in
 * the owner's component zone and are copied or mapped with it.
 */
#include "collections/Permutation.h"

#include "collections/ListShuffler.h"
#include "defobj/OwnedParts.h"

namespace cohort {

COHORT_DEFINE_CLASS(PermutationItem_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.creating();
    c.method<&PermutationItem_c::setItem>("setItem:");
    c.method<&PermutationItem_c::setPosition>("setPosition:");
    c.using_();
    c.method<&PermutationItem_c::getItem>("getItem");
    c.method<&PermutationItem_c::getPosition>("getPosition");
    c.method<&PermutationItem_c::describe>("describe:");
    c.ivar<&PermutationItem_c::item>("item");
    c.ivar<&PermutationItem_c::position>("position");
}

COHORT_DEFINE_CLASS(Permutation_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.creating();
    c.method<&Permutation_c::setCollection>("setCollection:");
    c.method<&Permutation_c::setUniformRandom>("setUniformRandom:");
    c.method<&Permutation_c::createEnd>("createEnd");
    c.using_();
    c.method<&Permutation_c::getCollection>("getCollection");
    c.method<&Permutation_c::describe>("describe:");
    c.ivar<&Permutation_c::collection>("collection");
    c.ivar<&Permutation_c::uniformRandom>("uniformRandom");
    c.ivar<&Permutation_c::shuffler>("shuffler");
}

COHORT_DEFINE_CLASS(PermutedIndex_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&PermutedIndex_c::createBegin>("createBegin:");
    c.method<&PermutedIndex_c::setCollection>("setCollection:");
    c.method<&PermutedIndex_c::setUniformRandom>("setUniformRandom:");
    c.method<&PermutedIndex_c::createEnd>("createEnd");
    c.method<&PermutedIndex_c::reshuffle>("reshuffle");
    c.method<&PermutedIndex_c::mapAllocations>("mapAllocations:");
    c.ivar<&PermutedIndex_c::index>("index");
}

namespace {

// getCount's answer comes back as a word and is read as an unsigned count.
unsigned countOf(id collection) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(collection->perform(MSG("getCount"))));
}

} // namespace

// ---- Items --------------------------------------------------------------------------

void PermutationItem_c::describe(id outputStream) {
    describeID(outputStream);
    if (item) item->perform_with(MSG("describe:"), outputStream);
}

// ---- Permutations ---------------------------------------------------------------------

id Permutation_c::ownZone() const {
    return componentZoneOf(getZone());
}

// The shuffler is made when first needed, so that both setUniformRandom: before createEnd and
// createEnd itself find one.
id Permutation_c::ensureShuffler() {
    if (!shuffler) {
        // In the component zone: an internal object must not also be a
        // population object that the zone's own drop would reach twice.
        shuffler = cohort::createBegin<ListShuffler_c>(ownZone());
        zbits |= ZoneBitAllocations;
    }
    return shuffler;
}

void Permutation_c::setUniformRandom(id distribution) {
    static_cast<ListShuffler_c*>(ensureShuffler())->setUniformRandom(distribution);
}

id Permutation_c::createEnd() {
    // A prototype being customized only makes sure it has a shuffler. It registers createEnd to
    // run on each copy made from it.
    if (isCustomizing()) {
        // Each permutation made from this prototype completes itself, with a
        // shuffler of its own (ownCopiedParts).
        ensureShuffler();
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    if (!collection) RAISE(InvalidArgument, "Source collection required for Permutation");
    auto* itemShuffler = static_cast<ListShuffler_c*>(ensureShuffler());

    // The count and BitCountSet are set before Array_c::createEnd, so the array is made for n
    // items, which the loop below fills.
    unsigned n = countOf(collection);
    count = n;
    bits |= BitCountSet;
    Array_c::createEnd();
    itemShuffler->createEnd();

    id zone = ownZone();
    // The source is walked in the scratch zone and dropped afterwards. A source of [a,b,c] gives
    // items (a,0), (b,1) and (c,2); after the shuffle each position still names the member's
    // offset in the source.
    id source = collection->perform_with(MSG("begin:"), scratchZone);
    for (unsigned i = 0; i < n; ++i) {
        auto* item = cohort::createBegin<PermutationItem_c>(zone);
        item->item = source->perform(MSG("next"));
        item->position = static_cast<int32_t>(i);
        block[i] = cohort::createEnd(item);
    }
    source->perform(MSG("drop"));

    itemShuffler->shuffleWholeList(this);
    return this;
}

id Permutation_c::copy(id aZone) {
    auto* p = static_cast<Permutation_c*>(Array_c::copy(aZone));
    // Items and shuffler are the permutation's own: the copy gets copies.
    id zone = p->ownZone();
    for (unsigned i = 0; i < count; ++i)
        if (p->block[i]) p->block[i] = copyIn(zone, p->block[i]);
    if (shuffler) p->shuffler = copyIn(zone, shuffler);
    return p;
}

void Permutation_c::ownCopiedParts() {
    // A prototype has no items yet; a copy refused later is dropped with its
    // own shuffler, the prototype's still in place.
    if (shuffler) shuffler = copyIn(ownZone(), shuffler);
}

void Permutation_c::describe(id outputStream) {
    catC(outputStream, "Permutation:\n");
    for (unsigned i = 0; i < count; ++i) {
        if (block[i]) block[i]->perform_with(MSG("describe:"), outputStream);
        catC(outputStream, "\n");
    }
}

void Permutation_c::mapAllocations(MapAllocations* record) {
    // Items first: they are found through the block.
    if (block)
        for (unsigned i = 0; i < count; ++i) {
            auto* item = dynamic_cast<PermutationItem_c*>(block[i]);
            // Only items marked ZoneBitComponent are mapped as components.
            if (item && item->zbits & ZoneBitComponent) mapComponent(record, item);
        }
    if (shuffler) mapComponent(record, shuffler);
    Array_c::mapAllocations(record);
}

// ---- Permuted indexes -------------------------------------------------------------------

id PermutedIndex_c::createBegin(Class* type, id aZone) {
    auto* index = static_cast<PermutedIndex_c*>(allocIn(aZone, type));
    // The permutation is made at once so that setCollection: and setUniformRandom: can forward to
    // it before createEnd.
    index->permutation();
    return index;
}

Permutation_c* PermutedIndex_c::permutation() {
    if (!collection) {
        setTraversed(cohort::createBegin<Permutation_c>(componentZoneOf(getZone())));
        zbits |= ZoneBitAllocations;
        // Answered by getCollection: text may walk it but not drop it.
        keepAsPart(collection);
    }
    return static_cast<Permutation_c*>(collection);
}

void PermutedIndex_c::setCollection(id aCollection) {
    permutation()->setCollection(aCollection);
}

void PermutedIndex_c::setUniformRandom(id distribution) {
    permutation()->setUniformRandom(distribution);
}

id PermutedIndex_c::createEnd() {
    if (index) return this; // made already: a second permutation would leak the first
    Permutation_c* p = permutation();
    p->createEnd();
    // The array index over the permutation is made in the component zone and kept as a part of
    // this index.
    index = static_cast<ArrayIndex_c*>(p->begin(componentZoneOf(getZone())));
    keepAsPart(index);
    return this;
}

PermutationItem_c* PermutedIndex_c::currentItem() const {
    return static_cast<PermutationItem_c*>(index->get());
}

PermutationItem_c* PermutedIndex_c::presentItem(const char* operation) const {
    PermutationItem_c* item = currentItem();
    // Raises InvalidIndexLoc unless the index is on an item that is still present.
    if (!item || item->isRemoved())
        RAISE(InvalidIndexLoc, "> %s through a permuted index that is not at a present member\n",
              operation);
    return item;
}

id PermutedIndex_c::next() {
    for (;;) {
        PermutationItem_c* item = static_cast<PermutationItem_c*>(index->next());
        // Removed or null items are passed over. Reaching the end answers null.
        if (index->atEnd()) return nullptr;
        if (item && !item->isRemoved()) return item->item;
    }
}

id PermutedIndex_c::prev() {
    for (;;) {
        PermutationItem_c* item = static_cast<PermutationItem_c*>(index->prev());
        if (index->atStart()) return nullptr;
        if (item && !item->isRemoved()) return item->item;
    }
}

id PermutedIndex_c::get() {
    PermutationItem_c* item = currentItem();
    return item && !item->isRemoved() ? item->item : nullptr;
}

id PermutedIndex_c::put(id anObject) {
    PermutationItem_c* item = presentItem("put:");
    item->item = anObject;
    // The new member is written both into the item and into the source at the item's offset. The
    // answer is whatever the source's atOffset:put: returns.
    return permutation()->collection->perform_with_with(
        MSG("atOffset:put:"), reinterpret_cast<id>(static_cast<intptr_t>(item->position)),
        anObject);
}

id PermutedIndex_c::remove() {
    PermutationItem_c* item = presentItem("remove");
    Permutation_c* p = permutation();
    int removedAt = item->position;
    id sourceIndex;
    // A Collection_any source gives an index at the offset directly. Any other source is walked
    // with next removedAt + 1 times; for an offset of 2, that is three steps.
    if (auto* source = dynamic_cast<Collection_any*>(p->collection)) {
        sourceIndex = source->indexAtOffset(removedAt);
    } else {
        if (static_cast<unsigned>(removedAt) >= countOf(p->collection))
            RAISE(OffsetOutOfRange, nullptr);
        sourceIndex = p->collection->perform_with(MSG("begin:"), scratchZone);
        for (int i = 0; i <= removedAt; ++i)
            sourceIndex->perform(MSG("next"));
    }
    // The item is emptied and its position set to -1 before the source's member is removed.
    item->item = nullptr;
    item->position = -1;
    id removed = sourceIndex->perform(MSG("remove"));
    sourceIndex->perform(MSG("drop"));
    // The members after the removed one have moved down by one in the
    // source; keep every item's offset pointing at its own member.
    for (unsigned i = 0; i < p->getCount(); ++i) {
        PermutationItem_c* other = p->itemAt(i);
        // Removing offset 2 from a source of 5 turns positions 3 and 4 into 2 and 3. The removed
        // item's -1 is not greater than 2, so it is left alone.
        if (other && other->position > removedAt) --other->position;
    }
    return removed;
}

id PermutedIndex_c::getLoc() {
    id loc = index->getLoc();
    // Over a removed item, the array index's Member is reported as Removed.
    if (loc == Member) {
        PermutationItem_c* item = currentItem();
        if (item && item->isRemoved()) return Removed;
    }
    return loc;
}

void PermutedIndex_c::setLoc(id locSymbol) {
    index->setLoc(locSymbol);
}

int PermutedIndex_c::getOffset() {
    return index->getOffset();
}

id PermutedIndex_c::setOffset(int offset) {
    index->setOffset(offset);
    // The answer comes from get, so it is null when the new offset lands on a removed item.
    return get();
}

void PermutedIndex_c::reshuffle() {
    Permutation_c* p = permutation();
    // The permutation is reshuffled in place. The old index is released and dropped, and a new one
    // is made over the new order.
    static_cast<ListShuffler_c*>(p->shuffler)->shuffleWholeList(p);
    releasePart(index);
    index->drop();
    index = static_cast<ArrayIndex_c*>(p->begin(componentZoneOf(getZone())));
    keepAsPart(index);
}

void PermutedIndex_c::mapAllocations(MapAllocations* record) {
    if (index) {
        // Each part is released before it is mapped as a component.
        releasePart(index);
        mapComponent(record, index);
    }
    if (collection) {
        releasePart(collection);
        mapComponent(record, collection);
    }
}

} // namespace cohort
