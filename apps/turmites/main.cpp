// The turmites program: the turmite model with a display, or without one
// (-b) as a batch run that writes its data. The run options are the
// toolkit's; --tape is the program's own.
#include <argp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TurmiteBatchCohort.h"
#include "TurmiteObserverCohort.h"
#include "defobj/Arguments.h"
#include "simtools/RunOptions.h"
#include "simtools/toolkitInit.h"

using namespace cohort;

namespace {

enum : int { keyTape = 0x180 };

const argp_option tapeOption[] = {
    {"tape", keyTape, "FILE", 0, "Write the final tape to FILE as a plain grey map", 5},
    {nullptr, 0, nullptr, 0, nullptr, 0},
};

std::string tapeFile;
bool tapeGiven = false;

int parseTape(int key, const char* arg) {
    if (key != keyTape) return ARGP_ERR_UNKNOWN;
    tapeFile = arg ? arg : "";
    if (tapeFile.empty()) exitWithMessage(2, "--tape: the file name is empty");
    tapeGiven = true;
    return 0;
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
    toolkitInitAppOptionsBatch(static_cast<int>(words.size() - 1), words.data(), nullptr, nullptr,
                               runOptionTable(), &parseRunOption);
    auto* batch = static_cast<TurmiteBatchCohort*>(
        TurmiteBatchCohort::classRecord()->perform_with(MSG("create:"), globalZone));
    auto* model = static_cast<TurmiteModelCohort*>(
        TurmiteModelCohort::classRecord()->perform_with(MSG("create:"), globalZone));
    std::fflush(stdout);
    argp_help(arguments->argp, stdout, ARGP_HELP_STD_HELP, const_cast<char*>("turmites"));
    std::printf("\nParameters (--set NAME=VALUE), with their defaults:\n");
    for (const auto& [parameter, value] : parameterValues({model, batch}))
        std::printf("  %-24s %s\n", parameter.c_str(), value.c_str());
    std::exit(0);
}

} // namespace

int main(int argc, char** argv) {
    argp_err_exit_status = CommandLineErrorStatus;
    addProgramOptions(tapeOption, &parseTape);
    if (helpRequested(argc, const_cast<const char**>(argv))) printHelp(argc, argv);
    toolkitInitAppOptions(argc, const_cast<const char**>(argv), nullptr, nullptr, runOptionTable(),
                          &parseRunOption);
    if (guiMode) {
        // --set and --record apply as in batch (the parameters can still be
        // edited before Start); the options that make files need -b.
        if (tapeGiven)
            exitWithMessage(CommandLineErrorStatus,
                            "--tape needs a batch run: add -b (with a display the run writes "
                            "no files)");
        refuseFileOptions(runOptions());
        auto* observer = static_cast<TurmiteObserverCohort*>(
            TurmiteObserverCohort::classRecord()->perform_with(MSG("create:"), globalZone));
        observer->setRunOptions(&runOptions());
        observer->buildObjects();
        observer->buildActions();
        observer->activateIn(nullptr);
        observer->go();
        return 0;
    }

    auto* batch = static_cast<TurmiteBatchCohort*>(
        TurmiteBatchCohort::classRecord()->perform_with(MSG("create:"), globalZone));
    batch->setRunOptions(&runOptions());
    if (tapeGiven) batch->setTapeFile(tapeFile.c_str());
    batch->buildObjects();
    batch->buildActions();
    batch->activateIn(nullptr);
    batch->go();
    if (batch->getOutputFailed()) exitWithMessage(1, "the run's output could not be written");
    return 0;
}
