// Drop notifications: the reference list an object keeps once something
// registers with it.
#include "defobj/Object_s.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"

namespace cohort {

namespace {

// Detaches r by relinking its neighbours, or the list's ends when r is first or last; r's own
// links are left untouched.
void unlink(RefList* list, RefRecord* r) {
    (r->prev ? r->prev->next : list->first) = r->next;
    (r->next ? r->next->prev : list->last) = r->prev;
}

// Puts r before `before`, or at the end when `before` is null; with before = first, r becomes the
// new first.
void insertBefore(RefList* list, RefRecord* r, RefRecord* before) {
    r->next = before;
    r->prev = before ? before->prev : list->last;
    (r->prev ? r->prev->next : list->first) = r;
    (before ? before->prev : list->last) = r;
}

// The second word of a block registered for release at drop time orders it.
uintptr_t blockKey(const RefRecord* r) { return static_cast<const uintptr_t*>(r->argument)[1]; }

} // namespace

// Keeps the component and allocations bits while swapping the pointer. Clearing reads the zone
// back through getZone, which still follows the list, so it must run before the list is freed.
void Object_s::setRefList(RefList* list) {
    uintptr_t bits = zbits & (ZoneBitComponent | ZoneBitAllocations);
    if (list) zbits = reinterpret_cast<uintptr_t>(list) | bits | ZoneBitReferences;
    else zbits = reinterpret_cast<uintptr_t>(getZone()) | bits;
}

RefRecord* Object_s::addRef_withArgument(RefFunction function, void* argument) {
    Zone_c* zone = getZone();
    // The list is made from the object's zone on the first registration only.
    if (!(zbits & ZoneBitReferences)) {
        auto* list = static_cast<RefList*>(zone->allocBlock(sizeof(RefList)));
        *list = RefList{zone, nullptr, nullptr};
        setRefList(list);
    }
    RefList* list = refList();
    auto* r = static_cast<RefRecord*>(zone->allocBlock(sizeof(RefRecord)));
    r->function = function;
    r->argument = argument;
    // Notifications go to the end, so the newest is last and is called first.
    if (function) {
        insertBefore(list, r, nullptr);
        return r;
    }
    // Blocks to release stay at the front, ordered by their second word.
    RefRecord* before = list->first;
    while (before && !before->function && blockKey(before) > blockKey(r)) before = before->next;
    // The walk stops at the first notification or at the first block whose key is not greater;
    // keys 9, 5 and a new 7 give 9, 7, 5.
    insertBefore(list, r, before);
    return r;
}

void Object_s::removeRef(RefRecord* handle) {
    if (!(zbits & ZoneBitReferences))
        RAISE(InvalidOperation,
              "> object from which reference to be removed does not have any references");
    RefList* list = refList();
    RefRecord* r = list->first;
    while (r && r != handle) r = r->next;
    // Only this object's list is searched, so a handle from another object is refused.
    if (!r)
        RAISE(InvalidArgument, "> removeRef: %p is not a reference registered with %s@%p\n",
              static_cast<void*>(handle), isa->name, static_cast<void*>(this));
    unlink(list, r);
    list->zone->freeBlock_blockSize(r, sizeof(RefRecord));
}

bool Object_s::removeRefTo(RefFunction function, void* argument) {
    if (!(zbits & ZoneBitReferences)) return false;
    RefList* list = refList();
    // The search starts at the newest end, so of duplicate registrations the latest is removed.
    RefRecord* r = list->last;
    while (r && !(r->function == function && r->argument == argument))
        r = r->prev;
    if (!r) return false;
    unlink(list, r);
    list->zone->freeBlock_blockSize(r, sizeof(RefRecord));
    return true;
}

// Newest first; a notification may remove other references meanwhile.
void Object_s::notifyReferences(Zone_c* zone) {
    RefList* list = refList();
    while (RefRecord* r = list->last) {
        // Blocks sit at the front, so a block at the end means no notifications remain.
        if (!r->function) break;
        unlink(list, r);
        RefFunction function = r->function;
        void* argument = r->argument;
        // The record is freed before the call, so the function cannot find it again.
        zone->freeBlock_blockSize(r, sizeof(RefRecord));
        function(this, nullptr, argument);
    }
    // The list stays while blocks remain, for releaseReferenceBlocks.
    if (!list->first) {
        setRefList(nullptr);
        zone->freeBlock_blockSize(list, sizeof(RefList));
    }
}

void Object_s::releaseReferenceBlocks(Zone_c* zone) {
    RefList* list = refList();
    while (RefRecord* r = list->first) {
        unlink(list, r);
        if (!r->function && r->argument) {
            // A block's first word holds its size.
            size_t size = *static_cast<size_t*>(r->argument);
            zone->freeBlock_blockSize(r->argument, size);
        }
        zone->freeBlock_blockSize(r, sizeof(RefRecord));
    }
    setRefList(nullptr);
    zone->freeBlock_blockSize(list, sizeof(RefList));
}

} // namespace cohort
