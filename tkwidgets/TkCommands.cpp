/*
 * Runs fixed Tcl/Tk commands in the interpreter that requireTk answers, and pumps the Tcl event
 * queue. Each command function does nothing, or answers an empty string, when requireTk gives back
 * null. Every caller-supplied word goes through tclQuote before it is put into a command.
 */
#include "tkwidgets/TkCommands.h"

#include <tcl.h>

#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"
#include "tkwidgets/Widget.h"

namespace cohort {

void tkUpdate() {
    if (TkInterp* t = requireTk()) t->evalText("update");
}

void tkUpdateIdleTasks() {
    if (TkInterp* t = requireTk()) t->evalText("update idletasks");
}

void tkFocus(const char* widgetName) {
    // The name is quoted, so spaces or brackets in it stay one word and are not read as Tcl
    // syntax.
    if (TkInterp* t = requireTk()) t->eval("focus %s", tclQuote(widgetName).c_str());
}

void tkBell() {
    if (TkInterp* t = requireTk()) t->evalText("bell");
}

void tkMakeFrame(const char* widgetName) {
    if (TkInterp* t = requireTk()) t->eval("frame %s", tclQuote(widgetName).c_str());
}

void tkPackFill(const char* widgetName) {
    if (TkInterp* t = requireTk())
        t->eval("pack %s -fill both -expand true;", tclQuote(widgetName).c_str());
}

// Tcl_DoOneEvent answers 1 when it processed an event. Without TCL_DONT_WAIT it blocks until one
// arrives.
bool tkDoOneEvent() {
    return Tcl_DoOneEvent(TCL_ALL_EVENTS) != 0;
}

bool tkDoOneEventNoWait() {
    // With TCL_DONT_WAIT it answers 0 at once when nothing is pending.
    return Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0;
}

std::string tkEvalResult(const char* command) {
    TkInterp* t = requireTk();
    if (!t) return {};
    t->evalText(command);
    return t->result();
}

std::string tkCreateCanvasText(const char* canvasName, int x, int y, const char* text,
                               const char* font, bool centered) {
    TkInterp* t = requireTk();
    if (!t) return {};
    // With a null font the option is left out entirely, so Tk's default font applies.
    std::string fontWords = font ? "-font " + tclQuote(font) : "";
    // Anchor "c" centres the text on x, y. Anchor "w" puts its left edge there.
    t->eval("%s create text %d %d -text %s %s -anchor %s", tclQuote(canvasName).c_str(), x, y,
            tclQuote(text).c_str(), fontWords.c_str(), centered ? "c" : "w");
    return t->result();
}

} // namespace cohort
