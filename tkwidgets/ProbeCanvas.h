// ProbeCanvas: the canvas a probe display scrolls its contents in, with a
// vertical (and optionally a horizontal) scrollbar named after its parent.
#pragma once

#include "tkwidgets/Canvas.h"

namespace cohort {

class ProbeCanvas : public Canvas {
    COHORT_CLASS(ProbeCanvas, Canvas)

    bool horizontalScrollbarFlag = false;

    void setHorizontalScrollbarFlag(bool flag) { horizontalScrollbarFlag = flag; }
    id createEnd() override;
};

} // namespace cohort
