// The turmites program: the turmite model with a display, or without one
// (-b) as a batch run that writes its data. The run options are the
// toolkit's; --tape is the program's own.
#include <cstdio>
#include <string>

#include "TurmiteBatchCohort.h"
#include "TurmiteObserverCohort.h"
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

} // namespace

int main(int argc, char** argv) {
    argp_err_exit_status = CommandLineErrorStatus;
    addProgramOptions(tapeOption, &parseTape);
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
