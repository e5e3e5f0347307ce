// Entry: a one-line text entry (10 characters wide, sunken) showing the
// value of its variable. It has no settable height: asking for one is an
// error.
#pragma once

#include "tkwidgets/InputWidget.h"

namespace cohort {

class Entry : public InputWidget {
    COHORT_CLASS(Entry, InputWidget)

    id createEnd() override;
    void setValue(const char* text) override;
    void setHeight(unsigned height) override;
    void setWidth_Height(unsigned width, unsigned height) override;
};

} // namespace cohort
