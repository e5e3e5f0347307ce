// The widget layer's start-up: the global interpreter (Tk and BLT in GUI
// mode, plain Tcl in batch mode), the layer's error symbols and the Tcl
// scripts carried inside the library.
#pragma once

#include "drawing/WidgetErrors.h"

namespace cohort {

class Arguments_c;

void widgetLayerInit(Arguments_c* args);

// The embedded scripts (generated from tkwidgets/scripts/).
extern const char tkScript_toolkit[], tkScript_graph[], tkScript_channel[], tkScript_busy[];

} // namespace cohort
