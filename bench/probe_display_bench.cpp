// One refresh of the probe display manager with 20 simple displays open (an
// agent of six variables and four methods each), as the observer's display
// step does it, when the agents' values stay put and when every value
// changes each step. Baseline: reading every shown variable as text through
// its probe, the least a refresh must do. Needs an X display (run it under
// tests/support/with-xvfb.sh).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <cstdlib>
#include <vector>

#include "defobj/ClassBuilder.h"
#include "objectbase/Probe.h"
#include "objectbase/ProbeMap.h"
#include "simtools/toolkitInit.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "tclbridge/TclInterp.h"

using namespace cohort;

namespace {

class Walker : public CohortObject {
    COHORT_CLASS(Walker, CohortObject)

    int x = 0, y = 0, state = 1, symbol = 0;
    double heading = 0.5;
    long steps = 0;

    void step() {
        ++steps;
        x = (x + 1) % 80;
        state = 1 + (state % 3);
        heading += 0.25;
    }
    int getX() const { return x; }
    int getY() const { return y; }
    void moveToX_Y(int newX, int newY) { x = newX, y = newY; }
    void turn() { heading = -heading; }
};

COHORT_DEFINE_CLASS(Walker) {
    c.method<&Walker::step>("step");
    c.method<&Walker::getX>("getX");
    c.method<&Walker::getY>("getY");
    c.method<&Walker::moveToX_Y>("moveToX:Y:");
    c.method<&Walker::turn>("turn");
    c.ivar<&Walker::x>("x");
    c.ivar<&Walker::y>("y");
    c.ivar<&Walker::state>("state");
    c.ivar<&Walker::symbol>("symbol");
    c.ivar<&Walker::heading>("heading");
    c.ivar<&Walker::steps>("steps");
}

constexpr int displays = 20;

std::vector<Walker*>& walkers() {
    static std::vector<Walker*> w = [] {
        std::vector<Walker*> made;
        if (!std::getenv("DISPLAY")) return made;
        setenv("COHORT_INHIBIT_ARCHIVER_LOAD", "1", 1);
        const char* argv[] = {"probe_display_bench", nullptr};
        toolkitInit(1, argv);
        for (int i = 0; i < displays; ++i) {
            auto* walker = create<Walker>(globalZone);
            walker->getProbeMap(); // the library's map: variables and methods
            probeDisplayManager->createProbeDisplayFor(walker);
            made.push_back(walker);
        }
        globalTkInterp->evalText("update");
        return made;
    }();
    return w;
}

bool ready(benchmark::State& state) {
    if (!walkers().empty() && probeDisplayManager->getCount() == displays) return true;
    state.SkipWithError("needs an X display: run under tests/support/with-xvfb.sh");
    return false;
}

void BM_ReadAllShownVariables(benchmark::State& state) {
    if (!ready(state)) return;
    ProbeMap* map = walkers()[0]->getProbeMap();
    std::vector<VarProbe*> probes;
    for (const char* name : {"x", "y", "state", "symbol", "heading", "steps"})
        probes.push_back(map->getProbeForVariable(name));
    char buffer[probeBufferSize];
    for (auto _ : state)
        for (Walker* w : walkers())
            for (VarProbe* p : probes)
                benchmark::DoNotOptimize(p->probeAsString(w, buffer, sizeof buffer));
}
BENCHMARK(BM_ReadAllShownVariables);

void BM_UpdateTwentyDisplaysUnchanged(benchmark::State& state) {
    if (!ready(state)) return;
    probeDisplayManager->update();
    long before = cohort::bench::allocationCount();
    for (auto _ : state)
        probeDisplayManager->update();
    cohort::bench::reportAllocations(state, before, "allocs/update");
}
BENCHMARK(BM_UpdateTwentyDisplaysUnchanged);

void BM_UpdateTwentyDisplaysAllChanged(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        for (Walker* w : walkers())
            w->step();
        probeDisplayManager->update();
    }
}
BENCHMARK(BM_UpdateTwentyDisplaysAllChanged);

} // namespace
BENCHMARK_MAIN();
