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
#include <argp.h>
#include <tcl.h>

#include <string>
#include <vector>

#include "defobj/defobj.h"
#include "objectbase/ProbeLibrary.h"
#include "random/random.h"
#include "simtools/toolkitInit.h"
#include "tclbridge/TclBridge.h"
#include "tclbridge/TclInterp.h"

namespace cohort {

// The shell's interpreter: the plain initialization, then the toolkit's
// names, before any script runs.
class ShellInterp : public TclInterp {
    COHORT_CLASS(ShellInterp, TclInterp)

    const char* preInitWithArgc_argv(int argc, const char** argv) override {
        const char* script = TclInterp::preInitWithArgc_argv(argc, argv);
        registerTypeCommands(interp());
        for (ProgramModule_c* module : allModules())
            for (Symbol_c* symbol : *module->symbols)
                registerObject_withName(symbol, symbol->getName());
        const std::pair<const char*, id> globals[] = {
            {"bootstrapZone", bootstrapZone},
            {"globalZone", globalZone},
            {"internalZone", internalZone},
            {"scratchZone", scratchZone},
            {"arguments", arguments},
            {"defaultRandomGenerator", defaultRandomGenerator},
            {"defaultUniformIntegerDist", defaultUniformIntegerDist},
            {"defaultUniformUnsignedDist", defaultUniformUnsignedDist},
            {"defaultUniformDoubleDist", defaultUniformDoubleDist},
            {"probeLibrary", probeLibrary},
        };
        for (const auto& [name, object] : globals)
            if (object) registerObject_withName(object, name);
        Tcl_SetVar(interp(), "randomSeed", std::to_string(randomSeed).c_str(), TCL_GLOBAL_ONLY);
        Tcl_SetVar(interp(), "guiMode", guiMode ? "1" : "0", TCL_GLOBAL_ONLY);
        return script;
    }
};

COHORT_DEFINE_CLASS(ShellInterp) {}

} // namespace cohort

namespace {

// Where the script file stands in argv (argc when there is none): found by
// argp itself, in order, so that option arguments ("-m MODE", "-mMODE",
// "--mode MODE", abbreviations) are told from the script as the toolkit's
// parse will tell them. Words the scan cannot parse are all left to the
// toolkit, which reports them (or answers --help).
int scriptPosition(int argc, char** argv) {
    struct Scan {
        int script;
    } scan{argc};
    auto parse = [](int key, char*, argp_state* state) -> error_t {
        if (key == ARGP_KEY_ARG) {
            static_cast<Scan*>(state->input)->script = state->next - 1;
            state->next = state->argc; // the rest is the script's
        }
        return 0;
    };
    argp parser{cohort::standardArgumentOptions(), parse, nullptr, nullptr,
                nullptr, nullptr, nullptr};
    if (argp_parse(&parser, argc, argv, ARGP_IN_ORDER | ARGP_NO_EXIT | ARGP_SILENT | ARGP_NO_HELP,
                   nullptr, &scan))
        return argc;
    return scan.script;
}

} // namespace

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
