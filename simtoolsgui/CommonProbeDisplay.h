// CommonProbeDisplay: the window of a probe display. A top-level frame
// holding a scrolling ProbeCanvas, inside which topFrame takes the
// contents. Closing the window (or markForDrop) ends the display: at once
// when the manager drops immediately and no callback runs, else at the
// manager's next update.
#pragma once

#include "objectbase/CohortObject.h"

namespace cohort {

class Frame;
class ProbeCanvas;

class CommonProbeDisplay : public CohortObject {
    COHORT_CLASS(CommonProbeDisplay, CohortObject)

    Frame* topLevel = nullptr;
    Frame* topFrame = nullptr;
    ProbeCanvas* canvas = nullptr;
    bool horizontalScrollbarFlag = false;
    bool markedForDropFlag = false;
    char* windowGeometryRecordName = nullptr; // our copy
    Frame* canvasFrame = nullptr;             // holds the canvas and its scrollbars
    bool installed = false;

    void setWindowGeometryRecordName(const char* name);
    id createEnd() override;
    // Shows the window, fits the canvas and joins the manager.
    void install();
    void markForDrop();
    // The top-level's destroy notification.
    void windowDestroyed(id aWidget);
    bool getMarkedForDropFlag() const { return markedForDropFlag; }
    // Whether the window is on the screen (not withdrawn or iconified).
    bool isShown() const;
    Frame* getTopLevel() const { return topLevel; }
    // Re-reads every row from the object (nothing once marked for drop).
    virtual void update() {}
    void drop() override;
    void mapAllocations(MapAllocations* record) override;
    id copy() override;
    id shallowCopy() override;
    id deepCopy() override;

  protected:
    // The rows and widgets of the subclass, before the window goes.
    virtual void dropContents() {}
};

} // namespace cohort
