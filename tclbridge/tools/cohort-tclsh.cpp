// cohort-tclsh: a Tcl shell with the toolkit started in batch mode. Every
// class and every creatable type is a command, and the start-up objects
// (globalZone, scratchZone, probeLibrary, ...) and the modules' symbols are registered
// under their names, so a script creates and sends as C++ code does:
//
//     set l [List create: globalZone]
//     $l addLast: $l
//     puts [$l getCount]
//
// With a script file as first argument it runs the script (the words after
// it are "argv"); otherwise it reads commands from standard input.
#include "defobj/defobj.h"
#include "simtools/toolkitInit.h"
#include "tclbridge/TclInterp.h"
#include "tclbridge/ToolkitNames.h"

namespace cohort {

// The shell's interpreter: the plain initialization, then the toolkit's
// names, before any script runs.
class ShellInterp : public TclInterp {
    COHORT_CLASS(ShellInterp, TclInterp)

    const char* preInitWithArgc_argv(int argc, const char** argv) override {
        const char* script = TclInterp::preInitWithArgc_argv(argc, argv);
        registerToolkitNames(this);
        return script;
    }
};

COHORT_DEFINE_CLASS(ShellInterp) {}

} // namespace cohort

int main(int argc, char** argv) {
    using namespace cohort;
    auto** words = const_cast<const char**>(argv);
    // The toolkit sees the program name alone: the script and its words are
    // the script's.
    toolkitInitBatch(1, words);
    auto* shell = static_cast<ShellInterp*>(Object::alloc(ShellInterp::classRecord()));
    shell->initWithArgc_argv(argc, words);
    bool scripted = argc >= 2 && argv[1][0] != '-';
    if (!scripted) shell->promptAndEval();
    shell->free();
    return 0;
}
