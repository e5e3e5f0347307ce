// The general Tcl/Tk commands the GUI layer uses, each one fixed command in
// globalTkInterp (an error when Tk is not running), and the event pump.
#pragma once

#include <string>

namespace cohort {

void tkUpdate();          // "update"
void tkUpdateIdleTasks(); // "update idletasks"
void tkFocus(const char* widgetName);
void tkBell();
void tkMakeFrame(const char* widgetName); // a plain frame under that name
void tkPackFill(const char* widgetName);  // fills and expands in its parent

// Processes exactly one event of any kind: waiting for it, or not at all
// when none is pending. True when an event was processed.
bool tkDoOneEvent();
bool tkDoOneEventNoWait();

// Evaluates `command` (a whole command text, run as given) and answers a
// copy of the result.
std::string tkEvalResult(const char* command);

// A text item on the canvas at x, y (centred, or anchored on its left side),
// in `font` when one is given; answers the item's identifier.
std::string tkCreateCanvasText(const char* canvasName, int x, int y, const char* text,
                               const char* font, bool centered);

} // namespace cohort
