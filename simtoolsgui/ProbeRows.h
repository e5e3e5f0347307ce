// The rows of a probe display panel (a simple display, or one class of a
// complete display), and the parts its owner makes and drops.
#pragma once

#include "defobj/OwnedParts.h"
#include "objectbase/CohortObject.h"

namespace cohort {

class Frame;
class Widget;

// A frame in `parent`, kept as `owner`'s part.
Frame* makeFrame(Widget* parent, Object* owner);

// Keeps `part` as `owner`'s.
template <class T> T* own(Object*, T* part) {
    keepAsPart(part);
    return part;
}

// Drops one of an owner's parts (nil is fine) and clears the pointer.
template <class T> void dropOwned(T*& part) {
    if (!part) return;
    releasePart(part);
    part->drop();
    part = nullptr;
}

// Builds the rows of a map: a variable row per variable probe (label in
// `left`, value in `right`), then a message row per message probe in
// `bottom`, each in map order and packed.
struct ProbeRows {
    Object_s* owner; // the rows are its parts, in its zone
    id object;
    Frame* left;
    Frame* right;
    Frame* bottom;
    int labelWidth; // 0: natural width

    // The rows, in an array in the owner's zone, and their count.
    void build(ProbeMap* aMap, CohortObject*** rows, int* count) const;
};

// Re-reads the variable rows.
void updateRows(CohortObject** rows, int count);
// Drops the rows and their array.
void dropRows(Object_s* owner, CohortObject** rows, int count);

// Names left without expanding, values left and expanding; then the two
// frames they sit in.
void packRowFrames(Frame* left, Frame* right, Frame* middle, Frame* bottom);

} // namespace cohort
