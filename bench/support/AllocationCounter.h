// Counts the process's allocations, so that benchmarks can show that a hot
// path makes none. Every benchmark program links the counter.
#pragma once

#include <benchmark/benchmark.h>

namespace cohort::bench {

// Allocations (malloc, calloc, realloc, and so operator new) made so far.
long allocationCount();

// Reports the allocations since `before` per step, as counter `name`; an
// iteration of the benchmark may take several steps.
inline void reportAllocations(benchmark::State& state, long before, const char* name,
                              double stepsPerIteration = 1) {
    state.counters[name] = static_cast<double>(allocationCount() - before) /
                           (static_cast<double>(state.iterations()) * stepsPerIteration);
}

} // namespace cohort::bench
