// Walks that must survive removals from the collection they walk.
//
// A for-each walk hands each member a message, and the member may take
// itself (or others) out of the collection meanwhile: an agent dying in its
// step. The walk's index would then stand on a freed link record. A walk
// that guards its index is told of every member unlinked from a list while
// it runs, and moves its index back (or, for a permuted walk, forgets the
// member) before the record goes. Lists, ordered sets, sets and maps all
// remove through List_any::unlink, which checks for guarded walks with one
// load when there are none.
#pragma once

#include "collections/MemberLinks.h"

namespace cohort {

class Array_c;
class Index_any;
class List_any;

// One guarded walk, kept inside its owner (plain data, no allocation).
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

    // Whether the walk's collection still holds `member`, just handed out.
    bool holds(id member) const { return !permutedArray || slotHolds(member); }

  private:
    bool slotHolds(id member) const;
};

// The walks guarded now, most recent first (null when none).
extern constinit WalkGuard* guardedWalks;

// Starts / ends guarding `guard` (index, collection and alive set); only
// walks through a list are told of removals.
void guardWalk(WalkGuard* guard);
void unguardWalk(WalkGuard* guard);

// `list` is about to unlink `links`: every guarded walk through it adjusts.
void walksSeeUnlink(List_any* list, MemberLinks* links);

// `list` is about to put `fresh` where `old` is (a member-linked list
// replacing a member): guarded walks standing on `old` stand on `fresh`.
void walksSeeReplace(List_any* list, MemberLinks* old, MemberLinks* fresh);

} // namespace cohort
