// zezudod: ants that sort scattered objects into clusters. With a display
// the model runs under the control panel; with -b it runs as a batch that
// writes its clustering measure (and, if asked, pictures) to files, with
// the run options every model program takes.
#include <argp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AntBatchCohort.h"
#include "ModelCohort.h"
#include "ObserverCohort.h"
#include "defobj/Arguments.h"
#include "simtools/RunOptions.h"
#include "simtools/toolkitInit.h"

using namespace cohort;

namespace {

[[noreturn]] void runWithDisplay() {
    refuseFileOptions(runOptions());
    id zone = Zone->perform_with(MSG("create:"), globalZone);
    auto* observer = static_cast<ObserverCohort*>(
        ObserverCohort::classRecord()->perform_with(MSG("create:"), zone));
    observer->setRunOptions(&runOptions());
    observer->buildObjects();
    observer->buildActions();
    observer->activateIn(nullptr);
    observer->go();
    std::exit(0);
}

// --help: the options, then every parameter --set takes with its default,
// as every model program lists them (cohort-sweep reads this list to
// check an experiment's parameters before any run).
[[noreturn]] void printHelp(int argc, char** argv) {
    std::vector<const char*> words(argv, argv + argc);
    std::erase_if(words, [](const char* w) {
        return std::strcmp(w, "--help") == 0 || std::strcmp(w, "-?") == 0;
    });
    words.push_back(nullptr);
    toolkitInitAppOptionsBatch(static_cast<int>(words.size() - 1), words.data(), "1.4.1",
                               "cohort-bugs@example.org", runOptionTable(), &parseRunOption);
    auto* batch = static_cast<AntBatchCohort*>(
        AntBatchCohort::classRecord()->perform_with(MSG("create:"), globalZone));
    batch->buildObjects();
    std::fflush(stdout);
    argp_help(arguments->argp, stdout, ARGP_HELP_STD_HELP, const_cast<char*>("zezudod"));
    std::printf("\nParameters (--set NAME=VALUE), with their defaults:\n");
    for (const auto& [parameter, value] : parameterValues({batch->getModelCohort(), batch}))
        std::printf("  %-24s %s\n", parameter.c_str(), value.c_str());
    std::exit(0);
}

int runBatch() {
    auto* batch = static_cast<AntBatchCohort*>(
        AntBatchCohort::classRecord()->perform_with(MSG("create:"), globalZone));
    batch->buildObjects();
    batch->startRun(runOptions());
    batch->buildActions();
    batch->activateIn(nullptr);
    batch->go();
    if (batch->getOutputFailed()) exitWithMessage(1, "the run's output could not be written");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    argp_err_exit_status = CommandLineErrorStatus;
    if (helpRequested(argc, const_cast<const char**>(argv))) printHelp(argc, argv);
    toolkitInitAppOptions(argc, const_cast<const char**>(argv), "1.4.1", "cohort-bugs@example.org",
                          runOptionTable(), &parseRunOption);
    if (!guiMode) return runBatch();
    // With a display --set and --record apply as in batch; the options that
    // make files need -b.
    runWithDisplay();
}
