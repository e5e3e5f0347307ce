// Walking arrays and permutations through their indexes, against a plain
// vector, with the allocations each step makes (none are expected).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <vector>

#include "collections/Array.h"
#include "collections/ListShuffler.h"
#include "collections/Permutation.h"
#include "random/random.h"

using namespace cohort;
using cohort::bench::allocationCount;
using cohort::bench::reportAllocations;

namespace {


// Number of slots in the array and the vector, and the items counted per iteration in every walk
// here.
constexpr unsigned members = 10000;

Array_c* filledArray() {
    // Built once, on the first call, by the static's initializer: the object system and the random
    // generator are started before the array is created in globalZone. Each slot holds the array
    // itself, a non-null word, because the walks stop at the first null that next returns.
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
    // Baseline: the same number of copies of the array's pointer, read in order without any index
    // object.
    std::vector<id> v(members, filledArray());
    for (auto _ : state)
        for (id m : v)
            benchmark::DoNotOptimize(m);
    state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(VectorWalk);

// Walks the array through `index` every iteration, counting allocations.
template <class Index>
void walkEachIteration(benchmark::State& state, Index* index) {
    // Taken before the loop and passed to reportAllocations, with members as the steps per
    // iteration.
    long before = allocationCount();
    for (auto _ : state) {
        // Rewinds the index at each iteration, so that every pass walks all members again.
        index->setLoc(Start);
        for (id m; (m = index->next());)
            benchmark::DoNotOptimize(m);
    }
    reportAllocations(state, before, "allocs/step", static_cast<double>(members));
    state.SetItemsProcessed(state.iterations() * members);
    // The index is dropped here, after timing, so this function owns the index its caller created.
    index->drop();
}

void ArrayIndexWalk(benchmark::State& state) {
    walkEachIteration(state, static_cast<Index_any*>(filledArray()->begin(scratchZone)));
}
BENCHMARK(ArrayIndexWalk);

void ArrayIndexWalkByMessage(benchmark::State& state) {
    Array_c* array = filledArray();
    id index = array->begin(scratchZone);
    // Selectors are looked up once, outside the timed loop, so only the perform dispatch is
    // measured.
    Sel next = MSG("next"), setLoc = MSG("setLoc:");
    long before = allocationCount();
    for (auto _ : state) {
        index->perform_with(setLoc, Start);
        for (id m; (m = index->perform(next));)
            benchmark::DoNotOptimize(m);
    }
    reportAllocations(state, before, "allocs/step", static_cast<double>(members));
    state.SetItemsProcessed(state.iterations() * members);
    index->perform(MSG("drop"));
}
BENCHMARK(ArrayIndexWalkByMessage);

void PermutedIndexWalk(benchmark::State& state) {
    walkEachIteration(state,
                      static_cast<PermutedIndex_c*>(filledArray()->beginPermuted(globalZone)));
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

BENCHMARK_MAIN();
