// ClassDisplayHideButton: on the panel of the object's own class it closes
// the whole complete display; on a superclass panel it hides that panel
// again and re-arms the superclass button of the panel below.
#pragma once

#include "tkwidgets/Button.h"

namespace cohort {

class CompleteProbeDisplay;
class ClassDisplayWidget;

class ClassDisplayHideButton : public Button {
    COHORT_CLASS(ClassDisplayHideButton, Button)

    CompleteProbeDisplay* owner = nullptr;
    ClassDisplayWidget* user = nullptr;      // the panel it sits on
    ClassDisplayWidget* subWidget = nullptr; // the panel below, or nil

    void setOwner(CompleteProbeDisplay* aDisplay) { owner = aDisplay; }
    void setUser(ClassDisplayWidget* aPanel) { user = aPanel; }
    // Panels are made from the root down, so the panel below may be told
    // after creation: the command follows it.
    void setSubWidget(ClassDisplayWidget* aPanel);
    id createEnd() override;

  private:
    void configureCommand();
};

} // namespace cohort
