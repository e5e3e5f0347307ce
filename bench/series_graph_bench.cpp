// The live graph's cost in the turmite observer's display step: one step of
// the default turmite model (40 turmites on a 100 x 100 tape) alone
// (baseline); followed by a point of its four symbol counts on the graph
// (the appends to the BLT vectors, one Tcl evaluation); then also Tk's
// pending events, as the observer's doTkEvents runs them (the graph redraws
// at most ten times a second); and, for comparison, a redraw at every step.
// The graph holds 1000 or 10000 points when the measurement starts. Needs
// an X display (run it under tests/support/with-xvfb.sh).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "AllocationCounter.h"
#include "SymbolCounts.h"
#include "TurmiteModelCohort.h"
#include "collections/List.h"
#include "defobj/ClassBuilder.h"
#include "simtools/toolkitInit.h"
#include "simtoolsgui/ControlPanel.h"
#include "simtoolsgui/SeriesGraph.h"
#include "tclbridge/TclInterp.h"

using namespace cohort;

namespace {

TurmiteModelCohort* model() {
    static TurmiteModelCohort* m = []() -> TurmiteModelCohort* {
        if (!std::getenv("DISPLAY")) return nullptr;
        setenv("COHORT_INHIBIT_ARCHIVER_LOAD", "1", 1);
        const char* argv[] = {"series_graph_bench", nullptr};
        toolkitInit(1, argv);
        auto* made =
            static_cast<TurmiteModelCohort*>(TurmiteModelCohort::classRecord()->perform_with(
                MSG("create:"), createWith(Zone, globalZone)));
        made->buildObjects();
        return made;
    }();
    return m;
}

void modelStep(TurmiteModelCohort* m) {
    static_cast<List_any*>(m->getTurmiteList())->forEachMember([](id mite) {
        static_cast<Turmite*>(mite)->step();
    });
    m->getTape()->updateLattice();
}

// A graph of the model's symbol counts holding `points` points, shown.
SeriesGraph* graphWith(long points) {
    auto* graph = cohort::createBegin<SeriesGraph>(globalZone);
    addSymbolCounts(graph->getSeries(), model());
    graph = cohort::createEnd(graph);
    for (long t = 0; t < points; ++t)
        graph->appendPointAt(static_cast<double>(t));
    globalTkInterp->evalText("update");
    return graph;
}

void BM_ModelStep(benchmark::State& state) {
    if (!model()) return state.SkipWithError("needs an X display");
    for (auto _ : state)
        modelStep(model());
}
BENCHMARK(BM_ModelStep);

void BM_ModelStepAndGraphPoint(benchmark::State& state) {
    if (!model()) return state.SkipWithError("needs an X display");
    SeriesGraph* graph = graphWith(state.range(0));
    double t = static_cast<double>(state.range(0));
    long before = bench::allocationCount();
    for (auto _ : state) {
        modelStep(model());
        graph->appendPointAt(t++);
    }
    bench::reportAllocations(state, before, "allocs/step");
    graph->drop();
}
BENCHMARK(BM_ModelStepAndGraphPoint)->Arg(1000)->Arg(10000);

void BM_ModelStepGraphPointAndEvents(benchmark::State& state) {
    if (!model()) return state.SkipWithError("needs an X display");
    SeriesGraph* graph = graphWith(state.range(0));
    double t = static_cast<double>(state.range(0));
    for (auto _ : state) {
        modelStep(model());
        graph->appendPointAt(t++);
        processPendingTkEvents();
    }
    graph->drop();
}
BENCHMARK(BM_ModelStepGraphPointAndEvents)->Arg(1000)->Arg(10000);

void BM_ModelStepGraphPointRedrawnEveryStep(benchmark::State& state) {
    if (!model()) return state.SkipWithError("needs an X display");
    SeriesGraph* graph = graphWith(state.range(0));
    double t = static_cast<double>(state.range(0));
    for (auto _ : state) {
        modelStep(model());
        graph->appendPointAt(t++);
        graph->refresh();
        globalTkInterp->evalText("update idletasks");
    }
    graph->drop();
}
BENCHMARK(BM_ModelStepGraphPointRedrawnEveryStep)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
