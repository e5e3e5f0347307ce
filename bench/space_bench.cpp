// Double-buffered lattices: updateLattice on 1000 x 1000 cells against a
// memcpy of the same bytes, and a synchronous step through
// getValueAtX:Y:/putValue:atX:Y: against the same step on plain arrays.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "space/DblBuffer2d.h"

using namespace cohort;

namespace {

constexpr unsigned side = 1000;
constexpr size_t cells = size_t{side} * side;

DblBuffer2d* lattice() {
    static DblBuffer2d* made = [] {
        _obj_bootstrap();
        auto* l = createBegin<DblBuffer2d>(globalZone);
        l->setSizeX_Y(side, side);
        return createEnd(l);
    }();
    return made;
}

void MemcpyBaseline(benchmark::State& state) {
    std::vector<id> from(cells), to(cells);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), cells * sizeof(id));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cells * sizeof(id)));
}
BENCHMARK(MemcpyBaseline);

void UpdateLattice(benchmark::State& state) {
    DblBuffer2d* l = lattice();
    for (auto _ : state) {
        benchmark::DoNotOptimize(l->updateLattice());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cells * sizeof(id)));
}
BENCHMARK(UpdateLattice);

// Every cell of the new state from the old one, on two plain arrays.
void PlainArrayStep(benchmark::State& state) {
    std::vector<long> from(cells), to(cells);
    for (auto _ : state) {
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                to[size_t{y} * side + x] = from[size_t{y} * side + x] + 1;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells));
}
BENCHMARK(PlainArrayStep);

// The same step through the lattice's messages, as a model writes it.
void LatticeStep(benchmark::State& state) {
    DblBuffer2d* l = lattice();
    for (auto _ : state) {
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                l->putValue_atX_Y(l->getValueAtX_Y(x, y) + 1, x, y);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells));
}
BENCHMARK(LatticeStep);

} // namespace

BENCHMARK_MAIN();
