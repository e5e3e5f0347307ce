// Button: a Tk button whose press sends a message to an object through the
// script bridge (its command is the object's Tcl name and the message name).
#pragma once

#include "defobj/Sel.h"
#include "tkwidgets/Widget.h"

namespace cohort {

class Button : public Widget {
    COHORT_CLASS(Button, Widget)

    id createEnd() override;
    void setText(const char* text);
    void setButtonTarget_method(id target, Sel message);
};

} // namespace cohort
