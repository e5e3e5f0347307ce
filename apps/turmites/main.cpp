// The turmites program: the turmite model with a display, or without one
// (-b) as a batch run that writes its data.
#include <cstdio>

#include "RunOptions.h"
#include "TurmiteBatchCohort.h"
#include "TurmiteObserverCohort.h"
#include "simtools/toolkitInit.h"

using namespace cohort;

int main(int argc, char** argv) {
    argp_err_exit_status = CommandLineErrorStatus;
    toolkitInitAppOptions(argc, const_cast<const char**>(argv), nullptr, nullptr, runOptionTable(),
                          &parseRunOption);
    if (guiMode) {
        // The display run's parameters are edited in its probe displays.
        const RunOptions& run = runOptions();
        if (!run.settings.empty() || !run.tapeFile.empty() || !run.outputDir.empty() ||
            run.pngEvery || !run.pngDir.empty())
            exitWithMessage(2, "--set, --tape, --output-dir, --png-every and --png-dir need -b");
        auto* observer = static_cast<TurmiteObserverCohort*>(
            TurmiteObserverCohort::classRecord()->perform_with(MSG("create:"), globalZone));
        observer->buildObjects();
        observer->buildActions();
        observer->activateIn(nullptr);
        observer->go();
        return 0;
    }

    auto* batch = static_cast<TurmiteBatchCohort*>(
        TurmiteBatchCohort::classRecord()->perform_with(MSG("create:"), globalZone));
    batch->setRunOptions(&runOptions());
    batch->buildObjects();
    batch->buildActions();
    batch->activateIn(nullptr);
    batch->go();
    if (batch->getOutputFailed()) exitWithMessage(1, "the run's output could not be written");
    return 0;
}
