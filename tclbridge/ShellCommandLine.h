// The command line of the toolkit's shells: [OPTION...] [SCRIPT [WORD...]],
// the options being the toolkit's standard ones.
#pragma once

namespace cohort {

// Where the script file stands in argv (argc when there is none); argv may
// be reordered, so pass a copy.
int scriptPosition(int argc, char** argv);

} // namespace cohort
