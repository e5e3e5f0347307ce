// SuperButton: shows the superclass panel above its own panel in a
// complete probe display, then greys itself out; on the root class's panel
// it is greyed out from the start.
#pragma once

#include "tkwidgets/Button.h"

namespace cohort {

class CompleteProbeDisplay;
class ClassDisplayWidget;

class SuperButton : public Button {
    COHORT_CLASS(SuperButton, Button)

    CompleteProbeDisplay* owner = nullptr;
    ClassDisplayWidget* user = nullptr;        // the panel it sits on
    ClassDisplayWidget* superWidget = nullptr; // the panel above, or nil

    void setOwner(CompleteProbeDisplay* aDisplay) { owner = aDisplay; }
    void setUser(ClassDisplayWidget* aPanel) { user = aPanel; }
    void setSuperWidget(ClassDisplayWidget* aPanel) { superWidget = aPanel; }
    id createEnd() override;
};

} // namespace cohort
