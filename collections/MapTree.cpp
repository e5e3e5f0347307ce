/*
 * A red-black tree over MapEntry nodes, each keeping its parent pointer and its red mark together
 * in one word. No keys are compared here: the caller chooses the parent and the side, and
 * mapTreeInsert links the node red, then recolours or rotates until no red node has a red parent.
 * mapTreeErase splices out the node, or its in-order successor when it has two children. When the
 * spliced position loses a black node, eraseFixup restores equal black counts on every path.
 * mapTreeCheck walks the whole tree to confirm these rules for tests.
 */
#include "collections/MapTree.h"

namespace cohort {

namespace {

// Null children count as black.
bool isRed(const MapEntry* e) { return e && e->red(); }
void setParent(MapEntry* e, MapEntry* p) {
    // The red mark in bit 0 is kept; only the parent bits change.
    e->parentAndColor = reinterpret_cast<uintptr_t>(p) | (e->parentAndColor & 1);
}
void setRed(MapEntry* e) { e->parentAndColor |= 1; }
void setBlack(MapEntry* e) { e->parentAndColor &= ~uintptr_t{1}; }
void copyColor(MapEntry* to, const MapEntry* from) {
    to->parentAndColor = (to->parentAndColor & ~uintptr_t{1}) | (from->parentAndColor & 1);
}

// Puts `to` where `from` hangs from its parent.
void replaceChild(MapEntry*& root, MapEntry* from, MapEntry* to) {
    MapEntry* p = from->parent();
    if (!p) root = to;
    else if (p->left == from) p->left = to;
    else p->right = to;
    // `to` is null when a leaf is taken out, and then there is no parent link to set.
    if (to) setParent(to, p);
}

// The right child y rises into x's place, x becomes y's left child, and y's old left subtree moves
// to x's right. In-order order is unchanged. x must have a right child.
void rotateLeft(MapEntry*& root, MapEntry* x) {
    MapEntry* y = x->right;
    x->right = y->left;
    if (y->left) setParent(y->left, x);
    replaceChild(root, x, y);
    y->left = x;
    setParent(x, y);
}

void rotateRight(MapEntry*& root, MapEntry* x) {
    MapEntry* y = x->left;
    x->left = y->right;
    if (y->right) setParent(y->right, x);
    replaceChild(root, x, y);
    y->right = x;
    setParent(x, y);
}

// x carries one missing black and may be null, which is why its parent is passed separately. The
// loop runs until x is red or x is the root.
void eraseFixup(MapEntry*& root, MapEntry* x, MapEntry* parent) {
    while (x != root && !isRed(x)) {
        if (x == parent->left) {
            MapEntry* w = parent->right;
            // With a red sibling, a rotation gives x a black sibling and leaves the black counts
            // unchanged.
            if (isRed(w)) {
                setBlack(w);
                setRed(parent);
                rotateLeft(root, parent);
                w = parent->right;
            }
            // When both nephews are black, the sibling turns red and the missing black moves up to
            // the parent.
            if (!isRed(w->left) && !isRed(w->right)) {
                setRed(w);
                x = parent;
                parent = x->parent();
            } else {
                // When only the near nephew is red, a rotation at the sibling makes the far nephew
                // red.
                if (!isRed(w->right)) {
                    setBlack(w->left);
                    setRed(w);
                    rotateRight(root, w);
                    w = parent->right;
                }
                // The rotation at the parent adds a black above x and ends the deficit. Setting x
                // to root stops the loop.
                copyColor(w, parent);
                setBlack(parent);
                setBlack(w->right);
                rotateLeft(root, parent);
                x = root;
                break;
            }
        } else {
            MapEntry* w = parent->left;
            if (isRed(w)) {
                setBlack(w);
                setRed(parent);
                rotateRight(root, parent);
                w = parent->left;
            }
            if (!isRed(w->left) && !isRed(w->right)) {
                setRed(w);
                x = parent;
                parent = x->parent();
            } else {
                if (!isRed(w->left)) {
                    setBlack(w->right);
                    setRed(w);
                    rotateLeft(root, w);
                    w = parent->left;
                }
                copyColor(w, parent);
                setBlack(parent);
                setBlack(w->left);
                rotateRight(root, parent);
                x = root;
                break;
            }
        }
    }
    // A red x turns black and absorbs the missing black. The root also ends black.
    if (x) setBlack(x);
}

} // namespace

void mapTreeInsert(MapEntry*& root, MapEntry* node, MapEntry* parent, bool left) {
    node->left = node->right = nullptr;
    // A new node starts red with both children null. A red node adds nothing to any black count,
    // so the only rule it can break is a red node under a red parent.
    node->parentAndColor = reinterpret_cast<uintptr_t>(parent) | 1;
    if (!parent) root = node;
    else if (left) parent->left = node;
    else parent->right = node;

    MapEntry* z = node;
    for (MapEntry* p; (p = z->parent()) && p->red();) {
        MapEntry* g = p->parent(); // a red node is never the root
        if (p == g->left) {
            MapEntry* u = g->right;
            // With a red uncle, p and u turn black and g turns red, which moves the conflict two
            // levels up to g.
            if (isRed(u)) {
                setBlack(p);
                setBlack(u);
                setRed(g);
                z = g;
                continue;
            }
            // An inner child is first rotated into the outer position, so that one rotation at g
            // settles it.
            if (z == p->right) {
                rotateLeft(root, p);
                z = p;
                p = z->parent();
            }
            // After the rotation at g, the black p heads the subtree, and the loop ends because
            // z's parent is now black.
            setBlack(p);
            setRed(g);
            rotateRight(root, g);
        } else {
            MapEntry* u = g->left;
            if (isRed(u)) {
                setBlack(p);
                setBlack(u);
                setRed(g);
                z = g;
                continue;
            }
            if (z == p->left) {
                rotateRight(root, p);
                z = p;
                p = z->parent();
            }
            setBlack(p);
            setRed(g);
            rotateLeft(root, g);
        }
    }
    // The first insert into an empty tree has no parent, so the loop is skipped and the root it
    // made red is blackened here.
    setBlack(root);
}

void mapTreeErase(MapEntry*& root, MapEntry* z) {
    MapEntry* x;
    MapEntry* xParent;
    // removedRed is the colour of the node that actually leaves its place. x is the child that
    // moves into that place, and xParent is x's new parent, since x may be null.
    bool removedRed = z->red();
    if (!z->left) {
        x = z->right;
        xParent = z->parent();
        replaceChild(root, z, x);
    } else if (!z->right) {
        x = z->left;
        xParent = z->parent();
        replaceChild(root, z, x);
    } else {
        // The successor takes z's place and colour.
        MapEntry* y = z->right;
        while (y->left) y = y->left;
        // The successor has no left child. It takes z's colour, so the colour lost is y's own.
        removedRed = y->red();
        x = y->right;
        // When y is z's right child, x stays y's right child, so x's parent is y itself.
        if (y->parent() == z) {
            xParent = y;
        } else {
            xParent = y->parent();
            replaceChild(root, y, x);
            y->right = z->right;
            setParent(y->right, y);
        }
        replaceChild(root, z, y);
        y->left = z->left;
        setParent(y->left, y);
        copyColor(y, z);
    }
    // Taking out a red node changes no black count.
    if (!removedRed) eraseFixup(root, x, xParent);
}

namespace {
// Null counts as black height 1, and any -1 passes upward. A lone black root gives 1 + 1 = 2.
int check(const MapEntry* e, const MapEntry* parent) {
    if (!e) return 1;
    if (e->parent() != parent) return -1;
    if (e->red() && (isRed(e->left) || isRed(e->right))) return -1;
    int l = check(e->left, e), r = check(e->right, e);
    if (l < 0 || l != r) return -1;
    return l + (e->red() ? 0 : 1);
}
} // namespace

int mapTreeCheck(const MapEntry* root) {
    if (isRed(root)) return -1;
    return check(root, nullptr);
}

} // namespace cohort
