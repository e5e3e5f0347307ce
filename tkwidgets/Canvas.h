// Canvas: a Tk canvas that can hold other widgets as window items and fit
// itself to one of them (at most 809 x 500 pixels, scrolling beyond).
#pragma once

#include "tkwidgets/ArchivedGeometryWidget.h"

namespace cohort {

class Canvas : public ArchivedGeometryWidget {
    COHORT_CLASS(Canvas, ArchivedGeometryWidget)

    id createEnd() override;
    // Places aWidget at x, y: anchored on its left side's middle when
    // centerFlag is set, else on its top-left corner.
    void addWidget_X_Y_centerFlag(id aWidget, int x, int y, bool centerFlag);
    void removeWidget(id aWidget);
    // Sizes the canvas to aWidget's requested size (never waits: the
    // widget may never be shown).
    void checkGeometry(id aWidget);
};

} // namespace cohort
