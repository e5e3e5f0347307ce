// The turmite observer's display step against the model step it follows:
// one step of the default turmite model (40 turmites on a 100 x 100 tape),
// then the same step followed by the probe display manager's update with 20
// of its turmites' displays open (their library maps: variables and
// methods, as a click opens them) while the model runs (the control panel
// has cleared the drop-immediately flag) and while it is stopped (every
// update refreshes every row). The update's cost is the difference to the
// step alone. Baseline: the model step. Needs an X display (run it under
// tests/support/with-xvfb.sh).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "TurmiteModelCohort.h"
#include "collections/List.h"
#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeLibrary.h"
#include "simtools/toolkitInit.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "tclbridge/TclInterp.h"

using namespace cohort;

namespace {

constexpr int displays = 20;

TurmiteModelCohort* model() {
    static TurmiteModelCohort* m = []() -> TurmiteModelCohort* {
        if (!std::getenv("DISPLAY")) return nullptr;
        setenv("COHORT_INHIBIT_ARCHIVER_LOAD", "1", 1);
        const char* argv[] = {"turmite_observer_bench", nullptr};
        toolkitInit(1, argv);
        auto* made =
            static_cast<TurmiteModelCohort*>(TurmiteModelCohort::classRecord()->perform_with(
                MSG("create:"), createWith(Zone, globalZone)));
        made->buildObjects();
        theProbeLibrary()->getProbeMapFor(Turmite::classRecord());
        int opened = 0;
        static_cast<List_any*>(made->getTurmiteList())->forEachMember([&](id mite) {
            if (opened++ < displays) probeDisplayManager->createProbeDisplayFor(mite);
        });
        globalTkInterp->evalText("update");
        return made;
    }();
    return m;
}

bool ready(benchmark::State& state) {
    if (model() && probeDisplayManager->getCount() == displays) return true;
    state.SkipWithError("needs an X display: run under tests/support/with-xvfb.sh");
    return false;
}

// The model's step: every turmite in list order, then the tape's swap.
void modelStep(TurmiteModelCohort* m) {
    static_cast<List_any*>(m->getTurmiteList())->forEachMember([](id mite) {
        static_cast<Turmite*>(mite)->step();
    });
    m->getTape()->updateLattice();
}

void BM_DefaultModelStep(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state)
        modelStep(model());
}
BENCHMARK(BM_DefaultModelStep);

void stepThenUpdate(benchmark::State& state, bool running) {
    if (!ready(state)) return;
    probeDisplayManager->setDropImmediatelyFlag(!running);
    for (auto _ : state) {
        modelStep(model());
        probeDisplayManager->update();
    }
    probeDisplayManager->setDropImmediatelyFlag(true);
}

void BM_ModelStepThenUpdateTwentyDisplaysRunning(benchmark::State& state) {
    stepThenUpdate(state, true);
}
BENCHMARK(BM_ModelStepThenUpdateTwentyDisplaysRunning);

void BM_ModelStepThenUpdateTwentyDisplaysStopped(benchmark::State& state) {
    stepThenUpdate(state, false);
}
BENCHMARK(BM_ModelStepThenUpdateTwentyDisplaysStopped);

} // namespace
BENCHMARK_MAIN();
