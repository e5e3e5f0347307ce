/*
 * Wraps a Tk label: createEnd creates the widget under the name word() gives, and setText
 * reconfigures its text.
 */
#include "tkwidgets/Label.h"

#include "defobj/ClassBuilder.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(Label) {
    c.creating();
    c.method<&Label::createEnd>("createEnd");
    c.using_();
    c.method<&Label::setText>("setText:");
}

id Label::createEnd() {
    Widget::createEnd();
    if (TkInterp* t = tk()) t->eval("label %s", word().c_str());
    return this;
}

// The text goes through tclQuote so it reaches configure as one argument; without Tk nothing
// happens.
void Label::setText(const char* text) {
    if (TkInterp* t = tk())
        t->eval("%s configure -text %s", word().c_str(), tclQuote(text).c_str());
}

} // namespace cohort
