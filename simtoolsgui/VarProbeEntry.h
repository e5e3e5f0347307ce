// VarProbeEntry: the value field of a variable row. An editable field
// sends its row setVariableValue: on Return (the row reads the text from
// the field: nothing typed is ever part of a Tcl command); an object field
// opens the object on right-click and takes objects dropped on it.
#pragma once

#include "tkwidgets/Entry.h"

namespace cohort {

class VarProbe;
class VarProbeWidget;

class VarProbeEntry : public Entry {
    COHORT_CLASS(VarProbeEntry, Entry)

    VarProbeWidget* owner = nullptr;
    VarProbe* varProbe = nullptr;
    bool interactiveFlag = false;

    void setOwner(VarProbeWidget* aRow) { owner = aRow; }
    void setVarProbe(VarProbe* aProbe) { varProbe = aProbe; }
    void setInteractiveFlag(bool flag) { interactiveFlag = flag; }
    id createEnd() override;
    VarProbe* getVarProbe() const { return varProbe; }
};

} // namespace cohort
