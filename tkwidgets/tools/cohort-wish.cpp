// cohort-wish: the toolkit's Tk shell. The toolkit starts in GUI mode, so
// globalTkInterp runs Tk and BLT with the widget layer's scripts, and every
// class, creatable type, symbol and start-up object is a command:
//
//     set b [Button createParent: [Frame create: globalZone]]
//     $b setText: "Press"
//     $b setButtonTarget: $b method: bell
//
// Usage: cohort-wish [OPTION...] [SCRIPT [WORD...]], the options being the
// toolkit's standard ones, as for cohort-tclsh. A script file is run (its
// "argv" are the words after it), then Tk events are processed until its
// windows are gone or it sends globalTkInterp stop; without one, commands
// are read at the "Tk% " prompt while events are processed. With -b the
// toolkit starts in batch mode instead: no Tk, and widgets refuse to be made.
#include <tcl.h>

#include <string>
#include <vector>

#include "defobj/Arguments.h"
#include "defobj/defobj.h"
#include "simtools/toolkitInit.h"
#include "tclbridge/ShellCommandLine.h"
#include "tclbridge/TclInterp.h"
#include "tclbridge/ToolkitNames.h"
#include "tkwidgets/TkInterp.h"
#include "tkwidgets/widgetLayerInit.h"

int main(int argc, char** argv) {
    using namespace cohort;
    // argp may reorder what it scans: it scans a copy.
    std::vector<char*> scanned(argv, argv + argc);
    scanned.push_back(nullptr);
    int first = scriptPosition(argc, scanned.data());

    // The toolkit parses the options before the script.
    auto** words = const_cast<const char**>(argv);
    toolkitInitApp(first, words, COHORT_VERSION, nullptr);
    if (!globalTkInterp) widgetLayerInit(arguments); // batch: a plain Tcl interpreter
    TclInterp* shell = globalTkInterp;
    registerToolkitNames(shell);

    Tcl_Interp* tcl = shell->interp();
    const char* script = first < argc ? argv[first] : nullptr;
    int rest = script ? first + 1 : argc;
    int count = argc - rest;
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
