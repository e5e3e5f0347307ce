#include "simtoolsgui/guiInit.h"

#include "defobj/Arguments.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "tkwidgets/widgetLayerInit.h"

namespace cohort {

void guiInit() {
    // Tcl/Tk and BLT first: every window after this goes through them.
    widgetLayerInit(arguments);
    probeDisplayManagerInit();
}

} // namespace cohort
