// ClassDisplayLabel: the blue, left-aligned title of a class panel in a
// probe display.
#pragma once

#include "tkwidgets/Label.h"

namespace cohort {

class ClassDisplayLabel : public Label {
    COHORT_CLASS(ClassDisplayLabel, Label)

    id createEnd() override;
};

} // namespace cohort
