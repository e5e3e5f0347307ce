/*
 * Builds a Tk entry bound to the Tcl variable that InputWidget::createEnd names, so both typing
 * and setValue change that variable. Height requests raise WindowUsage.
 */
#include "tkwidgets/Entry.h"

#include "defobj/ClassBuilder.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"
#include "tkwidgets/widgetLayerInit.h"

namespace cohort {

COHORT_DEFINE_CLASS(Entry) {
    c.creating();
    c.method<&Entry::createEnd>("createEnd");
    c.using_();
    c.method<&Entry::setValue>("setValue:");
    c.method<&Entry::setHeight>("setHeight:");
    c.method<&Entry::setWidth_Height>("setWidth:Height:");
}

id Entry::createEnd() {
    InputWidget::createEnd();
    TkInterp* t = tk();
    if (!t) return this;
    std::string name = word();
    t->eval("entry %s; %s configure -width 10 -relief sunken;", name.c_str(), name.c_str());
    // variableName exists only after InputWidget::createEnd, which runs first above.
    t->eval("%s configure -textvariable %s;", name.c_str(), tclQuote(variableName).c_str());
    return this;
}

void Entry::setValue(const char* text) {
    TkInterp* t = tk();
    if (!t) return;
    std::string name = word();
    // Deleting before inserting replaces the whole text; xview 0 then scrolls back so a long value
    // shows from its start.
    t->eval("%s delete 0 end; %s insert 0 %s; %s xview 0", name.c_str(), name.c_str(),
            tclQuote(text).c_str(), name.c_str());
}

void Entry::setHeight(unsigned) {
    RAISE(WindowUsage, "> an Entry has no settable height (its font decides it)\n");
}

void Entry::setWidth_Height(unsigned, unsigned) {
    RAISE(WindowUsage, "> an Entry has no settable height (its font decides it)\n");
}

} // namespace cohort
