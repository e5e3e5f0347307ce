// Maps against std::map, linked lists against std::list, and the
// allocations of member-linked lists and index walks.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <random>
#include <vector>

#include "collections/collections.h"

using namespace cohort;
using cohort::bench::allocationCount;
using cohort::bench::reportAllocations;

namespace {


// Starts the object system once and makes one zone, shared by every benchmark here that asks for
// it.
Zone_c* benchZone() {
    static Zone_c* zone = [] {
        _obj_bootstrap();
        return static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    }();
    return zone;
}

// n distinct keys in random order; the same keys for every contender.
const std::vector<uint32_t>& randomKeys(size_t n) {
    // Cached per n for the whole process, so each benchmark at a given n uses identical keys in
    // identical order.
    static std::map<size_t, std::vector<uint32_t>> made;
    auto& keys = made[n];
    if (keys.empty()) {
        // Seeded with n, so the shuffled order depends only on n.
        std::mt19937 random(static_cast<uint32_t>(n));
        keys.reserve(n);
        // Multiplying by an odd constant wraps modulo 2^32 but keeps the n keys distinct, because
        // multiplying by an odd number is one-to-one modulo 2^32.
        for (size_t i = 0; i < n; ++i) keys.push_back(static_cast<uint32_t>(i) * 2654435761u);
        std::shuffle(keys.begin(), keys.end(), random);
    }
    return keys;
}

// Insert every key, then look each one up; per-operation time is the total
// over 2n operations.
void MapInsertLookup(benchmark::State& state) {
    const auto& keys = randomKeys(static_cast<size_t>(state.range(0)));
    Zone_c* zone = benchZone();
    for (auto _ : state) {
        // The compare function must be set between createBegin: and createEnd; createEnd returns
        // the object to use from then on, which is why map is reassigned.
        auto* map = static_cast<Map_c*>(Map->perform_with(MSG("createBegin:"), zone));
        map->setCompareFunction(&compareUnsignedIntegers);
        map = static_cast<Map_c*>(map->createEnd());
        // Each value is its key plus one.
        for (uint32_t k : keys) map->at_insert(asWord(k), asWord(k + 1));
        for (uint32_t k : keys) benchmark::DoNotOptimize(map->at(asWord(k)));
        map->drop();
    }
    // Each iteration does n inserts and n lookups.
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
    // kIsRate divides the total by the elapsed seconds and kInvert takes the reciprocal, giving
    // seconds per operation per log2 n. For n = 1000, one iteration counts 2000 × 9.97 ≈ 19932
    // units; at 1 ms per iteration, the counter reads about 50 ns.
    state.counters["ns/op/log2n"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 2 * static_cast<double>(state.range(0)) *
            std::log2(static_cast<double>(state.range(0))),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MapInsertLookup)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// The same work under a compare function that counts its calls: the
// comparisons per operation grow as log2 n, whatever the caches do to time.
long comparisons = 0;
int countingCompare(id a, id b) {
    ++comparisons;
    return compareUnsignedIntegers(a, b);
}

void MapComparisonsPerOp(benchmark::State& state) {
    const auto& keys = randomKeys(static_cast<size_t>(state.range(0)));
    Zone_c* zone = benchZone();
    // Reset at each call: the library may call this function more than once while settling the
    // iteration count, and each call reports on its own iterations.
    comparisons = 0;
    for (auto _ : state) {
        auto* map = static_cast<Map_c*>(Map->perform_with(MSG("createBegin:"), zone));
        map->setCompareFunction(&countingCompare);
        map = static_cast<Map_c*>(map->createEnd());
        for (uint32_t k : keys) map->at_insert(asWord(k), asWord(k + 1));
        for (uint32_t k : keys) benchmark::DoNotOptimize(map->at(asWord(k)));
        map->drop();
    }
    // Operations over all iterations, 2n each. For n = 1000, 20000 comparisons per iteration give
    // 10 per operation and about 1.0 per log2 n.
    double ops = static_cast<double>(state.iterations()) * 2 * static_cast<double>(state.range(0));
    state.counters["compares/op"] = static_cast<double>(comparisons) / ops;
    state.counters["compares/op/log2n"] =
        static_cast<double>(comparisons) / ops / std::log2(static_cast<double>(state.range(0)));
}
BENCHMARK(MapComparisonsPerOp)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// The same keys and the same insert-then-find work on std::map, without the per-log2 n counter.
void StdMapInsertLookup(benchmark::State& state) {
    const auto& keys = randomKeys(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::map<uint32_t, void*> map;
        for (uint32_t k : keys) map.emplace(k, asWord(k + 1));
        for (uint32_t k : keys) benchmark::DoNotOptimize(map.find(k)->second);
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(StdMapInsertLookup)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// Keys in ascending order, as schedules mostly insert their times: the paths
// stay in the caches, so the time per operation shows the tree's log n.
void MapAscendingInsertLookup(benchmark::State& state) {
    // Keys run from 0 to n-1 in order instead of the shuffled set.
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    Zone_c* zone = benchZone();
    for (auto _ : state) {
        auto* map = static_cast<Map_c*>(Map->perform_with(MSG("createBegin:"), zone));
        map->setCompareFunction(&compareUnsignedIntegers);
        map = static_cast<Map_c*>(map->createEnd());
        for (uint32_t k = 0; k < n; ++k) map->at_insert(asWord(k), asWord(k + 1));
        for (uint32_t k = 0; k < n; ++k) benchmark::DoNotOptimize(map->at(asWord(k)));
        map->drop();
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
    state.counters["ns/op/log2n"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 2 * static_cast<double>(state.range(0)) *
            std::log2(static_cast<double>(state.range(0))),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MapAscendingInsertLookup)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

void StdMapAscendingInsertLookup(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        std::map<uint32_t, void*> map;
        for (uint32_t k = 0; k < n; ++k) map.emplace(k, asWord(k + 1));
        for (uint32_t k = 0; k < n; ++k) benchmark::DoNotOptimize(map.find(k)->second);
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(StdMapAscendingInsertLookup)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// A map walked with one index: no allocation per step.
void MapIndexWalk(benchmark::State& state) {
    // The map and the index are built before timing; only rewinding and stepping are measured.
    const auto& keys = randomKeys(10000);
    auto* map = static_cast<Map_c*>(Map->perform_with(MSG("createBegin:"), benchZone()));
    map->setCompareFunction(&compareUnsignedIntegers);
    map = static_cast<Map_c*>(map->createEnd());
    for (uint32_t k : keys) map->at_insert(asWord(k), asWord(k + 1));
    auto* index = static_cast<MapIndex_c*>(map->begin(scratchZone));
    long before = allocationCount();
    for (auto _ : state) {
        // Rewound at each iteration, so each pass walks all 10000 entries.
        index->setLoc(Start);
        for (id m; (m = index->next());) benchmark::DoNotOptimize(m);
    }
    reportAllocations(state, before, "allocs/step", static_cast<double>(10000));
    state.SetItemsProcessed(state.iterations() * 10000);
    index->drop();
    map->drop();
}
BENCHMARK(MapIndexWalk);

// Members added and then removed per iteration in the list benchmarks, so the list is empty again
// at the end of each iteration.
constexpr int ListBatch = 1000;

// addLast: then removeFirst, a thousand at a time.
void ListLinkedAddRemove(benchmark::State& state) {
    auto* list = static_cast<List_any*>(createWith(List, benchZone()));
    id member = list; // any word: a List_linked never looks at its members
    for (auto _ : state) {
        for (int i = 0; i < ListBatch; ++i) list->addLast(member);
        // removeFirst takes them back in the order addLast put them in.
        for (int i = 0; i < ListBatch; ++i) benchmark::DoNotOptimize(list->removeFirst());
    }
    state.SetItemsProcessed(state.iterations() * 2 * ListBatch);
    list->drop();
}
BENCHMARK(ListLinkedAddRemove);

void StdListAddRemove(benchmark::State& state) {
    // Baseline with the same batch of push_back and pop_front calls on std::list.
    std::list<void*> list;
    void* member = &list;
    for (auto _ : state) {
        for (int i = 0; i < ListBatch; ++i) list.push_back(member);
        for (int i = 0; i < ListBatch; ++i) {
            benchmark::DoNotOptimize(list.front());
            list.pop_front();
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * ListBatch);
}
BENCHMARK(StdListAddRemove);

// Members carrying their own links: adding and removing allocate nothing.
struct Linked {
    // Sits at offset 0 of Linked, matching setIndexFromMemberLoc(0) below, so a Linked's address
    // can be added to the list directly.
    MemberLinks links;
};

void MemberLinkedAddRemove(benchmark::State& state) {
    auto* list = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), benchZone()));
    // The offset of the links must be set between createBegin: and createEnd.
    list->setIndexFromMemberLoc(0);
    list = static_cast<List_any*>(list->createEnd());
    // Created before counting and kept past the loop; each iteration links the same ListBatch
    // members again after the previous iteration unlinked them all.
    std::vector<Linked> members(ListBatch);
    long before = allocationCount();
    for (auto _ : state) {
        for (Linked& m : members) list->addLast(reinterpret_cast<id>(&m));
        for (int i = 0; i < ListBatch; ++i) benchmark::DoNotOptimize(list->removeFirst());
    }
    // Spread over 2 × ListBatch operations: one add and one remove per member.
    reportAllocations(state, before, "allocs/op", static_cast<double>(2 * ListBatch));
    state.SetItemsProcessed(state.iterations() * 2 * ListBatch);
    list->drop();
}
BENCHMARK(MemberLinkedAddRemove);

// Walking allocates nothing per step.
void ListIndexWalk(benchmark::State& state) {
    auto* list = static_cast<List_any*>(createWith(List, benchZone()));
    // The list is its own member, 10000 times: a non-null word, so the walk stops only at the end.
    for (int i = 0; i < 10000; ++i) list->addLast(list);
    auto* index = static_cast<Index_any*>(list->begin(scratchZone));
    long before = allocationCount();
    for (auto _ : state) {
        index->setLoc(Start);
        for (id m; (m = index->next());) benchmark::DoNotOptimize(m);
    }
    reportAllocations(state, before, "allocs/step", static_cast<double>(10000));
    state.SetItemsProcessed(state.iterations() * 10000);
    index->drop();
    // The index is dropped before the list it walks.
    list->drop();
}
BENCHMARK(ListIndexWalk);

} // namespace

BENCHMARK_MAIN();
