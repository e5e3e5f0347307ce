#include "tclbridge/ShellCommandLine.h"

#include <argp.h>

#include "defobj/Arguments.h"

namespace cohort {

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
    argp parser{standardArgumentOptions(), parse, nullptr, nullptr, nullptr, nullptr, nullptr};
    if (argp_parse(&parser, argc, argv, ARGP_IN_ORDER | ARGP_NO_EXIT | ARGP_SILENT | ARGP_NO_HELP,
                   nullptr, &scan))
        return argc;
    return scan.script;
}

} // namespace cohort
