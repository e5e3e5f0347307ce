// Walking arrays and permutations through their indexes, against a plain
// vector, with the allocations each step makes (none are expected).
#include <benchmark/benchmark.h>

#include <vector>

#include "collections/Array.h"
#include "collections/ListShuffler.h"
#include "collections/Permutation.h"
#include "random/random.h"

using namespace cohort;

namespace {

long allocations = 0; // single-threaded: a plain count

constexpr unsigned members = 10000;

Array_c* filledArray() {
    static Array_c* array = [] {
        _obj_bootstrap();
        randomInit(nullptr);
        auto* a = static_cast<Array_c*>(
            Array_c::create_setCount(creationClass(Array_c::classRecord()), globalZone, members));
        for (unsigned i = 0; i < members; ++i)
            a->atOffset_put(static_cast<int>(i), a);
        return a;
    }();
    return array;
}

void VectorWalk(benchmark::State& state) {
    std::vector<id> v(members, filledArray());
    for (auto _ : state)
        for (id m : v)
            benchmark::DoNotOptimize(m);
    state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(VectorWalk);

void ArrayIndexWalk(benchmark::State& state) {
    Array_c* array = filledArray();
    auto* index = static_cast<Index_any*>(array->begin(scratchZone));
    long before = allocations;
    for (auto _ : state) {
        index->setLoc(Start);
        for (id m; (m = index->next());)
            benchmark::DoNotOptimize(m);
    }
    state.counters["allocs/step"] = static_cast<double>(allocations - before) /
                                    (static_cast<double>(state.iterations()) * members);
    state.SetItemsProcessed(state.iterations() * members);
    index->drop();
}
BENCHMARK(ArrayIndexWalk);

void ArrayIndexWalkByMessage(benchmark::State& state) {
    Array_c* array = filledArray();
    id index = array->begin(scratchZone);
    Sel next = MSG("next"), setLoc = MSG("setLoc:");
    long before = allocations;
    for (auto _ : state) {
        index->perform_with(setLoc, Start);
        for (id m; (m = index->perform(next));)
            benchmark::DoNotOptimize(m);
    }
    state.counters["allocs/step"] = static_cast<double>(allocations - before) /
                                    (static_cast<double>(state.iterations()) * members);
    state.SetItemsProcessed(state.iterations() * members);
    index->perform(MSG("drop"));
}
BENCHMARK(ArrayIndexWalkByMessage);

void PermutedIndexWalk(benchmark::State& state) {
    Array_c* array = filledArray();
    auto* index = static_cast<PermutedIndex_c*>(array->beginPermuted(globalZone));
    long before = allocations;
    for (auto _ : state) {
        index->setLoc(Start);
        for (id m; (m = index->next());)
            benchmark::DoNotOptimize(m);
    }
    state.counters["allocs/step"] = static_cast<double>(allocations - before) /
                                    (static_cast<double>(state.iterations()) * members);
    state.SetItemsProcessed(state.iterations() * members);
    index->drop();
}
BENCHMARK(PermutedIndexWalk);

void Reshuffle(benchmark::State& state) {
    Array_c* array = filledArray();
    auto* index = static_cast<PermutedIndex_c*>(array->beginPermuted(globalZone));
    for (auto _ : state)
        index->reshuffle();
    state.SetItemsProcessed(state.iterations() * members);
    index->drop();
}
BENCHMARK(Reshuffle);

} // namespace

// Counts every allocation of the process: toolkit blocks and operator new
// both end in malloc or calloc.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* malloc(size_t n) {
    ++allocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    ++allocations;
    return __libc_calloc(n, size);
}

BENCHMARK_MAIN();
