// The turmites program: the turmite model with a display, or without one
// (-b) as a batch run that writes its data.
#include <cstdio>

#include "RunOptions.h"
#include "TurmiteBatchCohort.h"
#include "simtools/toolkitInit.h"

using namespace cohort;

int main(int argc, char** argv) {
    toolkitInitAppOptions(argc, const_cast<const char**>(argv), nullptr, nullptr, runOptionTable(),
                          &parseRunOption);
    if (guiMode)
        // Start-up has opened the display; the observer is not built yet.
        exitWithMessage(1, "the graphical display is not built yet: run with -b for a batch run");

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
