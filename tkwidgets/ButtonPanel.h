// ButtonPanel: a frame of buttons, each sending its message to the panel's
// target or to one of its own.
#pragma once

#include "defobj/Sel.h"
#include "tkwidgets/Frame.h"

namespace cohort {

class Button;

class ButtonPanel : public Frame {
    COHORT_CLASS(ButtonPanel, Frame)

    id target = nullptr; // default receiver of the panel's buttons

    void setButtonTarget(id aTarget);
    Button* addButtonName_target_method(const char* text, id aTarget, Sel message);
    Button* addButtonName_method(const char* text, Sel message);
};

} // namespace cohort
