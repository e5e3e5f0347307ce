#include "simtoolsgui/guiInit.h"

#include "defobj/Arguments.h"
#include "tkwidgets/widgetLayerInit.h"

namespace cohort {

void guiInit() {
    // Tcl/Tk and BLT first: every window after this goes through them.
    widgetLayerInit(arguments);
}

} // namespace cohort
