#include "collections/WalkGuard.h"

#include "collections/Array.h"
#include "collections/ListIndex.h"
#include "collections/Map.h"
#include "collections/MapIndex.h"
#include "collections/Permutation.h"
#include "collections/Set.h"

namespace cohort {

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

void guardWalk(WalkGuard* guard) {
    guard->permutedArray = dynamic_cast<PermutedIndex_c*>(guard->index)
                               ? dynamic_cast<Array_c*>(guard->collection)
                               : nullptr;
    guard->list = listOf(guard->collection);
    if (!guard->list) return;
    guard->prev = nullptr;
    guard->next = guardedWalks;
    if (guardedWalks) guardedWalks->prev = guard;
    guardedWalks = guard;
}

void unguardWalk(WalkGuard* guard) {
    if (guard->prev)
        guard->prev->next = guard->next;
    else if (guardedWalks == guard)
        guardedWalks = guard->next;
    else
        return; // not guarded
    if (guard->next) guard->next->prev = guard->prev;
    guard->prev = guard->next = nullptr;
}

namespace {

// The member a record of that list stands for.
id memberOfRecord(id collection, List_any* list, MemberLinks* links) {
    id record = list->memberOf(links);
    if (dynamic_cast<Map_c*>(collection)) return MapIndex_c::entryOf(record)->member;
    return record;
}

// The list index under a walk's index, if it walks a list in its order.
ListIndex_any* listIndexOf(Index_any* index) {
    if (auto* l = dynamic_cast<ListIndex_any*>(index)) return l;
    if (auto* m = dynamic_cast<MapIndex_c*>(index))
        return dynamic_cast<ListIndex_any*>(m->listIndex);
    if (auto* s = dynamic_cast<SetIndex_c*>(index))
        return dynamic_cast<ListIndex_any*>(s->listIndex);
    return nullptr;
}

// A permuted walk still to reach `member` skips it: its items go blank.
void forgetMember(PermutedIndex_c* walk, id member) {
    auto* p = static_cast<Permutation_c*>(walk->collection);
    if (!p) return;
    for (unsigned i = 0; i < p->count; ++i) {
        PermutationItem_c* item = p->itemAt(i);
        if (item && item->item == member) {
            item->item = nullptr;
            item->position = -1;
        }
    }
}

} // namespace

bool WalkGuard::slotHolds(id member) const {
    if (alive && !*alive) return false;
    auto* item = static_cast<PermutationItem_c*>(
        static_cast<Object*>(static_cast<PermutedIndex_c*>(index)->index->get()));
    Array_c* a = permutedArray;
    return item && item->position >= 0 && static_cast<uint32_t>(item->position) < a->count &&
           a->block[item->position] == member;
}

void walksSeeUnlink(List_any* list, MemberLinks* links) {
    for (WalkGuard* g = guardedWalks; g; g = g->next) {
        // Pointers compared first: a dropped collection is never read.
        if (g->list != list || (g->alive && !*g->alive)) continue;
        if (ListIndex_any* walk = listIndexOf(g->index)) {
            if (walk->collection == list) stepIndexBack(walk, links);
        } else if (auto* permuted = dynamic_cast<PermutedIndex_c*>(g->index)) {
            forgetMember(permuted, memberOfRecord(g->collection, list, links));
        } else {
            g->index->memberUnlinked(memberOfRecord(g->collection, list, links));
        }
    }
}

void walksSeeReplace(List_any* list, MemberLinks* old, MemberLinks* fresh) {
    for (WalkGuard* g = guardedWalks; g; g = g->next) {
        if (g->list != list || (g->alive && !*g->alive)) continue;
        ListIndex_any* walk = listIndexOf(g->index);
        if (walk && walk->collection == list && walk->link == old) {
            walk->link = fresh;
            walk->sawUnlinks();
        }
    }
}

} // namespace cohort
