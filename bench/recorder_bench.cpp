// What recording costs a model: a time step of 10^5 agents (a for-each
// action through a schedule, as a model runs them) alone, and the same step
// followed by a data row of 4 series (two model variables read through
// their probes, two functions of the model), written and flushed to a file
// as a batch run writes it. The target: the row costs at most 5% of the
// step. Run the pair interleaved on one core:
//   taskset -c 1 bench/recorder_bench --benchmark_repetitions=9
//     --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "activity/activity.h"
#include "collections/collections.h"
#include "objectbase/objectbase.h"
#include "simtools/Recorder.h"
#include "simtools/RunOptions.h"
#include "simtools/toolkitInit.h"

using namespace cohort;
using cohort::bench::allocationCount;
using cohort::bench::reportAllocations;

namespace cohort {

class Sheep : public CreateDrop {
    COHORT_CLASS(Sheep, CreateDrop)
    uint64_t energy = 3;
    virtual void step() { energy = energy * 5 % 97 + 1; }
};
COHORT_DEFINE_CLASS(Sheep) {
    c.method<&Sheep::step>("step");
}

// The model's aggregate variables, reached by --record through probes.
class Flock : public Cohort {
    COHORT_CLASS(Flock, Cohort)
    long alive = 100000;
    double meanEnergy = 3.5;
};
COHORT_DEFINE_CLASS(Flock) {
    c.ivar<&Flock::alive>("alive");
    c.ivar<&Flock::meanEnergy>("meanEnergy");
}

} // namespace cohort

namespace {

constexpr int64_t agents = 100000;

struct Model {
    Zone_c* zone = nullptr;
    List_any* sheep = nullptr;
    Schedule_c* step = nullptr;
    Flock* flock = nullptr;
};

Model& model() {
    static Model m = [] {
        static const char* argv[] = {"recorder_bench", nullptr};
        toolkitInitBatch(1, argv);
        Model made;
        made.zone =
            static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
        made.sheep = static_cast<List_any*>(createWith(List, made.zone));
        for (int64_t i = 0; i < agents; ++i)
            made.sheep->addLast(cohort::create<Sheep>(made.zone));
        made.step = static_cast<Schedule_c*>(createWith(Schedule, made.zone));
        made.step->at_createActionForEach_message(0, made.sheep, MSG("step"));
        made.flock = cohort::create<Flock>(made.zone);
        return made;
    }();
    return m;
}

void runStep(Model& m) {
    Activity_c* run = m.step->activate();
    run->run();
    run->drop();
}

void ModelStep(benchmark::State& state) {
    Model& m = model();
    for (auto _ : state)
        runStep(m);
    state.SetItemsProcessed(state.iterations() * agents);
}

void ModelStepRecorded(benchmark::State& state) {
    Model& m = model();
    Recorder recorder;
    for (const char* name : {"alive", "meanEnergy"})
        recorder.addVariable(m.flock, variableProbe(m.flock, name));
    long steps = 0;
    recorder.add("steps", [&steps] { return steps; });
    recorder.add("half", [&steps] { return steps / 2.0; });
    std::FILE* file = std::tmpfile();
    recorder.start(file);
    long before = allocationCount();
    for (auto _ : state) {
        runStep(m);
        recorder.writeRow(static_cast<unsigned long>(++steps));
    }
    reportAllocations(state, before, "allocs/step");
    recorder.finish();
    state.SetItemsProcessed(state.iterations() * agents);
}

BENCHMARK(ModelStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(ModelStepRecorded)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
