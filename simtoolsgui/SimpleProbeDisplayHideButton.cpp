/*
 * Defines a close button for a probe display. Pressing it sends markForDrop to the display it was
 * given, instead of dropping the display directly. The button shows a red special bitmap and is
 * packed on the right of its parent.
 */
#include "simtoolsgui/SimpleProbeDisplayHideButton.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/CommonProbeDisplay.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(SimpleProbeDisplayHideButton) {
    c.creating();
    c.method<&SimpleProbeDisplayHideButton::setProbeDisplay>("setProbeDisplay:");
    c.method<&SimpleProbeDisplayHideButton::createEnd>("createEnd");
    c.ivar<&SimpleProbeDisplayHideButton::probeDisplay>("probeDisplay");
}

id SimpleProbeDisplayHideButton::createEnd() {
    Button::createEnd();
    TkInterp* t = tk();
    if (!t) return this;
    std::string name = word();
    // If no display was set, the button gets no command, and pressing it does nothing.
    if (probeDisplay)
        t->eval("%s configure -command {%s markForDrop}", name.c_str(),
                tclQuote(objectTclName(probeDisplay)).c_str());
    t->eval("%s configure -bitmap special -activeforeground red -foreground red", name.c_str());
    t->eval("pack %s -side right -fill both -expand 0", name.c_str());
    return this;
}

} // namespace cohort
