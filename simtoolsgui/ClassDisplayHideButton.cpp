/*
 * Sets a Tk button's command and bitmap by whether its panel has a panel below it. With one,
 * pressing it unpacks its own panel, re-arms the superclass button of the panel below and has the
 * owner resize. With none, it asks the owner to mark the whole display for drop. The command is
 * set at createEnd, and again whenever setSubWidget arrives after the widget exists.
 */
#include "simtoolsgui/ClassDisplayHideButton.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/ClassDisplayWidget.h"
#include "simtoolsgui/CompleteProbeDisplay.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(ClassDisplayHideButton) {
    c.creating();
    c.method<&ClassDisplayHideButton::setOwner>("setOwner:");
    c.method<&ClassDisplayHideButton::setUser>("setUser:");
    c.method<&ClassDisplayHideButton::createEnd>("createEnd");
    c.setting();
    c.method<&ClassDisplayHideButton::setSubWidget>("setSubWidget:").nilOk();
    c.ivar<&ClassDisplayHideButton::owner>("owner");
    c.ivar<&ClassDisplayHideButton::user>("user");
    c.ivar<&ClassDisplayHideButton::subWidget>("subWidget");
}

void ClassDisplayHideButton::setSubWidget(ClassDisplayWidget* aPanel) {
    subWidget = aPanel;
    // Before createEnd there is no widget name yet; createEnd configures the command then.
    if (getWidgetName()) configureCommand();
}

id ClassDisplayHideButton::createEnd() {
    Button::createEnd();
    configureCommand();
    return this;
}

void ClassDisplayHideButton::configureCommand() {
    TkInterp* t = tk();
    // Without a Tk interpreter the button is left unconfigured.
    if (!t) return;
    std::string name = word();
    // Each name goes through tclQuote so it stays one Tcl word inside the braced command.
    std::string ownerName = tclQuote(objectTclName(owner));
    if (subWidget && user) {
        t->eval("%s configure -command {pack forget %s; %s armSuperButton; %s do_resize}",
                name.c_str(), tclQuote(user->getWidgetName()).c_str(),
                tclQuote(objectTclName(subWidget)).c_str(), ownerName.c_str());
        t->eval("%s configure -bitmap hide -activeforeground red -foreground red", name.c_str());
    } else {
        t->eval("%s configure -command {%s markForDrop}", name.c_str(), ownerName.c_str());
        t->eval("%s configure -bitmap special -activeforeground red -foreground red", name.c_str());
    }
}

} // namespace cohort
