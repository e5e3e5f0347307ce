// The entries of a map and the red-black tree that orders them.
//
// Each entry is threaded, in key order, through the map's internal
// member-linked list (so indexes walk it in constant time per step and keep
// the list's Removed semantics), and it is also a node of a red-black tree
// over the same entries, so lookups, insertions and removals by key stay
// logarithmic however many keys the map holds.
#pragma once

#include <cstdint>

#include "collections/MemberLinks.h"

namespace cohort {

struct MapEntry {
    MemberLinks links; // first: the internal list's member location is 0
    id key;
    id member;
    MapEntry* left;
    MapEntry* right;
    uintptr_t parentAndColor; // the parent, with the red mark in bit 0

    MapEntry* parent() const { return reinterpret_cast<MapEntry*>(parentAndColor & ~uintptr_t{1}); }
    bool red() const { return parentAndColor & 1; }
};

// Links `node` (its key already set) as the `left` or right child of
// `parent` (null for an empty tree) and rebalances.
void mapTreeInsert(MapEntry*& root, MapEntry* node, MapEntry* parent, bool left);

// Takes `node` out of the tree and rebalances.
void mapTreeErase(MapEntry*& root, MapEntry* node);

// The black height of a valid tree, or -1 when a red-black rule or a parent
// link is broken (for tests).
int mapTreeCheck(const MapEntry* root);

} // namespace cohort
