// The turmite model at scale through the toolkit (the model container, its
// schedule, a for-each action over the turmite list and the tape's update)
// against a plain C++ loop with the same generator and the same draws. Both
// runs end in the same tape and turmites (checked before the benchmarks).
// Cost per turmite-step is reported for 10^2 to 10^5 turmites on one
// 1000 x 1000 tape. The plain loop keeps each table in three parts; a second
// form keeps an entry's three bytes together, as the toolkit's turmite does,
// to tell the layout's gain from the toolkit's cost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "AllocationCounter.h"
#include "TurmiteModelCohort.h"
#include "activity/activity.h"
#include "random/random.h"
#include "simtools/toolkitInit.h"

using namespace cohort;

namespace {

constexpr int side = 1000, states = 16, symbols = 4, moves = 4;
constexpr unsigned steps = 1000;

// ---- Plain C++ -------------------------------------------------------------------------

struct PlainTurmite {
    int x, y;
    uint8_t state;
    // Next state, move, symbol: states * symbols each, in three parts; or
    // (SideBySide) the three of an entry together, as the toolkit's turmite
    // keeps them.
    std::vector<uint8_t> table;
};

// The tape holds bytes; a second form holds machine words, as the toolkit's
// lattices do, to tell the cost of the cells' size from the rest.
template <class Cell, bool SideBySide = false> struct PlainRunOf {
    std::vector<Cell> tape;
    std::vector<PlainTurmite> mites;
};
using PlainRun = PlainRunOf<uint8_t>;

// The same draws as Turmite::setRandom, from a generator seeded as the
// toolkit's default one.
template <class Cell = uint8_t, bool SideBySide = false>
PlainRunOf<Cell, SideBySide> plainBuild(int n) {
    auto* gen = static_cast<MT19937gen*>(
        MT19937gen::create_setStateFromSeed(MT19937gen::classRecord(), globalZone, randomSeed));
    auto* d = static_cast<UniformIntegerDist*>(
        UniformDist_s::create_setGenerator(UniformIntegerDist::classRecord(), globalZone, gen));
    PlainRunOf<Cell, SideBySide> run{std::vector<Cell>(size_t{side} * side), {}};
    const int offset = states * symbols;
    // Where entry k's next state, move and symbol lie.
    const int at[3] = {0, SideBySide ? 1 : offset, SideBySide ? 2 : 2 * offset};
    const int stride = SideBySide ? 3 : 1;
    for (int i = 0; i < n; ++i) {
        PlainTurmite t{};
        t.x = d->getIntegerWithMin_withMax(0, side - 1);
        t.y = d->getIntegerWithMin_withMax(0, side - 1);
        t.state = static_cast<uint8_t>(d->getIntegerWithMin_withMax(0, states - 1));
        t.table.resize(3 * offset);
        for (int k = 0; k < offset; ++k) {
            uint8_t* entry = t.table.data() + stride * k;
            entry[at[0]] = static_cast<uint8_t>(d->getIntegerWithMin_withMax(0, states - 1));
            entry[at[1]] = static_cast<uint8_t>(d->getIntegerWithMin_withMax(0, moves - 1));
            entry[at[2]] = static_cast<uint8_t>(d->getIntegerWithMin_withMax(0, symbols - 1));
        }
        run.mites.push_back(std::move(t));
    }
    d->drop();
    gen->drop();
    return run;
}

// Every turmite reads the tape of the previous step; the writes land
// together at the end of the step, later turmites winning.
template <class Cell, bool SideBySide>
void plainRun(PlainRunOf<Cell, SideBySide>& run, unsigned n) {
    const int offset = states * symbols;
    const int at[3] = {0, SideBySide ? 1 : offset, SideBySide ? 2 : 2 * offset};
    const int stride = SideBySide ? 3 : 1;
    std::vector<std::pair<uint32_t, uint8_t>> writes;
    writes.reserve(run.mites.size());
    for (unsigned s = 0; s < n; ++s) {
        writes.clear();
        for (PlainTurmite& t : run.mites) {
            uint32_t cell = static_cast<uint32_t>(t.y) * side + static_cast<uint32_t>(t.x);
            int k = (t.state << 2) | static_cast<uint8_t>(run.tape[cell]);
            const uint8_t* entry = t.table.data() + stride * k;
            t.state = entry[at[0]];
            uint8_t move = entry[at[1]];
            writes.emplace_back(cell, entry[at[2]]);
            switch (move) {
            case 0:
                ++t.y;
                break;
            case 1:
                ++t.x;
                break;
            case 2:
                --t.y;
                break;
            case 3:
                --t.x;
                break;
            default:
                break;
            }
            t.x = (side + t.x) % side;
            t.y = (side + t.y) % side;
        }
        for (auto [cell, symbol] : writes)
            run.tape[cell] = symbol;
    }
}

// ---- Through the toolkit ---------------------------------------------------------------

void stopNow() {
    getTopLevelActivity()->terminate();
}

struct ToolkitRun {
    TurmiteModelCohort* model;
    Activity_c* activity;
};

ToolkitRun toolkitBuild(int n, unsigned runSteps) {
    defaultRandomGenerator->reset();
    auto* model = static_cast<TurmiteModelCohort*>(
        TurmiteModelCohort::classRecord()->perform_with(MSG("create:"), globalZone));
    model->numMites = n;
    model->worldXSize = model->worldYSize = side;
    model->buildObjects();
    model->buildActions();
    auto* stop = static_cast<Schedule_c*>(createWith(Schedule, model));
    stop->at_createActionCall(runSteps - 1, &stopNow);
    auto* activity = static_cast<Activity_c*>(model->activateIn(nullptr));
    stop->activateIn(model);
    return {model, activity};
}

template <class Plain> bool sameEnd(const ToolkitRun& a, const Plain& b) {
    TapeSpace* tape = a.model->getTape();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (tape->getValueAtX_Y(x, y) != b.tape[size_t(y) * side + x]) return false;
    auto* index = static_cast<Index_any*>(
        static_cast<Collection_any*>(a.model->getTurmiteList())->begin(scratchZone));
    size_t i = 0;
    bool same = true;
    for (id m; (m = index->next()); ++i) {
        auto* t = static_cast<Turmite*>(m);
        if (i >= b.mites.size() || t->xpos != b.mites[i].x || t->ypos != b.mites[i].y ||
            t->state != b.mites[i].state)
            same = false;
    }
    index->drop();
    return same && i == b.mites.size();
}

template <class Cell, bool SideBySide = false> void TurmitesPlainLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto run = plainBuild<Cell, SideBySide>(n);
        state.ResumeTiming();
        plainRun(run, steps);
        benchmark::DoNotOptimize(run.tape.data());
    }
    // Seconds per turmite-step (shown with an SI prefix, "n" for ns).
    state.counters["per_turmite_step"] =
        benchmark::Counter(double(n) * steps, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}
BENCHMARK(TurmitesPlainLoop<uint8_t>)
    ->Name("TurmitesPlainLoop")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TurmitesPlainLoop<uint8_t, true>)
    ->Name("TurmitesPlainLoopSideBySideTable")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TurmitesPlainLoop<long>)
    ->Name("TurmitesPlainLoopWordTape")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void TurmitesThroughTheToolkit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ToolkitRun run = toolkitBuild(n, steps);
        long before = bench::allocationCount();
        state.ResumeTiming();
        run.activity->run();
        state.PauseTiming();
        allocations += bench::allocationCount() - before;
        run.activity->drop();
        run.model->drop();
        state.ResumeTiming();
    }
    // Seconds per turmite-step (shown with an SI prefix, "n" for ns).
    state.counters["per_turmite_step"] =
        benchmark::Counter(double(n) * steps, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = double(allocations) / (double(state.iterations()) * steps);
}
BENCHMARK(TurmitesThroughTheToolkit)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const char* args[] = {"turmites_bench", "-b", nullptr};
    toolkitInitBatch(2, args);
    // Both ways end alike, at the benchmarks' scale.
    for (int n : {100, 10000}) {
        ToolkitRun toolkit = toolkitBuild(n, steps);
        toolkit.activity->run();
        PlainRun plain = plainBuild(n);
        plainRun(plain, steps);
        auto sideBySide = plainBuild<uint8_t, true>(n);
        plainRun(sideBySide, steps);
        if (!sameEnd(toolkit, plain) || !sameEnd(toolkit, sideBySide)) {
            std::fprintf(stderr, "turmites_bench: the toolkit and the plain loop differ (%d)\n", n);
            return 1;
        }
        toolkit.activity->drop();
        toolkit.model->drop();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
