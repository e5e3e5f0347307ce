#include "tkwidgets/widgetLayerInit.h"

#include <tcl.h>

#include <string>

#include "defobj/Arguments.h"
#include "defobj/Module.h"
#include "defobj/Zone.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkExtra.h"

namespace cohort {

namespace {

// The global interpreter: made, given the library path, initialized with
// the program's name alone and registered under "globalTkInterp".
template <class Interp> void startInterpreter(Arguments_c* args) {
    Interp* interp = Interp::make();
    globalTkInterp = interp;
    std::string share;
    if (const char* home = args ? args->getCohortHome() : nullptr) {
        share = std::string(home) + "share/";
        interp->setSecondaryLibraryPath(share.c_str());
    }
    const char* program[] = {args && args->getArgc() > 0 ? args->getArgv()[0] : "cohort", nullptr};
    interp->initWithArgc_argv(1, program);
    interp->registerObject_withName(interp, "globalTkInterp");
}

} // namespace

void widgetLayerInit(Arguments_c* args) {
    if (globalTkInterp) return; // once per run
    if (args && args->getBatchModeFlag()) {
        startInterpreter<TclInterp>(args);
        return;
    }
    makeWidgetErrorSymbols();
    startInterpreter<TkExtra>(args);
    auto* tk = static_cast<TkExtra*>(globalTkInterp);

    tk->evalText("proc fmtx {sigfigures widget val} {\nformat \"%.${sigfigures}g\" $val\n}\n");
    tk->evalText(tkScript_toolkit);
    if (tk->newBLTp())
        tk->evalText("uplevel #0 {set hideOption -hide\nset hideYes yes\nset hideNo no\n}\n");
    else
        tk->evalText("uplevel #0 {set hideOption -mapped\nset hideYes 0\nset hideNo 1\n}\n");
    tk->evalText(tkScript_graph);
    tk->evalText(tkScript_channel);
    // A channel named after the application, kept in a global of that name.
    // It listens (on the loopback interface only), so that other programs
    // can send this one commands.
    const char* name = args ? args->getAppName() : nullptr;
    if (Tcl_CmdInfo info;
        name && *name && Tcl_GetCommandInfo(tk->interp(), "::comm::comm", &info)) {
        std::string word = tclQuote(name);
        tk->eval("set %s [comm new %s -listen 1 -local 1]", word.c_str(), word.c_str());
    }
    tk->evalText(tkScript_busy);
}

} // namespace cohort
