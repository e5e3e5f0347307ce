/*
 * Walks a map's entries with a list index kept in listIndex: a plain list index in key order, or a
 * permuted index. Each list member the walk answers is read as the MapEntry it is, and the entry's
 * member is answered, with its key too when asked. remove takes the entry out through the walk and
 * then has the map forget it. setKey: on a key-ordered walk jumps straight to the entry the map's
 * tree finds; on any other walk it searches in the walk's own order.
 */
#include "collections/MapIndex.h"

#include "collections/CollectionsModule.h"
#include "collections/ListIndex.h"

namespace cohort {

COHORT_DEFINE_CLASS(MapIndex_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.method<static_cast<id (MapIndex_c::*)(id*)>(&MapIndex_c::next)>("next:");
    c.method<static_cast<id (MapIndex_c::*)(id*)>(&MapIndex_c::prev)>("prev:");
    c.method<static_cast<id (MapIndex_c::*)(id*)>(&MapIndex_c::get)>("get:");
    c.method<&MapIndex_c::getKey>("getKey");
    c.method<&MapIndex_c::replace>("replace:");
    c.method<&MapIndex_c::setKey>("setKey:");
    c.method<&MapIndex_c::mapAllocations>("mapAllocations:");
    c.ivar<&MapIndex_c::listIndex>("listIndex");
}

const char* MapIndex_c::textRefusal(Sel message) const {
    // A dropped map is refused as such by the using-phase check.
    if (!collection || Index_any::unusableReason()) return nullptr;
    // Ordinary maps allow every message. A map with private keys that lacks walkableKeys is
    // already refused as a whole by unusableReason, so only the private-and-walkable case is
    // narrowed here.
    if (!map()->privateKeys() || !map()->walkableKeys) return nullptr;
    static const Sel walk[] = {MSG("next"),     MSG("prev"),       MSG("get"),
                               MSG("getKey"),   MSG("getLoc"),     MSG("setLoc:"),
                               MSG("getOffset"), MSG("setOffset:"), MSG("findNext:"),
                               MSG("findPrev:"), MSG("getCollection"), MSG("drop")};
    // Any message not in the list is refused, such as replace:, remove or setKey:.
    for (Sel allowed : walk)
        if (message == allowed) return nullptr;
    return "walks a map its owner keys: text may move it and read, not change the map";
}

namespace {
// MapEntry has links as its first field, so a list member is the entry's own address; a null
// member, as at the end of a walk, answers null.
id memberOf(id e) { return e ? MapIndex_c::entryOf(e)->member : nullptr; }
// The key is stored only when there is an entry and a non-null `key`; otherwise whatever `*key`
// held is left as it was.
id storeKey(id e, id* key) {
    if (e && key) *key = MapIndex_c::entryOf(e)->key;
    return memberOf(e);
}
} // namespace

id MapIndex_c::next() { return memberOf(entryIndex()->next()); }
id MapIndex_c::prev() { return memberOf(entryIndex()->prev()); }
id MapIndex_c::get() { return memberOf(entryIndex()->get()); }
id MapIndex_c::next(id* key) { return storeKey(entryIndex()->next(), key); }
id MapIndex_c::prev(id* key) { return storeKey(entryIndex()->prev(), key); }
id MapIndex_c::get(id* key) { return storeKey(entryIndex()->get(), key); }

id MapIndex_c::getKey() {
    id e = entryIndex()->get();
    return e ? entryOf(e)->key : nullptr;
}

// A null answer comes both when the index is not at an entry and when the entry's member was null.
id MapIndex_c::replace(id anObject) {
    id e = entryIndex()->get();
    if (!e) return nullptr;
    id old = entryOf(e)->member;
    entryOf(e)->member = anObject;
    return old;
}

// The list removal comes first because releaseEntry expects an entry already out of the list. The
// member is read before the entry is handed over.
id MapIndex_c::remove() {
    MapEntry* entry = entryOf(entryIndex()->remove());
    id member = entry->member;
    map()->releaseEntry(entry);
    return member;
}

id MapIndex_c::getLoc() { return entryIndex()->getLoc(); }
void MapIndex_c::setLoc(id locSymbol) { entryIndex()->setLoc(locSymbol); }

int MapIndex_c::getOffset() {
    // setKey: finds its entry through the tree; the offset is counted when
    // someone asks for it.
    if (auto* at = dynamic_cast<ListIndex_any*>(entryIndex())) at->recordPosition();
    return entryIndex()->getOffset();
}

id MapIndex_c::setOffset(int offset) { return memberOf(entryIndex()->setOffset(offset)); }

id MapIndex_c::setKey(id key) {
    Map_c* m = map();
    // A key-ordered walk finds its entry through the map's tree in logarithmic time. A missing key
    // leaves the index at Start and answers null.
    if (auto* at = dynamic_cast<ListIndex_any*>(entryIndex())) {
        MapEntry* entry = m->findEntry(key);
        if (!entry) {
            at->setLoc(Start);
            return nullptr;
        }
        // The index is placed straight on the entry's links. Its position is marked Unrecorded,
        // and getOffset counts it only when asked.
        at->link = &entry->links;
        at->position = ListIndex_any::Unrecorded;
        return entry->member;
    }
    // A permuted walk has no key order: search it in its own order.
    entryIndex()->setLoc(Start);
    // This is a linear scan. A match leaves the index on that entry; no match resets it to Start.
    for (id e; (e = entryIndex()->next());)
        if (m->compareKeys(entryOf(e)->key, key) == 0) return entryOf(e)->member;
    entryIndex()->setLoc(Start);
    return nullptr;
}

void MapIndex_c::mapAllocations(MapAllocations* record) {
    if (listIndex) mapComponent(record, listIndex);
}

} // namespace cohort
