// CompleteProbeDisplayLabel: the title of a probe display. Dragging it
// carries the probed object; right-clicking it opens a complete display of
// the object; it lights up under the pointer.
#pragma once

#include "tkwidgets/ClassDisplayLabel.h"

namespace cohort {

class CompleteProbeDisplayLabel : public ClassDisplayLabel {
    COHORT_CLASS(CompleteProbeDisplayLabel, ClassDisplayLabel)

    id targetWidget = nullptr; // answers package: for drags
    id probedObject = nullptr;

    void setTargetWidget(id aWidget) { targetWidget = aWidget; }
    void setProbedObject(id anObject) { probedObject = anObject; }
    id createEnd() override;
};

} // namespace cohort
