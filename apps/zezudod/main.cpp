// zezudod: ants that sort scattered objects into clusters. With a display
// the model runs under the control panel; with -b it runs as a batch that
// writes its clustering measure (and, if asked, pictures) to files, with
// the run options every model program takes.
#include <cstdlib>

#include "AntBatchCohort.h"
#include "ModelCohort.h"
#include "ObserverCohort.h"
#include "simtools/RunOptions.h"
#include "simtools/toolkitInit.h"

using namespace cohort;

namespace {

[[noreturn]] void runWithDisplay() {
    id zone = Zone->perform_with(MSG("create:"), globalZone);
    auto* observer = static_cast<ObserverCohort*>(
        ObserverCohort::classRecord()->perform_with(MSG("create:"), zone));
    observer->buildObjects();
    observer->buildActions();
    observer->activateIn(nullptr);
    observer->go();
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
    toolkitInitAppOptions(argc, const_cast<const char**>(argv), "1.4.1", "cohort-bugs@example.org",
                          runOptionTable(), &parseRunOption);
    if (!guiMode) return runBatch();
    // The display run is the model as it has always been: its options are
    // the toolkit's own.
    if (runOptions().anyGiven())
        exitWithMessage(2, "--set, --output-dir, --record, --record-every, --png-every, "
                           "--png-dir, --plot and --quiet need -b");
    runWithDisplay();
}
