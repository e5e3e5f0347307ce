// SimpleProbeDisplay: a probe display showing the probes of one probe map:
// a title (the object's id name: right-click opens a complete display, drag
// carries the object) with a close button, then the variable rows and the
// message rows.
#pragma once

#include "simtoolsgui/SingleProbeDisplay.h"

namespace cohort {

class CompleteProbeDisplayLabel;
class Frame;
class Label;
class SimpleProbeDisplayHideButton;

class SimpleProbeDisplay : public SingleProbeDisplay {
    COHORT_CLASS(SimpleProbeDisplay, SingleProbeDisplay)

    ProbeMap* probeMap = nullptr;
    Frame* top_top_Frame = nullptr;
    Frame* raisedFrame = nullptr;
    Frame* leftFrame = nullptr;
    Frame* rightFrame = nullptr;
    Frame* middleFrame = nullptr;
    Frame* bottomFrame = nullptr;
    CompleteProbeDisplayLabel* title = nullptr;
    SimpleProbeDisplayHideButton* hideB = nullptr;
    int numberOfProbes = 0;
    // Not reflected: the rows, and who the map was when given.
    CohortObject** widgets = nullptr;
    int rowCount = 0;
    Label* emptyLabel = nullptr;
    uint64_t mapIdentity = 0;
    bool ownsProbeMap = false; // a map made for this display alone

    void setProbeMap(ProbeMap* aMap);
    ProbeMap* getProbeMap() const { return probeMap; }
    // The map was made for this display: it goes with it.
    void takeProbeMap() { ownsProbeMap = true; }
    id createEnd() override;
    void update() override;

  protected:
    void dropContents() override;
};

} // namespace cohort
