/*
 * Keeps walks valid while the collection they walk is changed. Each guarded walk sits in a doubly
 * linked chain headed by guardedWalks: guardWalk adds it only when the collection keeps its
 * members in a list, and unguardWalk or releaseWalkGuard remove it. walksSeeUnlink and
 * walksSeeReplace visit every guard on the changed list. A walk over that list is moved off the
 * record, while another kind of walk is told of the member or records its address in a per-walk
 * set that hasLeft reads.
 */
#include "collections/WalkGuard.h"

#include <cstring>
#include <new>

#include "collections/Array.h"
#include "collections/ListIndex.h"
#include "collections/Map.h"
#include "collections/MapIndex.h"
#include "collections/Permutation.h"
#include "collections/Set.h"
#include "defobj/LastTypeMemo.h"

namespace cohort {

// Head of the chain; the most recently guarded walk is first.
constinit WalkGuard* guardedWalks = nullptr;

namespace {

// The list a collection keeps its members in; null when it keeps none.
List_any* listOf(id collection) {
    if (auto* l = dynamic_cast<List_any*>(collection)) return l;
    if (auto* m = dynamic_cast<Map_c*>(collection)) return m->entries();
    if (auto* s = dynamic_cast<Set_c*>(collection)) return s->members();
    return nullptr;
}

} // namespace

// An open-addressing set of addresses, sized for the removals of one walk:
// one allocation when the first member leaves, reused by later walks.
struct LeftMembers {
    // Capacity is 0 or a power of two starting at 64, so & (capacity - 1) wraps a probe to the
    // start of the table.
    uint32_t capacity = 0;
    unsigned bits = 0;
    id* slots = nullptr;

    // Multiplies the address, shifted right by 3, by a constant and keeps the top bits bits, so
    // the result is always below capacity.
    size_t home(id member) const {
        return static_cast<size_t>(((reinterpret_cast<uintptr_t>(member) >> 3) *
                                    0x9E3779B97F4A7C15ull) >>
                                   (64 - bits));
    }
    // Linear probing stops at the first empty slot; noteLeft keeps the table at most half full, so
    // an empty slot is always reached.
    bool contains(id member) const {
        for (size_t i = home(member); slots[i]; i = (i + 1) & (capacity - 1))
            if (slots[i] == member) return true;
        return false;
    }
    // Answers whether it was new.
    bool insert(id member) {
        size_t i = home(member);
        for (; slots[i]; i = (i + 1) & (capacity - 1))
            if (slots[i] == member) return false;
        slots[i] = member;
        return true;
    }
    void resize(uint32_t newCapacity, uint32_t count) {
        id* old = slots;
        uint32_t oldCapacity = capacity;
        slots = static_cast<id*>(xcalloc(newCapacity, sizeof(id)));
        capacity = newCapacity;
        // bits is the base-2 logarithm of capacity: 64 gives 6.
        for (bits = 0; (uint32_t{1} << bits) < capacity;)
            ++bits;
        if (old) {
            // Re-inserts the old entries, stopping once all count of them have been found.
            for (uint32_t i = 0; i < oldCapacity && count; ++i)
                if (old[i]) insert(old[i]), --count;
            xfree(old);
        }
    }
    // Clearing keeps the slots allocated for the next walk.
    void clear() { std::memset(static_cast<void*>(slots), 0, capacity * sizeof(id)); }
};

namespace {

void noteLeft(WalkGuard* guard, id member) {
    if (!member) return;
    if (!guard->left) guard->left = new (xmalloc(sizeof(LeftMembers))) LeftMembers;
    LeftMembers* set = guard->left;
    // The first note grows capacity from 0 to 64; with 32 noted, 33 * 2 = 66 > 64, so capacity
    // doubles to 128 before the 33rd note.
    if ((guard->leftCount + 1) * 2 > set->capacity)
        set->resize(set->capacity ? set->capacity * 2 : 64, guard->leftCount);
    // A member noted twice is counted once.
    if (set->insert(member)) ++guard->leftCount;
}

} // namespace

bool WalkGuard::hasLeft(id member) const {
    return member && left->contains(member);
}

void guardWalk(WalkGuard* guard) {
    // Forgets what the previous walk with this guard noted.
    if (guard->leftCount) {
        guard->left->clear();
        guard->leftCount = 0;
    }
    // permutedArray is set only for a permuted index, for slotHolds to check against.
    guard->permutedArray = dynamic_cast<PermutedIndex_c*>(guard->index)
                               ? dynamic_cast<Array_c*>(guard->collection)
                               : nullptr;
    guard->list = listOf(guard->collection);
    // Collections without a list are never chained, so no unlink or replace notice reaches their
    // walks.
    if (!guard->list) return;
    guard->prev = nullptr;
    guard->next = guardedWalks;
    if (guardedWalks) guardedWalks->prev = guard;
    guardedWalks = guard;
}

void unguardWalk(WalkGuard* guard) {
    // A guard with no prev that is not the head is not chained, so unguarding it again does
    // nothing.
    if (guard->prev)
        guard->prev->next = guard->next;
    else if (guardedWalks == guard)
        guardedWalks = guard->next;
    else
        return; // not guarded
    if (guard->next) guard->next->prev = guard->prev;
    guard->prev = guard->next = nullptr;
}

void releaseWalkGuard(WalkGuard* guard) {
    unguardWalk(guard);
    // The set was built with placement new in xmalloc memory, so it is destroyed by hand and freed
    // with xfree; its slots are freed separately.
    if (LeftMembers* set = guard->left) {
        xfree(set->slots);
        set->~LeftMembers();
        xfree(set);
    }
    guard->left = nullptr;
    guard->leftCount = 0;
}

namespace {

// The member a record of that list stands for.
id memberOfRecord(id collection, List_any* list, MemberLinks* links) {
    // For a map, the record is an entry and the answer is that entry's member; for any other
    // collection, the record is the member.
    id record = list->memberOf(links);
    static LastTypeMemo<bool> isMap;
    if (isMap(collection, [&] { return dynamic_cast<Map_c*>(collection) != nullptr; }))
        return MapIndex_c::entryOf(record)->member;
    return record;
}

// The list index under a walk's index, if it walks a list in its order.
// Asked at every removal while a walk runs, mostly of one kind of index.
ListIndex_any* listIndexOf(Index_any* index) {
    enum Kind { Other, List, Map, Set };
    static LastTypeMemo<Kind> kindOf;
    const Kind kind = kindOf(index, [&] {
        return dynamic_cast<ListIndex_any*>(index) ? List
               : dynamic_cast<MapIndex_c*>(index)  ? Map
               : dynamic_cast<SetIndex_c*>(index)  ? Set
                                                   : Other;
    });
    // Map and set indexes walk through their inner listIndex; any other kind of index answers nil.
    switch (kind) {
    case List:
        return static_cast<ListIndex_any*>(index);
    case Map:
        return dynamic_cast<ListIndex_any*>(static_cast<MapIndex_c*>(index)->listIndex);
    case Set:
        return dynamic_cast<ListIndex_any*>(static_cast<SetIndex_c*>(index)->listIndex);
    case Other:
        break;
    }
    return nullptr;
}

} // namespace

bool WalkGuard::slotHolds(id member) const {
    // Answers false once the walked collection has been dropped.
    if (alive && !*alive) return false;
    auto* item = static_cast<PermutationItem_c*>(
        static_cast<Object*>(static_cast<PermutedIndex_c*>(index)->index->get()));
    Array_c* a = permutedArray;
    // With position 3 in a 5-item array and block[3] equal to member, the answer is true; a
    // removed item (position -1) or a position at or past count gives false.
    return item && item->position >= 0 && static_cast<uint32_t>(item->position) < a->count &&
           a->block[item->position] == member;
}

void walksSeeUnlink(List_any* list, MemberLinks* links) {
    for (WalkGuard* g = guardedWalks; g; g = g->next) {
        // Pointers compared first: a dropped collection is never read.
        if (g->list != list || (g->alive && !*g->alive)) continue;
        ListIndex_any* walk = listIndexOf(g->index);
        // A walk over this very list steps back from the record, so its next move still works. A
        // list walk over a different list is left alone.
        if (walk && walk->collection == list) {
            stepIndexBack(walk, links);
        } else if (!walk) {
            // A walk that keeps its own order notes the departure itself.
            id member = memberOfRecord(g->collection, list, links);
            // A walk without a list index is offered the member through memberUnlinked; if it does
            // not take it, the member goes into the guard's set for hasLeft.
            if (!g->index->memberUnlinked(member)) noteLeft(g, member);
        }
    }
}

void walksSeeReplace(List_any* list, MemberLinks* old, MemberLinks* fresh) {
    for (WalkGuard* g = guardedWalks; g; g = g->next) {
        if (g->list != list || (g->alive && !*g->alive)) continue;
        ListIndex_any* walk = listIndexOf(g->index);
        // Only a list walk standing on the old record is moved to the fresh one and told through
        // sawUnlinks.
        if (walk && walk->collection == list && walk->link == old) {
            walk->link = fresh;
            walk->sawUnlinks();
        }
    }
}

} // namespace cohort
