/*
 * Wraps a Tk button: createEnd makes the Tk button at the widget's path, setText: sets its label,
 * and setButtonTarget:method: sets its command so that a press sends the message to the target
 * through the script bridge. Each step does nothing when there is no Tk interpreter.
 */
#include "tkwidgets/Button.h"

#include <string>

#include "defobj/ClassBuilder.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(Button) {
    c.creating();
    c.method<&Button::createEnd>("createEnd");
    c.using_();
    c.method<&Button::setText>("setText:");
    c.method<&Button::setButtonTarget_method>("setButtonTarget:method:");
}

id Button::createEnd() {
    Widget::createEnd();
    if (TkInterp* t = tk()) t->eval("button %s", word().c_str());
    return this;
}

void Button::setText(const char* text) {
    if (TkInterp* t = tk())
        t->eval("%s configure -text %s", word().c_str(), tclQuote(text).c_str());
}

void Button::setButtonTarget_method(id target, Sel message) {
    TkInterp* t = tk();
    if (!t) return;
    if (!message) {
        RAISE(InvalidArgument, "> setButtonTarget:method: needs a message name\n");
        return;
    }
    // Two words: the target's name and the message, whatever they hold.
    std::string command = tclQuote(objectTclName(target));
    command += ' ';
    command += tclQuote(message->name);
    // The two-word command is quoted again as a single argument to -command, so it reaches Tk as
    // one value.
    t->eval("%s configure -command %s", word().c_str(), tclQuote(command.c_str()).c_str());
}

} // namespace cohort
