/*
 * Sets up the button that reveals the superclass panel in a complete probe display. createEnd
 * draws the super bitmap in green. When both panels are known, it binds a Tcl command that packs
 * the superclass panel before this one, disables the button and sends the owner do_resize.
 * Otherwise a press only rings the bell, and the button starts inactive.
 */
#include "simtoolsgui/SuperButton.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/ClassDisplayWidget.h"
#include "simtoolsgui/CompleteProbeDisplay.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(SuperButton) {
    c.creating();
    c.method<&SuperButton::setOwner>("setOwner:");
    c.method<&SuperButton::setUser>("setUser:");
    c.method<&SuperButton::setSuperWidget>("setSuperWidget:").nilOk();
    c.method<&SuperButton::createEnd>("createEnd");
    c.ivar<&SuperButton::owner>("owner");
    c.ivar<&SuperButton::user>("user");
    c.ivar<&SuperButton::superWidget>("superWidget");
}

id SuperButton::createEnd() {
    Button::createEnd();
    TkInterp* t = tk();
    // Without a Tk interpreter the button keeps the base configuration.
    if (!t) return this;
    std::string name = word();
    t->eval("%s configure -bitmap super -activeforeground forestgreen -foreground forestgreen",
            name.c_str());
    if (superWidget && user) {
        // The panel and owner names are quoted with tclQuote because they are written into a Tcl
        // script.
        t->eval("%s configure -command { pack %s -before %s -fill both -expand 1; "
                "%s configure -state disabled; %s do_resize}",
                name.c_str(), tclQuote(superWidget->getWidgetName()).c_str(),
                tclQuote(user->getWidgetName()).c_str(), name.c_str(),
                tclQuote(objectTclName(owner)).c_str());
    } else {
        t->eval("%s configure -command { bell }", name.c_str());
        setActiveFlag(false);
    }
    return this;
}

} // namespace cohort
