// SimpleProbeDisplayHideButton: the red button that closes a simple probe
// display.
#pragma once

#include "tkwidgets/Button.h"

namespace cohort {

class CommonProbeDisplay;

class SimpleProbeDisplayHideButton : public Button {
    COHORT_CLASS(SimpleProbeDisplayHideButton, Button)

    CommonProbeDisplay* probeDisplay = nullptr;

    void setProbeDisplay(CommonProbeDisplay* aDisplay) { probeDisplay = aDisplay; }
    id createEnd() override;
};

} // namespace cohort
