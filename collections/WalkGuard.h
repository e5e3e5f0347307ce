// Walks that must survive removals from the collection they walk.
//
// A for-each walk hands each member a message, and the member may take
// itself (or others) out of the collection meanwhile: an agent dying in its
// step. The walk's index would then stand on a freed link record. A walk
// that guards its index is told of every member unlinked from a list while
// it runs, and moves its index back (or, for a walk in another order, notes
// that the member left) before the record goes. Lists, ordered sets, sets
// and maps all remove through List_any::unlink, which checks for guarded
// walks with one load when there are none. Either way a removal costs the
// same whatever the length of the walk: nothing searches its order.
//
// A walk in an order of its own has a non-list index. An index that keeps
// its members in a block of its own (a shuffled index) takes the news
// itself (Index_any::memberUnlinked) and passes over members gone. Any other
// (a permuted index) leaves it to the guard, and the walk asks
// holds(member) before each send: a member that left the collection since
// the walk was guarded is answered false, without being read (it may have
// been freed; an object made at its address later is still not the one the
// walk's order holds).
#pragma once

#include "collections/MemberLinks.h"

namespace cohort {

class Array_c;
class Index_any;
class List_any;

// One guarded walk, kept inside its owner (plain data, no allocation).
// The members that left a walk's collection while it ran: a small set of
// addresses, kept by the guard between its walks and freed by
// releaseWalkGuard.
struct LeftMembers;

struct WalkGuard {
    WalkGuard* prev = nullptr;
    WalkGuard* next = nullptr;
    Index_any* index = nullptr; // the walk's index over the collection
    id collection = nullptr;    // the collection walked
    List_any* list = nullptr;   // the list it keeps its members in
    // Reads null once the collection has been dropped (null: never is).
    const id* alive = nullptr;
    // An array walked in a permuted order: its slots may be emptied or
    // refilled meanwhile, so each member is checked against its slot.
    Array_c* permutedArray = nullptr;

    // Members that left while guarded (none: the set may be absent).
    LeftMembers* left = nullptr;
    uint32_t leftCount = 0;

    // Whether the walk's collection still holds `member`, just handed out.
    bool holds(id member) const {
        if (leftCount && hasLeft(member)) [[unlikely]]
            return false;
        return !permutedArray || slotHolds(member);
    }

  private:
    bool slotHolds(id member) const;
    bool hasLeft(id member) const;
};

// The walks guarded now, most recent first (null when none).
extern constinit WalkGuard* guardedWalks;

// Starts / ends guarding `guard` (index, collection and alive set); only
// walks through a list are told of removals. Starting forgets the members
// that left an earlier walk; the set's storage stays for the next one.
void guardWalk(WalkGuard* guard);
void unguardWalk(WalkGuard* guard);
// Ends guarding and frees what the guard kept: its owner is going.
void releaseWalkGuard(WalkGuard* guard);

// `list` is about to unlink `links`: every guarded walk through it adjusts.
void walksSeeUnlink(List_any* list, MemberLinks* links);

// `list` is about to put `fresh` where `old` is (a member-linked list
// replacing a member): guarded walks standing on `old` stand on `fresh`.
void walksSeeReplace(List_any* list, MemberLinks* old, MemberLinks* fresh);

} // namespace cohort
