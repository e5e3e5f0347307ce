// Merging K schedules in a model container, per due schedule: every
// schedule due at every time (K merge actions in one activation order per
// time), and one schedule due per time (K entries in the synchronization
// schedule). Both should grow with log K only.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "activity/activity.h"
#include "simtools/toolkitInit.h"

using namespace cohort;

namespace cohort {

class Stepper : public CreateDrop {
    COHORT_CLASS(Stepper, CreateDrop)
    uint64_t steps = 0;
    void step() { ++steps; }
    void finish() { getTopLevelActivity()->terminate(); }
};
COHORT_DEFINE_CLASS(Stepper) {
    c.method<&Stepper::step>("step");
    c.method<&Stepper::finish>("finish");
}

} // namespace cohort

namespace {

Zone_c* benchZone() {
    static Zone_c* zone = [] {
        static const char* argv[] = {"cohort_bench", nullptr};
        toolkitInitBatch(1, argv);
        return static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    }();
    return zone;
}

Schedule_c* repeating(unsigned period) {
    return static_cast<Schedule_c*>(
        Schedule->perform_with_with(MSG("create:setRepeatInterval:"), benchZone(),
                                    reinterpret_cast<id>(static_cast<uintptr_t>(period))));
}

// K schedules of one action each; schedule i acts at i % period of every period.
void runMerged(benchmark::State& state, unsigned period, unsigned times) {
    const unsigned k = static_cast<unsigned>(state.range(0));
    Zone_c* zone = benchZone();
    auto* agent = cohort::create<Stepper>(zone);
    std::vector<Schedule_c*> schedules;
    for (unsigned i = 0; i < k; ++i) {
        Schedule_c* s = repeating(period);
        s->at_createActionTo_message(i % period, agent, MSG("step"));
        schedules.push_back(s);
    }
    // Activated first, the end comes first at its time.
    auto* end = static_cast<Schedule_c*>(createWith(Schedule, zone));
    end->at_createActionTo_message(times, agent, MSG("finish"));
    uint64_t due = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* container = static_cast<CCohortProcess*>(createWith(CohortProcess, zone));
        Activity_c* top = container->activate();
        end->activateIn(container);
        for (Schedule_c* s : schedules)
            s->activateIn(container);
        uint64_t before = agent->steps;
        state.ResumeTiming();
        top->run();
        state.PauseTiming();
        due += agent->steps - before;
        top->drop();
        container->drop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(due));
    state.counters["ns/due"] = benchmark::Counter(
        static_cast<double>(due) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    end->drop();
    for (Schedule_c* s : schedules) {
        s->deleteAll();
        s->drop();
    }
    agent->drop();
}

// All K due at every time: one activation order of K merge actions per time.
void AllDueEveryTime(benchmark::State& state) {
    runMerged(state, 1, 100);
}

// One due per time: the synchronization schedule holds K times.
void OneDuePerTime(benchmark::State& state) {
    unsigned k = static_cast<unsigned>(state.range(0));
    runMerged(state, k, 20000);
}

} // namespace

BENCHMARK(AllDueEveryTime)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK(OneDuePerTime)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
