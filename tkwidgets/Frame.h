// Frame: a Tk frame. Without a parent it is a top-level window of its own
// (and needs no shell frame); with one, a frame inside the parent.
#pragma once

#include "tkwidgets/ArchivedGeometryWidget.h"

namespace cohort {

class Frame : public ArchivedGeometryWidget {
    COHORT_CLASS(Frame, ArchivedGeometryWidget)

    int borderWidth = 0;
    bool reliefFlag = false;

    void setBorderWidth(int width);
    void setReliefFlag(bool flag);
    id createEnd() override;
    void withdraw();
    void deiconify();
};

} // namespace cohort
