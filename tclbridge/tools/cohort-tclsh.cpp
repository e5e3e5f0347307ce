// cohort-tclsh: a Tcl shell with the toolkit started in batch mode. Every
// class and every creatable type is a command, and the start-up objects
// (globalZone, scratchZone, probeLibrary, ...) and the modules' symbols are registered
// under their names, so a script creates and sends as C++ code does:
//
//     set l [List create: globalZone]
//     $l addLast: $l
//     puts [$l getCount]
//
// Usage: cohort-tclsh [OPTION...] [SCRIPT [WORD...]]. The options before the
// script are the toolkit's standard ones (--help, --usage, --version, -s, -b,
// -m MODE, ...); with a script file it runs the script, whose "argv" are the
// words after it, whatever they look like; otherwise it reads commands from
// standard input.
#include <vector>

#include "defobj/defobj.h"
#include "simtools/toolkitInit.h"
#include "tclbridge/ShellCommandLine.h"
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
    // argp may reorder what it scans: it scans a copy.
    std::vector<char*> scanned(argv, argv + argc);
    scanned.push_back(nullptr);
    int script = scriptPosition(argc, scanned.data());

    // The toolkit parses the options before the script; the shell's own
    // words are its name, then the script and its words.
    auto** words = const_cast<const char**>(argv);
    toolkitInitAppBatch(script, words, COHORT_VERSION, nullptr);
    std::vector<const char*> shellWords{argv[0]};
    shellWords.insert(shellWords.end(), words + script, words + argc);
    auto* shell = static_cast<ShellInterp*>(Object::alloc(ShellInterp::classRecord()));
    shell->initWithArgc_argv(static_cast<int>(shellWords.size()), shellWords.data());
    if (script == argc) shell->promptAndEval();
    shell->free();
    return 0;
}
