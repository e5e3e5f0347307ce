// The example models (examples/schelling, examples/wolf-sheep) against
// plain C++ loops of the same rules (SchellingRawLoop.h,
// WolfSheepRawLoop.h), at the small and the large size of each. One
// iteration builds a model from the next seed (not timed), then times its
// steps: 20 for Schelling, 100 for wolves, sheep and grass.
//
//   taskset -c 1 bench/models_bench --benchmark_repetitions=9
//     --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>

#include "Schelling.h"
#include "SchellingRawLoop.h"
#include "WolfSheep.h"
#include "WolfSheepRawLoop.h"
#include "simtools/toolkitInit.h"

namespace {

// Starts the toolkit in batch mode once, with a fixed argv naming this program, and makes the zone
// that every model is created in.
Zone_c* benchZone() {
    static Zone_c* zone = [] {
        static const char* argv[] = {"models_bench", nullptr};
        toolkitInitBatch(1, argv);
        return static_cast<Zone_c*>(createWith(Zone, globalZone));
    }();
    return zone;
}

// The four settings copied into a Schelling and passed to SchellingRawLoop in the same order.
struct SchellingSize {
    unsigned side, people, radius, minToBeHappy;
};
// Indexed by state.range(0), which the registrations below limit to 0 and 1.
constexpr SchellingSize schellingSizes[] = {{40, 1000, 1, 3}, {100, 8000, 2, 8}};
constexpr unsigned schellingSteps = 20, wolfSheepSteps = 100;

// Zero gives the default values of Parameters; any other value gives the braced list, whose values
// fill the fields of Parameters in declaration order.
WolfSheepRawLoop::Parameters wolfSheepSize(int64_t large) {
    if (!large) return {};
    return {100, 1000, 500, 10, 0.4, 0.2, 5, 13};
}

void SchellingModel(benchmark::State& state) {
    Zone_c* zone = benchZone();
    const SchellingSize size = schellingSizes[state.range(0)];
    // Pre-incremented, so the first iteration uses seed 1 and each iteration builds from a
    // different seed.
    uint32_t seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* m = cohort::create<Schelling>(zone);
        m->side = size.side, m->people = size.people;
        m->radius = size.radius, m->minToBeHappy = size.minToBeHappy;
        m->reseed(++seed);
        m->buildObjects();
        m->buildActions();
        m->runSteps(0); // activates it
        // Everything before this point, including construction, seeding and activation, is
        // untimed.
        state.ResumeTiming();
        m->runSteps(schellingSteps);
        state.PauseTiming();
        // Dropping the model is paused as well.
        m->drop();
        state.ResumeTiming();
    }
}

void SchellingPlainLoop(benchmark::State& state) {
    const SchellingSize size = schellingSizes[state.range(0)];
    uint32_t seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The plain loop gets the same size and the same sequence of seeds as the model, so
        // iteration i of both starts from seed i.
        SchellingRawLoop raw(size.side, size.people, size.radius, size.minToBeHappy, ++seed);
        state.ResumeTiming();
        for (unsigned s = 0; s < schellingSteps; ++s)
            raw.step();
        // Keeps the stepped state observable, so the compiler cannot drop the steps.
        benchmark::DoNotOptimize(raw.people.data());
    }
}

void WolfSheepModel(benchmark::State& state) {
    Zone_c* zone = benchZone();
    const WolfSheepRawLoop::Parameters size = wolfSheepSize(state.range(0));
    uint32_t seed = 0;
    size_t animals = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* m = cohort::create<WolfSheep>(zone);
        m->side = size.side, m->initialSheep = size.sheep, m->initialWolves = size.wolves;
        m->regrowth = size.regrowth;
        m->sheepReproduce = size.sheepReproduce, m->wolfReproduce = size.wolfReproduce;
        m->reseed(++seed);
        m->buildObjects();
        m->buildActions();
        m->runSteps(0);
        state.ResumeTiming();
        m->runSteps(wolfSheepSteps);
        state.PauseTiming();
        // Survivors are summed while paused and averaged per iteration into animalsAtEnd, to
        // compare how the two runs ended.
        animals += m->sheep->getCount() + m->wolves->getCount();
        m->drop();
        state.ResumeTiming();
    }
    state.counters["animalsAtEnd"] = static_cast<double>(animals) / state.iterations();
}

void WolfSheepPlainLoop(benchmark::State& state) {
    const WolfSheepRawLoop::Parameters size = wolfSheepSize(state.range(0));
    uint32_t seed = 0;
    size_t animals = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Heap-allocated and reset while paused, so neither its construction nor its destruction
        // is timed.
        auto raw = std::make_unique<WolfSheepRawLoop>(size, ++seed);
        state.ResumeTiming();
        for (unsigned s = 0; s < wolfSheepSteps; ++s)
            raw->step();
        state.PauseTiming();
        // Counted the same way as for the model.
        animals += raw->sheepCount() + raw->wolfCount();
        raw.reset();
        state.ResumeTiming();
    }
    state.counters["animalsAtEnd"] = static_cast<double>(animals) / state.iterations();
}

} // namespace

// 0: the small size, 1: the large one.
BENCHMARK(SchellingModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SchellingPlainLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WolfSheepModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WolfSheepPlainLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Provides main, which runs every registered benchmark.
BENCHMARK_MAIN();
