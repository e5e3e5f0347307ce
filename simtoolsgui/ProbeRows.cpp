/*
 * Builds, refreshes and drops the rows of one probe panel, plus the frames those rows sit in.
 * ProbeRows::build turns a probe map into one widget per probe. It keeps each widget as a part of
 * `owner` and stores them in an array taken from the owner's zone. updateRows re-reads that array
 * and dropRows frees it, so both need the same owner and the count that build returned.
 */
#include "simtoolsgui/ProbeRows.h"

#include <cstring>

#include "collections/Index_any.h"
#include "defobj/Zone.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/MessageProbeWidget.h"
#include "simtoolsgui/VarProbeWidget.h"
#include "tkwidgets/Frame.h"

namespace cohort {

// The frame is created in `parent` and kept as a part of `owner`, so the owner must later drop it
// through dropOwned.
Frame* makeFrame(Widget* parent, Object* owner) {
    return own(owner, static_cast<Frame*>(
                          Widget::createParent(creationClass(Frame::classRecord()), parent)));
}

void ProbeRows::build(ProbeMap* aMap, CohortObject*** rows, int* count) const {
    *rows = nullptr;
    *count = 0;
    // With a nil map or an empty map, no array is made: rows stays nil and count stays 0, which is
    // the case dropRows returns early on.
    int entries = aMap ? aMap->getNumEntries() : 0;
    if (entries <= 0) return;
    Zone_c* zone = owner->getZone();
    auto* made = static_cast<CohortObject**>(
        zone->alloc(sizeof(CohortObject*) * static_cast<size_t>(entries)));
    // Zeroed so that a slot no row fills stays nil. The count returned is n, not entries: for
    // example, 3 variables and 2 messages fill slots 0 to 4 and give 5.
    std::memset(made, 0, sizeof(CohortObject*) * static_cast<size_t>(entries));
    *rows = made;
    int n = 0;
    // Variables first, then messages, each in map order.
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass walks the map again with a fresh index in the scratch zone, and that index is
        // dropped at the end of the pass.
        auto* index = static_cast<Index_any*>(aMap->begin(scratchZone));
        // The n < entries test keeps writes inside the array of `entries` slots.
        for (id probe; (probe = index->next()) && n < entries;) {
            if (pass == 0)
                if (auto* var = dynamic_cast<VarProbe*>(probe)) {
                    auto* row = ::cohort::createBegin<VarProbeWidget>(zone);
                    row->setObject(object);
                    row->setProbe(var);
                    row->setMyLeft(left);
                    row->setMyRight(right);
                    row->setMaxLabelWidth(labelWidth);
                    made[n] = own(owner, static_cast<VarProbeWidget*>(row->createEnd()));
                    // The row is packed as soon as it is made, so the rows appear in the order the
                    // map lists them.
                    static_cast<VarProbeWidget*>(made[n++])->pack();
                }
            if (pass == 1)
                if (auto* message = dynamic_cast<MessageProbe*>(probe)) {
                    auto* row = ::cohort::createBegin<MessageProbeWidget>(zone);
                    row->setObject(object);
                    row->setProbe(message);
                    row->setParent(bottom);
                    row->setMaxReturnWidth(labelWidth);
                    made[n] = own(owner, static_cast<MessageProbeWidget*>(row->createEnd()));
                    static_cast<MessageProbeWidget*>(made[n++])->pack();
                }
        }
        index->drop();
    }
    *count = n;
}

void updateRows(CohortObject** rows, int count) {
    // Only variable rows are re-read; message rows and nil slots fail the cast and are skipped.
    for (int i = 0; i < count; ++i)
        if (auto* row = dynamic_cast<VarProbeWidget*>(rows[i])) row->update();
}

void dropRows(Object_s* owner, CohortObject** rows, int count) {
    if (!rows) return;
    // Rows are dropped in reverse of the order they were made, and each slot is cleared as it is
    // dropped.
    for (int i = count - 1; i >= 0; --i)
        dropOwned(rows[i]);
    // The array is freed to the owner's zone, so this must be the same owner whose zone build
    // allocated it from.
    owner->getZone()->free(rows);
}

void packRowFrames(Frame* left, Frame* right, Frame* middle, Frame* bottom) {
    left->packFillLeft(false);
    right->packFillLeft(true);
    middle->pack();
    bottom->pack();
}

} // namespace cohort
