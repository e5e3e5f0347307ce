// cohort-wish: the toolkit's Tk shell. The toolkit starts in GUI mode, so
// globalTkInterp runs Tk and BLT with the widget layer's scripts, and every
// class, creatable type, symbol and start-up object is a command:
//
//     set b [Button createParent: [Frame create: globalZone]]
//     $b setText: "Press"
//     $b setButtonTarget: $b method: bell
//
// A script file as first argument is run (its words after it are "argv"),
// then Tk events are processed until the script's windows are gone or it
// sends globalTkInterp stop; without one, commands are read at the "Tk% "
// prompt while events are processed. A leading -b starts the toolkit in
// batch mode instead: no Tk, and widgets refuse to be made.
#include <tcl.h>

#include <cstring>
#include <string>

#include "defobj/Arguments.h"
#include "defobj/defobj.h"
#include "simtools/toolkitInit.h"
#include "tclbridge/TclInterp.h"
#include "tclbridge/ToolkitNames.h"
#include "tkwidgets/TkInterp.h"
#include "tkwidgets/widgetLayerInit.h"

int main(int argc, char** argv) {
    using namespace cohort;
    auto** words = const_cast<const char**>(argv);
    int first = 1; // the first word that is the script's
    bool batch =
        argc > 1 && (std::strcmp(argv[1], "-b") == 0 || std::strcmp(argv[1], "--batch") == 0);
    if (batch) first = 2;
    const char* toolkitWords[] = {argc > 0 ? argv[0] : "cohort-wish", "-b", nullptr};
    toolkitInit(batch ? 2 : 1, toolkitWords);
    if (!globalTkInterp) widgetLayerInit(arguments); // batch: a plain Tcl interpreter
    TclInterp* shell = globalTkInterp;
    registerToolkitNames(shell);

    Tcl_Interp* tcl = shell->interp();
    const char* script = first < argc && argv[first][0] != '-' ? argv[first] : nullptr;
    int rest = script ? first + 1 : first;
    int count = argc > rest ? argc - rest : 0;
    char* list = Tcl_Merge(count, count ? words + rest : nullptr);
    Tcl_SetVar(tcl, "argv", list, TCL_GLOBAL_ONLY);
    Tcl_Free(list);
    Tcl_SetVar(tcl, "argc", std::to_string(count).c_str(), TCL_GLOBAL_ONLY);
    Tcl_SetVar(tcl, "argv0", script ? script : words[0], TCL_GLOBAL_ONLY);
    Tcl_SetVar(tcl, "tcl_interactive", script ? "0" : "1", TCL_GLOBAL_ONLY);

    auto* tk = dynamic_cast<TkInterp*>(shell);
    if (!script) {
        shell->promptAndEval();
        return 0;
    }
    shell->evalFile(script);
    if (shell->code() != TCL_OK) return 1;
    if (tk) tk->eventLoop();
    return 0;
}
