// MessageProbeEntry: an argument field (index 0, 1, ...) or the result
// field (index -1) of a message row. Object fields are read-only: they are
// filled by dropping an object on them, and open it on right-click.
#pragma once

#include "tkwidgets/Entry.h"

namespace cohort {

class MessageProbeWidget;

class MessageProbeEntry : public Entry {
    COHORT_CLASS(MessageProbeEntry, Entry)

    int arg = -1;                        // argument index; -1 for the result field
    bool idFlag = false;                 // the field holds an object
    MessageProbeWidget* owner = nullptr; // the row its callbacks go to

    void setArg(int index) { arg = index; }
    void setIdFlag(bool flag) { idFlag = flag; }
    void setOwner(MessageProbeWidget* aRow) { owner = aRow; }
    id createEnd() override;
    int getArg() const { return arg; }
    bool getIdFlag() const { return idFlag; }
};

} // namespace cohort
