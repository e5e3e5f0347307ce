/*
 * Turns a Label into a class title. Label::createEnd creates the Tk label first, and only then is
 * the text anchored west and coloured blue. Without Tk, only the object is made.
 */
#include "tkwidgets/ClassDisplayLabel.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeMap.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(ClassDisplayLabel) {
    c.creating();
    c.method<&ClassDisplayLabel::createEnd>("createEnd");
}

id ClassDisplayLabel::createEnd() {
    Label::createEnd();
    if (TkInterp* t = tk()) {
        std::string name = word();
        t->eval("%s configure -anchor w", name.c_str());
        t->eval("%s configure -foreground blue", name.c_str());
    }
    return this;
}

} // namespace cohort
