// VarProbeLabel: a variable's name in a probe display, right-aligned
// against its value.
#pragma once

#include "tkwidgets/Label.h"

namespace cohort {

class VarProbeLabel : public Label {
    COHORT_CLASS(VarProbeLabel, Label)

    id createEnd() override;
};

} // namespace cohort
