// Random numbers on the hot path: MT19937gen words against std::mt19937,
// and integer draws from the default distribution against
// std::uniform_int_distribution. Every benchmark also reports how many
// allocations a draw makes (counted by wrapping malloc).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <random>

#include "AllocationCounter.h"
#include "random/random.h"



namespace {

using namespace cohort;

// Every benchmark in this file reports its allocations under the same "allocs/draw" label, so
// their counters line up in one column.
void reportAllocations(benchmark::State& state, long before) {
    bench::reportAllocations(state, before, "allocs/draw");
}

// ---- Words -----------------------------------------------------------------------------

void BM_MT19937gen_getUnsignedSample(benchmark::State& state) {
    // Seeded with 5489, the same seed as the std::mt19937 below, so both sides start from one
    // seed. The generator is made before the count starts and dropped after it is reported, so
    // neither step shows up in allocs/draw.
    auto* g = static_cast<MT19937gen*>(
        MT19937gen::create_setStateFromSeed(MT19937gen::classRecord(), globalZone, 5489));
    long before = bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(g->getUnsignedSample());
    reportAllocations(state, before);
    g->drop();
}
BENCHMARK(BM_MT19937gen_getUnsignedSample);

void BM_std_mt19937(benchmark::State& state) {
    std::mt19937 g(5489);
    long before = bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(g());
    reportAllocations(state, before);
}
BENCHMARK(BM_std_mt19937);

// ---- Integers in a range -----------------------------------------------------------------

void BM_default_getIntegerWithMin_withMax(benchmark::State& state) {
    // The shared default distribution is filled in by randomInit in main, which must run before
    // any benchmark reads it.
    UniformIntegerDist* d = defaultUniformIntegerDist;
    long before = bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(d->getIntegerWithMin_withMax(0, 99));
    reportAllocations(state, before);
}
BENCHMARK(BM_default_getIntegerWithMin_withMax);

void BM_std_uniform_int_distribution(benchmark::State& state) {
    std::mt19937 g(5489);
    long before = bench::allocationCount();
    for (auto _ : state) {
        // Rebuilt every iteration, matching the default distribution, which gets its bounds on
        // each call.
        std::uniform_int_distribution<int> d(0, 99);
        benchmark::DoNotOptimize(d(g));
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_std_uniform_int_distribution);

// A range that changes on every call (no kept range to reuse).
void BM_default_getIntegerWithMin_withMax_changingRange(benchmark::State& state) {
    UniformIntegerDist* d = defaultUniformIntegerDist;
    int top = 99;
    long before = bench::allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(d->getIntegerWithMin_withMax(0, top));
        // The bound alternates: 0..99, then 0..98, then 0..99 again, so no call finds the same
        // range as the call just before it.
        top = top == 99 ? 98 : 99;
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_default_getIntegerWithMin_withMax_changingRange);

void BM_std_uniform_int_distribution_changingRange(benchmark::State& state) {
    std::mt19937 g(5489);
    int top = 99;
    long before = bench::allocationCount();
    for (auto _ : state) {
        std::uniform_int_distribution<int> d(0, top);
        benchmark::DoNotOptimize(d(g));
        top = top == 99 ? 98 : 99;
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_std_uniform_int_distribution_changingRange);

// The stored range and a double.
void BM_default_getIntegerSample(benchmark::State& state) {
    // A distribution of its own on the default generator, so that setting a stored range here
    // leaves the shared default distribution untouched for the other benchmarks.
    auto* d = static_cast<UniformIntegerDist*>(UniformDist_s::create_setGenerator(
        UniformIntegerDist::classRecord(), globalZone, defaultRandomGenerator));
    // The range is set once, before the loop, so each getIntegerSample draws from 0..99 without
    // being given bounds.
    d->setIntegerMin_setMax(0, 99);
    long before = bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(d->getIntegerSample());
    reportAllocations(state, before);
    d->drop();
}
BENCHMARK(BM_default_getIntegerSample);

void BM_default_getDoubleWithMin_withMax(benchmark::State& state) {
    UniformDoubleDist* d = defaultUniformDoubleDist;
    long before = bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(d->getDoubleWithMin_withMax(0.0, 1.0));
    reportAllocations(state, before);
}
BENCHMARK(BM_default_getDoubleWithMin_withMax);

// Control: one allocation per iteration, to show the counter counts.
void BM_control_oneAllocation(benchmark::State& state) {
    // Each iteration makes one malloc, so allocs/draw should read about 1; a reading near 0 means
    // allocations are not being counted.
    long before = bench::allocationCount();
    for (auto _ : state) {
        void* block = std::malloc(16);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_control_oneAllocation);

} // namespace

int main(int argc, char** argv) {
    // The object system is bootstrapped before randomInit, and both run before the benchmarks,
    // which use the default generator and distributions that randomInit sets up.
    cohort::_obj_bootstrap();
    cohort::randomInit(nullptr);
    benchmark::Initialize(&argc, argv);
    // Any argument the benchmark library did not recognise ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
