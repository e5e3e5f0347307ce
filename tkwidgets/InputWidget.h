// InputWidget: a widget whose value lives in a Tcl variable of its own,
// which can be linked to a program variable so that edits in Tk write
// straight into it.
#pragma once

#include "tkwidgets/Widget.h"

namespace cohort {

class InputWidget : public Widget {
    COHORT_CLASS(InputWidget, Widget)

    char* variableName = nullptr; // owned, in the widget's zone

    id createEnd() override;
    // Link the widget's variable to a program variable (Tcl_LinkVar: an int,
    // a double, an int read as a boolean). The program variable must outlive
    // the link: dropping the widget ends it.
    void linkVariableInt(int* address);
    void linkVariableDouble(double* address);
    void linkVariableBoolean(int* address);
    const char* getVariableName() const { return variableName; }
    // The widget's current text (valid until the next command).
    const char* getValue();
    virtual void setValue(const char* text);
    void drop() override;

  private:
    void link(void* address, int type);
};

} // namespace cohort
