// Births and deaths against hand-written loops.
//
// - A population walked in random order, where each step 2% of the agents
//   die in their own step (remove: from the list, then drop) and 2% give
//   birth (create, then addLast:), against a std::vector of pointers walked
//   through a Fisher-Yates shuffled copy, with swap-remove and delete.
// - remove: of a member, per death, from 10^3 to 10^6 members, for a plain
//   list and a member-linked list, against swap-remove from a std::vector.
// - Creating n agents into a list and dropping them all, against new,
//   push_back and delete; the bytes each agent takes (counter bytes/agent:
//   the agent in its zone; with/list: with its link in the list too).
//
//   taskset -c 1 bench/population_bench --benchmark_repetitions=9
//     --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "activity/activity.h"
#include "collections/collections.h"
#include "simtools/toolkitInit.h"

using namespace cohort;

namespace {

// A small generator both contenders draw their fates from.
struct Fates {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 32);
    }
    // 2% die, 2% give birth, the rest just live.
    enum Fate { Lives, Dies, Breeds };
    Fate draw() {
        uint32_t r = next() % 100;
        return r < 2 ? Dies : r < 4 ? Breeds : Lives;
    }
};

Zone_c* benchZone() {
    static Zone_c* zone = [] {
        static const char* argv[] = {"population_bench", nullptr};
        toolkitInitBatch(1, argv);
        return static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    }();
    return zone;
}

} // namespace

namespace cohort {

// A toolkit agent: its links in the population list, 16 bytes of state.
class Critter : public CreateDrop {
    COHORT_CLASS(Critter, CreateDrop)
    MemberLinks links{};
    uint64_t energy = 0;
    uint64_t age = 0;

    static List_any* population;
    static Zone_c* zone;
    static Fates fates;

    virtual void step() {
        ++energy;
        switch (fates.draw()) {
        case Fates::Dies:
            population->remove(this);
            drop();
            break;
        case Fates::Breeds:
            population->addLast(cohort::create<Critter>(zone));
            break;
        case Fates::Lives:
            ++age;
            break;
        }
    }
    static int linksOffset() {
        return static_cast<int>(classRecord()->findIvar("links")->offset);
    }
};
List_any* Critter::population = nullptr;
Zone_c* Critter::zone = nullptr;
Fates Critter::fates;

COHORT_DEFINE_CLASS(Critter) {
    c.method<&Critter::step>("step");
    c.ivar<&Critter::links>("links");
}

// The agent of the plain loop: the same state, its slot in the vector.
struct PlainCritter {
    uint64_t energy = 0;
    uint64_t age = 0;
    size_t slot = 0;
    virtual ~PlainCritter() = default;
    virtual void step(std::vector<PlainCritter*>& agents, Fates& fates);
};

void PlainCritter::step(std::vector<PlainCritter*>& agents, Fates& fates) {
    ++energy;
    switch (fates.draw()) {
    case Fates::Dies: {
        PlainCritter* last = agents.back();
        agents[slot] = last;
        last->slot = slot;
        agents.pop_back();
        delete this;
        break;
    }
    case Fates::Breeds: {
        auto* born = new PlainCritter;
        born->slot = agents.size();
        agents.push_back(born);
        break;
    }
    case Fates::Lives:
        ++age;
        break;
    }
}

} // namespace cohort

namespace {

List_any* newPopulation(bool memberLinked) {
    Zone_c* zone = benchZone(); // first: it starts the toolkit
    auto* l = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), zone));
    if (memberLinked) l->setIndexFromMemberLoc(Critter::linksOffset());
    return static_cast<List_any*>(l->perform(MSG("createEnd")));
}

void dropPopulation(List_any* list) {
    while (list->getCount())
        static_cast<Object_s*>(list->removeFirst())->drop();
    list->drop();
}

// ---- Births and deaths in random order --------------------------------------------------

constexpr int StepsPerRun = 100;

void ToolkitBirthsAndDeaths(benchmark::State& state) {
    const bool memberLinked = state.range(1);
    for (auto _ : state) {
        state.PauseTiming();
        Critter::zone = benchZone();
        Critter::fates = Fates{};
        Critter::population = newPopulation(memberLinked);
        for (int64_t i = 0; i < state.range(0); ++i)
            Critter::population->addLast(cohort::create<Critter>(Critter::zone));
        auto* schedule = static_cast<Schedule_c*>(createWith(Schedule, benchZone()));
        id action =
            schedule->at_createActionForEach_message(0, Critter::population, MSG("step"));
        action->perform_with(MSG("setDefaultOrder:"), Randomized);
        state.ResumeTiming();
        for (int step = 0; step < StepsPerRun; ++step) {
            Activity_c* run = schedule->activate();
            run->run();
            run->drop();
        }
        state.PauseTiming();
        state.counters["agents at end"] = Critter::population->getCount();
        schedule->drop();
        dropPopulation(Critter::population);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * StepsPerRun);
}

void PlainBirthsAndDeaths(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Fates fates;
        std::vector<PlainCritter*> agents;
        for (int64_t i = 0; i < state.range(0); ++i) {
            agents.push_back(new PlainCritter);
            agents.back()->slot = agents.size() - 1;
        }
        std::mt19937 random(1);
        std::vector<PlainCritter*> order;
        state.ResumeTiming();
        for (int step = 0; step < StepsPerRun; ++step) {
            order.assign(agents.begin(), agents.end());
            for (size_t i = order.size(); i > 1; --i)
                std::swap(order[i - 1], order[std::uniform_int_distribution<size_t>(0, i - 1)(random)]);
            for (PlainCritter* a : order)
                a->step(agents, fates);
        }
        state.PauseTiming();
        state.counters["agents at end"] = static_cast<double>(agents.size());
        for (PlainCritter* a : agents)
            delete a;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * StepsPerRun);
}

void birthsAndDeathsPairs() {
    benchmark::RegisterBenchmark("PlainBirthsAndDeaths", PlainBirthsAndDeaths)
        ->Args({100000, 0})
        ->Unit(benchmark::kMillisecond);
    for (int64_t memberLinked : {0, 1})
        benchmark::RegisterBenchmark("ToolkitBirthsAndDeaths", ToolkitBirthsAndDeaths)
            ->Args({100000, memberLinked})
            ->Unit(benchmark::kMillisecond);
}
[[maybe_unused]] const bool birthsAndDeathsRegistered = (birthsAndDeathsPairs(), true);

// ---- Deaths by remove: -------------------------------------------------------------------

constexpr int DeathsPerRound = 1000;

// Up to DeathsPerRound distinct members of `agents`, in random order.
template <class Agent>
void drawDoomed(std::vector<Agent*>& doomed, const std::vector<Agent*>& agents,
                std::mt19937& random) {
    doomed.resize(DeathsPerRound);
    for (Agent*& d : doomed)
        d = agents[std::uniform_int_distribution<size_t>(0, agents.size() - 1)(random)];
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    std::shuffle(doomed.begin(), doomed.end(), random);
}

// remove: of members chosen at random, put back afterwards (untimed): the
// cost of a death whatever the size of the list.
void RemoveMember(benchmark::State& state) {
    const bool memberLinked = state.range(1);
    const auto n = static_cast<size_t>(state.range(0));
    List_any* list = newPopulation(memberLinked);
    std::vector<Critter*> agents;
    for (size_t i = 0; i < n; ++i) {
        agents.push_back(cohort::create<Critter>(benchZone()));
        list->addLast(agents.back());
    }
    std::mt19937 random(3);
    std::vector<Critter*> doomed(DeathsPerRound);
    list->remove(agents[0]); // the first removal makes the member table
    list->addLast(agents[0]);
    int64_t deaths = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drawDoomed(doomed, agents, random);
        state.ResumeTiming();
        for (Critter* d : doomed)
            benchmark::DoNotOptimize(list->remove(d));
        state.PauseTiming();
        for (Critter* d : doomed)
            list->addLast(d);
        deaths += static_cast<int64_t>(doomed.size());
        state.ResumeTiming();
    }
    state.counters["ns/death"] = benchmark::Counter(
        static_cast<double>(deaths) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    dropPopulation(list);
}

// The same deaths from a std::vector of pointers by swap-remove (each agent
// knows its slot): what a death costs a hand-written loop at each size, the
// memory it touches being as scattered.
void PlainRemoveMember(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<PlainCritter*> agents, all;
    for (size_t i = 0; i < n; ++i) {
        all.push_back(new PlainCritter);
        all.back()->slot = i;
    }
    agents = all;
    std::mt19937 random(3);
    std::vector<PlainCritter*> doomed(DeathsPerRound);
    int64_t deaths = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drawDoomed(doomed, all, random);
        state.ResumeTiming();
        for (PlainCritter* d : doomed) {
            PlainCritter* last = agents.back();
            agents[d->slot] = last;
            last->slot = d->slot;
            agents.pop_back();
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (PlainCritter* d : doomed) {
            d->slot = agents.size();
            agents.push_back(d);
        }
        deaths += static_cast<int64_t>(doomed.size());
        state.ResumeTiming();
    }
    state.counters["ns/death"] = benchmark::Counter(
        static_cast<double>(deaths) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (PlainCritter* a : all)
        delete a;
}

void removePairs() {
    for (int64_t n = 1000; n <= 1000000; n *= 10)
        benchmark::RegisterBenchmark("PlainRemoveMember", PlainRemoveMember)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
    for (int64_t memberLinked : {0, 1})
        for (int64_t n = 1000; n <= 1000000; n *= 10)
            benchmark::RegisterBenchmark("RemoveMember", RemoveMember)
                ->Args({n, memberLinked})
                ->Unit(benchmark::kMicrosecond);
}
[[maybe_unused]] const bool removePairsRegistered = (removePairs(), true);

// ---- Births at scale ---------------------------------------------------------------------

size_t heapInUse() { return mallinfo2().uordblks; }

// The bytes per agent, untimed: mallinfo2 sorts the allocator's free lists.
size_t heapBytesOf(size_t n, bool inList, bool memberLinked) {
    Zone_c* zone = benchZone();
    List_any* list = newPopulation(memberLinked);
    std::vector<Critter*> made;
    made.reserve(n);
    size_t before = heapInUse();
    for (size_t i = 0; i < n; ++i) {
        made.push_back(cohort::create<Critter>(zone));
        if (inList) list->addLast(made.back());
    }
    size_t bytes = heapInUse() - before;
    list->drop();
    for (Critter* c : made)
        c->drop();
    return bytes;
}

void ToolkitCreateAndDrop(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const bool memberLinked = state.range(1);
    Zone_c* zone = benchZone();
    for (auto _ : state) {
        List_any* list = newPopulation(memberLinked);
        for (size_t i = 0; i < n; ++i)
            list->addLast(cohort::create<Critter>(zone));
        dropPopulation(list);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    const auto dn = static_cast<double>(n);
    state.counters["bytes/agent"] = static_cast<double>(heapBytesOf(n, false, false)) / dn;
    state.counters["with/list"] = static_cast<double>(heapBytesOf(n, true, memberLinked)) / dn;
    state.counters["agent size"] = static_cast<double>(Critter::classRecord()->instanceSize);
}

void PlainCreateAndDrop(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        std::vector<PlainCritter*> agents;
        for (size_t i = 0; i < n; ++i)
            agents.push_back(new PlainCritter);
        for (PlainCritter* a : agents)
            delete a;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::vector<PlainCritter*> agents;
    size_t before = heapInUse();
    for (size_t i = 0; i < n; ++i)
        agents.push_back(new PlainCritter);
    state.counters["with/list"] = static_cast<double>(heapInUse() - before) / static_cast<double>(n);
    for (PlainCritter* a : agents)
        delete a;
    state.counters["agent size"] = sizeof(PlainCritter);
}

void createPairs() {
    for (int64_t n = 100000; n <= 10000000; n *= 10) {
        benchmark::RegisterBenchmark("PlainCreateAndDrop", PlainCreateAndDrop)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
        for (int64_t memberLinked : {0, 1})
            benchmark::RegisterBenchmark("ToolkitCreateAndDrop", ToolkitCreateAndDrop)
                ->Args({n, memberLinked})
                ->Unit(benchmark::kMillisecond);
    }
}
[[maybe_unused]] const bool createPairsRegistered = (createPairs(), true);

} // namespace

BENCHMARK_MAIN();
