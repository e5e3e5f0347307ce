// CompleteProbeDisplay: a probe display showing an object class by class,
// from its own class up. Only its own class's panel shows at first; each
// panel's superclass button reveals the panel above it.
#pragma once

#include "simtoolsgui/SingleProbeDisplay.h"

namespace cohort {

class ClassDisplayWidget;

class CompleteProbeDisplay : public SingleProbeDisplay {
    COHORT_CLASS(CompleteProbeDisplay, SingleProbeDisplay)

    int panelCount = 0;
    // Not reflected: the class panels, root first, in the zone.
    ClassDisplayWidget** widgets = nullptr;

    id createEnd() override;
    void update() override;
    // Refits the window after a panel was shown or hidden.
    void do_resize();
    int getPanelCount() const { return panelCount; }
    ClassDisplayWidget* getPanel(int i) const;

  protected:
    void dropContents() override;
};

} // namespace cohort
