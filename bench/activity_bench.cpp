// The engine against hand-written loops: a for-each action over a million
// agents against a plain virtual-call loop (one class, two classes
// alternating, and both in a shuffled order), and a schedule of N actions at
// N random times against a std::priority_queue event loop (a schedule's runs
// after its first, and first runs); and a for-each action in random order
// against a loop through a vector of indices shuffled with the same draws.
// Allocation counters show that running allocates nothing per action.
//
// Memory-bound loops vary from run to run on a shared machine; compare a
// contender with its baseline from repetitions run interleaved:
//   taskset -c 1 bench/activity_bench --benchmark_repetitions=9
//     --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <vector>

#include "activity/activity.h"
#include "collections/collections.h"
#include "random/random.h"
#include "simtools/toolkitInit.h"

using namespace cohort;
using cohort::bench::allocationCount;
using cohort::bench::reportAllocations;

namespace cohort {

// Agents with a virtual step: the model's usual shape.
class Walker : public CreateDrop {
    COHORT_CLASS(Walker, CreateDrop)
    uint64_t position = 0;
    virtual void step() { position += 1; }
};
class Runner : public Walker {
    COHORT_CLASS(Runner, Walker)
    void step() override { position += 2; }
};
COHORT_DEFINE_CLASS(Walker) {
    c.method<&Walker::step>("step");
}
COHORT_DEFINE_CLASS(Runner) {
    c.method<&Runner::step>("step");
}

} // namespace cohort

namespace {

Zone_c* benchZone() {
    static Zone_c* zone = [] {
        static const char* argv[] = {"activity_bench", nullptr};
        toolkitInitBatch(1, argv);
        return static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    }();
    return zone;
}

// How the agents are laid out: one class, or two classes alternating, in the
// order they were made; or two classes with the list (and the loop's vector)
// in a random order, so that walks jump around memory.
enum Layout : int64_t { OneClass, TwoClasses, Shuffled };

struct Population {
    std::vector<Walker*> agents;
    List_any* list = nullptr;
};

// The same agents for both contenders, made once per layout and size.
Population& population(int64_t layout, int64_t n) {
    static std::map<std::pair<int64_t, int64_t>, Population> made;
    Population& p = made[{layout, n}];
    if (!p.list) {
        Zone_c* zone = benchZone();
        p.list = static_cast<List_any*>(createWith(List, zone));
        // Each agent joins the list as it is made, as a model's do.
        for (int64_t i = 0; i < n; ++i) {
            Walker* w = layout != OneClass && (i & 1) ? cohort::create<Runner>(zone)
                                                      : cohort::create<Walker>(zone);
            p.agents.push_back(w);
            if (layout != Shuffled) p.list->addLast(w);
        }
        if (layout == Shuffled) {
            std::shuffle(p.agents.begin(), p.agents.end(), std::mt19937(7));
            for (Walker* w : p.agents)
                p.list->addLast(w);
        }
    }
    return p;
}

void PlainLoop(benchmark::State& state) {
    Population& p = population(state.range(0), state.range(1));
    for (auto _ : state)
        for (Walker* w : p.agents)
            w->step();
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

void ForEachThroughSchedule(benchmark::State& state) {
    Population& p = population(state.range(0), state.range(1));
    Schedule_c* s = static_cast<Schedule_c*>(createWith(Schedule, benchZone()));
    s->at_createActionForEach_message(0, p.list, MSG("step"));
    long before = allocationCount();
    for (auto _ : state) {
        Activity_c* run = s->activate();
        run->run();
        run->drop();
    }
    reportAllocations(state, before, "allocs/agent", static_cast<double>(state.range(1)));
    state.SetItemsProcessed(state.iterations() * state.range(1));
    s->drop();
}

// Each contender right after its baseline, on the same agents: a million of
// them in each layout, and ten thousand (all in cache: the walk's own work).
void walkPairs() {
    const std::pair<Layout, int64_t> cases[] = {
        {OneClass, 1000000}, {TwoClasses, 1000000}, {Shuffled, 1000000}, {TwoClasses, 10000}};
    for (auto [layout, n] : cases) {
        benchmark::RegisterBenchmark("PlainLoop", PlainLoop)
            ->Args({layout, n})
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ForEachThroughSchedule", ForEachThroughSchedule)
            ->Args({layout, n})
            ->Unit(benchmark::kMillisecond);
    }
}
[[maybe_unused]] const bool walkPairsRegistered = (walkPairs(), true);

// ---- Walks in random order ---------------------------------------------------------

// The loop a modeller would write by hand: a vector of indices shuffled in
// place at every step (Fisher-Yates from the top, with the same draws from
// the same distribution as the engine's walk), then the same virtual step
// through it.
// (UpTo: with the draw the engine's walk uses, getUnsignedUpTo, which
// answers the same.)
template <bool UpTo> void PlainShuffledLoop(benchmark::State& state) {
    Population& p = population(TwoClasses, state.range(0));
    auto* dist = static_cast<UniformUnsignedDist*>(defaultUniformUnsignedDist);
    std::vector<uint32_t> order(p.agents.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (auto _ : state) {
        for (uint32_t n = static_cast<uint32_t>(order.size()); n > 1;) {
            --n;
            uint32_t k = UpTo ? dist->getUnsignedUpTo(n) : dist->getUnsignedWithMin_withMax(0, n);
            std::swap(order[n], order[k]);
        }
        for (uint32_t i : order)
            p.agents[i]->step();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A for-each action in random order (setDefaultOrder: Randomized) over the
// same agents, drawing from the default shuffler.
void ForEachRandomized(benchmark::State& state) {
    Population& p = population(TwoClasses, state.range(0));
    Schedule_c* s = static_cast<Schedule_c*>(createWith(Schedule, benchZone()));
    s->at_createActionForEach_message(0, p.list, MSG("step"))
        ->perform_with(MSG("setDefaultOrder:"), Randomized);
    long before = allocationCount();
    for (auto _ : state) {
        Activity_c* run = s->activate();
        run->run();
        run->drop();
    }
    reportAllocations(state, before, "allocs/agent", static_cast<double>(state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    s->drop();
}

void randomWalkPairs() {
    for (int64_t n : {1000, 10000, 1000000}) {
        benchmark::TimeUnit unit = n >= 1000000 ? benchmark::kMillisecond : benchmark::kMicrosecond;
        benchmark::RegisterBenchmark("PlainShuffledLoop", PlainShuffledLoop<false>)
            ->Arg(n)
            ->Unit(unit);
        benchmark::RegisterBenchmark("PlainShuffledLoopUpTo", PlainShuffledLoop<true>)
            ->Arg(n)
            ->Unit(unit);
        benchmark::RegisterBenchmark("ForEachRandomized", ForEachRandomized)->Arg(n)->Unit(unit);
    }
}
[[maybe_unused]] const bool randomWalkPairsRegistered = (randomWalkPairs(), true);

// ---- Events at random times ------------------------------------------------------

// n distinct times in random order.
std::vector<uint32_t> randomTimes(size_t n) {
    std::mt19937 random(static_cast<uint32_t>(n));
    std::vector<uint32_t> times;
    times.reserve(n);
    for (size_t i = 0; i < n; ++i)
        times.push_back(static_cast<uint32_t>(i) * 2654435761u % 0xfffffffbu);
    std::shuffle(times.begin(), times.end(), random);
    return times;
}

Walker* eventTarget() {
    static Walker* w = cohort::create<Walker>(benchZone());
    return w;
}

void ScheduleRun(benchmark::State& state) {
    size_t n = static_cast<size_t>(state.range(0));
    std::vector<uint32_t> times = randomTimes(n);
    Schedule_c* s = static_cast<Schedule_c*>(createWith(Schedule, benchZone()));
    Walker* w = eventTarget();
    for (uint32_t t : times)
        s->at_createActionTo_message(t, w, MSG("step"));
    // A model's schedules run over and over: measured from the second run
    // on (the first one is ScheduleFirstRun).
    Activity_c* first = s->activate();
    first->run();
    first->drop();
    long before = allocationCount();
    for (auto _ : state) {
        Activity_c* run = s->activate();
        run->run();
        run->drop();
    }
    reportAllocations(state, before, "allocs/action", static_cast<double>(n));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    s->deleteAll();
    s->drop();
}

// The first run of a schedule just filled in random order.
void ScheduleFirstRun(benchmark::State& state) {
    size_t n = static_cast<size_t>(state.range(0));
    std::vector<uint32_t> times = randomTimes(n);
    Walker* w = eventTarget();
    for (auto _ : state) {
        state.PauseTiming();
        Schedule_c* s = static_cast<Schedule_c*>(createWith(Schedule, benchZone()));
        for (uint32_t t : times)
            s->at_createActionTo_message(t, w, MSG("step"));
        state.ResumeTiming();
        Activity_c* run = s->activate();
        run->run();
        run->drop();
        state.PauseTiming();
        s->deleteAll();
        s->drop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct Event {
    uint32_t time;
    uint64_t sequence;
    std::function<void()>* callback;
    bool operator>(const Event& o) const {
        return time != o.time ? time > o.time : sequence > o.sequence;
    }
};

void PriorityQueueRun(benchmark::State& state) {
    size_t n = static_cast<size_t>(state.range(0));
    std::vector<uint32_t> times = randomTimes(n);
    Walker* w = eventTarget();
    std::function<void()> callback = [w] { w->step(); };
    std::priority_queue<Event, std::vector<Event>, std::greater<>> filled;
    uint64_t sequence = 0;
    for (uint32_t t : times)
        filled.push({t, sequence++, &callback});
    for (auto _ : state) {
        state.PauseTiming();
        auto queue = filled;
        state.ResumeTiming();
        while (!queue.empty()) {
            Event e = queue.top();
            queue.pop();
            (*e.callback)();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Building the schedule: N insertions at random times (logarithmic each).
void ScheduleInsert(benchmark::State& state) {
    size_t n = static_cast<size_t>(state.range(0));
    std::vector<uint32_t> times = randomTimes(n);
    Walker* w = eventTarget();
    for (auto _ : state) {
        Schedule_c* s = static_cast<Schedule_c*>(createWith(Schedule, benchZone()));
        for (uint32_t t : times)
            s->at_createActionTo_message(t, w, MSG("step"));
        state.PauseTiming();
        s->drop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each size of the schedule right after the event loop of the same size.
void eventPairs() {
    for (int64_t n = 1000; n <= 1000000; n *= 10) {
        benchmark::RegisterBenchmark("PriorityQueueRun", PriorityQueueRun)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ScheduleRun", ScheduleRun)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ScheduleFirstRun", ScheduleFirstRun)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
    }
}
[[maybe_unused]] const bool pairsRegistered = (eventPairs(), true);
BENCHMARK(ScheduleInsert)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
