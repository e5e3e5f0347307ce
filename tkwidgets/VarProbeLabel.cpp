/*
 * Makes a label whose text is right-aligned: after Label's own createEnd, the new window is set to
 * anchor east. The setting is skipped when tk() answers null.
 */
#include "tkwidgets/VarProbeLabel.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeMap.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(VarProbeLabel) {
    c.creating();
    c.method<&VarProbeLabel::createEnd>("createEnd");
}

id VarProbeLabel::createEnd() {
    Label::createEnd();
    if (TkInterp* t = tk()) t->eval("%s configure -anchor e", word().c_str());
    return this;
}

} // namespace cohort
