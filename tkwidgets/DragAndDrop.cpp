/*
 * Turns widgets into BLT drag sources or drop targets by evaluating drag&drop commands in the Tk
 * interpreter. Each source maker first asks newInterface which command form to use. The newer form
 * passes options directly and adds the %t token; the older one goes through config. A source gets
 * a package command naming the quoted provider and an id data handler that runs send_id.
 */
#include "tkwidgets/DragAndDrop.h"

#include <string>

#include "tclbridge/TclBridge.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkExtra.h"
#include "tkwidgets/Widget.h"

namespace cohort {

namespace {

// Only an interpreter that is a TkExtra and reports newBLTp takes the newer form; any other falls
// back to the older one.
bool newInterface(TkInterp* t) {
    auto* extra = dynamic_cast<TkExtra*>(t);
    return extra && extra->newBLTp();
}

// The data handler: a drop runs send_id with the dragged data.
void addDataHandler(TkInterp* t, const std::string& name, bool newer) {
    if (newer)
        t->eval("drag&drop source %s handler id {send_id %%i %%w %%v}", name.c_str());
    else
        t->eval("drag&drop source %s handler id send_id", name.c_str());
}

} // namespace

void makeDragSource(Widget* widget, Object* provider) {
    TkInterp* t = requireTk();
    // Without Tk or a widget this returns quietly. In the format string, %% yields a single %,
    // which BLT substitutes at drag time.
    if (!t || !widget) return;
    std::string name = widget->word(), who = tclQuote(objectTclName(provider));
    bool newer = newInterface(t);
    if (newer)
        t->eval(
            "drag&drop source %s -packagecmd {do_package %s %%W %%t} -sitecmd {sitecmd %%s %%t} "
            "-button 1",
            name.c_str(), who.c_str());
    else
        t->eval("drag&drop source %s config -packagecmd {do_package %s %%W} -sitecmd sitecmd "
                "-button 1",
                name.c_str(), who.c_str());
    addDataHandler(t, name, newer);
}

void makeArgDragSource(Widget* widget, Object* provider, int arg) {
    TkInterp* t = requireTk();
    if (!t || !widget) return;
    std::string name = widget->word(), who = tclQuote(objectTclName(provider));
    bool newer = newInterface(t);
    // arg is written in as a number after the widget's %W, so the package command knows which
    // argument is being dragged.
    if (newer)
        t->eval("drag&drop source %s -packagecmd {do_package_arg %s %%W %d %%t} "
                "-sitecmd {sitecmd %%s %%t} -button 1",
                name.c_str(), who.c_str(), arg);
    else
        t->eval("drag&drop source %s config -packagecmd {do_package_arg %s %%W %d} "
                "-sitecmd sitecmd -button 1",
                name.c_str(), who.c_str(), arg);
    addDataHandler(t, name, newer);
}

void makeDropTarget(Widget* widget, const char* handler) {
    TkInterp* t = requireTk();
    if (!t || !widget) return;
    t->eval("drag&drop target %s handler id %s", widget->word().c_str(), tclQuote(handler).c_str());
}

} // namespace cohort
