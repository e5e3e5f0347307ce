// zezudod's time step shown against its batch step. Shown: every ant steps,
// the world is redrawn into the window's picture and copied to the screen,
// and pending Tk events are processed (the observer's display group). Batch:
// every ant steps and the clustering measure is taken (the batch run's work
// per step, without writing the row). Run it on a display (for example
// tests/support/with-xvfb.sh build/release/bench/zezudod_bench); without
// one only the batch step runs.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "AntBatchCohort.h"
#include "ModelCohort.h"
#include "collections/List.h"
#include "defobj/Arguments.h"
#include "simtools/toolkitInit.h"
#include "simtoolsgui/ControlPanel.h"
#include "tkwidgets/ZoomRaster.h"

using namespace cohort;

namespace {

ModelCohort* model() {
    static ModelCohort* m = [] {
        setenv("COHORT_INHIBIT_ARCHIVER_LOAD", "1", 1);
        const char* argv[] = {"zezudod_bench", nullptr};
        if (std::getenv("DISPLAY"))
            toolkitInit(1, argv);
        else
            toolkitInitBatch(1, argv);
        arguments->setDefaultAppDataPath(ZEZUDOD_DATA_DIR);
        auto* built = cohort::create<ModelCohort>(globalZone);
        built->buildObjects();
        return built;
    }();
    return m;
}

void BatchStep(benchmark::State& state) {
    ModelCohort* m = model();
    for (auto _ : state) {
        m->getAntList()->forEach(MSG("step"));
        long pairs[256];
        likeNeighbourPairs(m->getSortSpace(), pairs, m->numTypes);
        benchmark::DoNotOptimize(pairs);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BatchStep);

void ShownStep(benchmark::State& state) {
    ModelCohort* m = model();
    if (!guiMode) {
        state.SkipWithError("needs a display");
        return;
    }
    for (auto _ : state) {
        m->updateDisplay();
        processPendingTkEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ShownStep);

} // namespace

BENCHMARK_MAIN();
