#include "activity/ScheduleOrder.h"

#include "activity/ActionTo.h"
#include "defobj/Zone.h"

namespace cohort {

static_assert(sizeof(ActionTo_0) <= ScheduleOrder::ActionSpan, "read-ahead misses an action's end");
static_assert(sizeof(MapEntry) - 3 * sizeof(void*) == ScheduleOrder::EntrySpan,
              "read-ahead covers an entry's links, key and member");
static_assert(sizeof(ScheduleOrder::Step) == 64, "a step fills one cache line");

namespace {

// An entry of the tree as the fill meets it, breadth first.
struct TreeNode {
    const MapEntry* entry;
    id member; // the entry's member and key, read once
    uint32_t key;
    uint32_t left, right; // the children's places in the breadth-first order (0: none)
    uint32_t size;        // entries in its subtree
    uint32_t rank;        // its place in key order
};

} // namespace

bool ScheduleOrder::fillFromTree(const MapEntry* root, WalkStamp now, Zone_c* zone) {
    uint32_t n = now.entries;
    if (!root || (n > block_.capacity && !block_.grow(n - 1, n, zone))) return false;
    // Scratch for this fill only, every field written before it is read.
    auto* nodes = static_cast<TreeNode*>(xmalloc(size_t{n} * sizeof(TreeNode)));
    // Breadth first: the entries a level holds are known a level before
    // they are read, so they are asked for well ahead, many at a time.
    nodes[0].entry = root;
    uint32_t met = 1;
    bool whole = true;
    for (uint32_t i = 0; i < met; ++i) {
        if (i + Ahead < met) askFor(nodes[i + Ahead].entry, sizeof(MapEntry));
        TreeNode& node = nodes[i];
        node.member = node.entry->member;
        node.key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node.entry->key));
        node.left = node.right = 0;
        for (const MapEntry* child : {node.entry->left, node.entry->right}) {
            if (!child) continue;
            if (met == n) {
                whole = false; // more entries than the list counts
                break;
            }
            (child == node.entry->left ? node.left : node.right) = met;
            nodes[met++].entry = child;
        }
    }
    whole = whole && met == n;
    if (whole) {
        // Subtree sizes from the leaves up, then each entry's place in key
        // order from the root down: the tree's order is the list's.
        for (uint32_t i = n; i-- > 0;)
            nodes[i].size = 1 + (nodes[i].left ? nodes[nodes[i].left].size : 0) +
                            (nodes[i].right ? nodes[nodes[i].right].size : 0);
        auto sizeOf = [&](uint32_t i) { return i ? nodes[i].size : 0; };
        nodes[0].rank = sizeOf(nodes[0].left);
        for (uint32_t i = 0; i < n; ++i) {
            const TreeNode& node = nodes[i];
            if (node.left) nodes[node.left].rank = node.rank - 1 - sizeOf(nodes[node.left].right);
            if (node.right) nodes[node.right].rank = node.rank + 1 + sizeOf(nodes[node.right].left);
        }
        for (uint32_t i = 0; i < n && whole; ++i)
            whole = nodes[i].rank < n;
    }
    if (whole) {
        for (uint32_t i = 0; i < n; ++i) {
            const TreeNode& node = nodes[i];
            block_.steps[node.rank] = {
                const_cast<MemberLinks*>(&node.entry->links), node.member, {}, node.key, 0};
        }
        if (!(now == roundStamp_)) {
            roundStamp_ = now;
            ++round_;
        }
        exactFor_ = now;
        exact_ = true;
    }
    xfree(nodes);
    return whole;
}

void ScheduleOrder::copySend(Step& s) {
    s.send = {};
    // Only the plain message action: any other kind does more than a send.
    if (s.member->isa != ActionTo_0::classRecord()) return;
    auto* action = static_cast<ActionTo_0*>(s.member);
    id target = action->liveTarget();
    const SendCache& cache = action->cache;
    if (!target || action->bits & ChosenByTextBit || cache.cls != target->isa ||
        cache.generation != currentDispatchGeneration())
        return;
    s.send = {target, action->selector, cache.cls, cache.method->performEntry, sendEpoch()};
    s.round = round_;
}

} // namespace cohort
