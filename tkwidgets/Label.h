// Label: a Tk label showing a text.
#pragma once

#include "tkwidgets/Widget.h"

namespace cohort {

class Label : public Widget {
    COHORT_CLASS(Label, Widget)

    id createEnd() override;
    void setText(const char* text);
};

} // namespace cohort
