/*
 * Starts the GUI layer. guiInit brings up the widget layer with the program's arguments and then
 * the probe display manager. It then creates the five control-state symbols in the global zone and
 * keeps them for the run. The assignment in the unnamed namespace points guiStartUp at guiInit
 * during static initialization, so toolkit start-up can call it.
 */
#include "simtoolsgui/guiInit.h"

#include "defobj/Arguments.h"
#include "defobj/Module.h"
#include "defobj/PermanentObjects.h"
#include "defobj/Zone.h"
#include "simtools/toolkitInit.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "tkwidgets/widgetLayerInit.h"

namespace cohort {

Symbol_c *ControlStateRunning, *ControlStateStopped, *ControlStateStepping, *ControlStateQuit,
    *ControlStateNextTime;

namespace {

Symbol_c* controlState(const char* name) {
    auto* symbol = static_cast<Symbol_c*>(
        Symbol_c::create_setName(Symbol_c::classRecord(), globalZone, name));
    keepForRun(symbol);
    return symbol;
}

// Toolkit start-up runs guiInit through this hook.
[[maybe_unused]] const bool guiStartUpSet = (guiStartUp = &guiInit, true);

} // namespace

void guiInit() {
    // Tcl/Tk and BLT first: every window after this goes through them.
    widgetLayerInit(arguments);
    probeDisplayManagerInit();
    ControlStateRunning = controlState("ControlStateRunning");
    ControlStateStopped = controlState("ControlStateStopped");
    ControlStateStepping = controlState("ControlStateStepping");
    ControlStateQuit = controlState("ControlStateQuit");
    ControlStateNextTime = controlState("ControlStateNextTime");
}

} // namespace cohort
