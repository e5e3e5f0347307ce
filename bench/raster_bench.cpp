// Drawing into the off-screen image against plain loops over a buffer of the
// same size: per-cell points (a 1000 x 1000 lattice at zoom 1, as a value
// display draws it), whole fills and pen drawing. Nothing may allocate.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "defobj/defobj.h"
#include "tkwidgets/RasterImage.h"

using namespace cohort;
using cohort::bench::allocationCount;
using cohort::bench::reportAllocations;

namespace {

constexpr unsigned side = 1000;

RasterImage* image() {
    static RasterImage* r = [] {
        _obj_bootstrap();
        auto* i = static_cast<RasterImage*>(RasterImage::create_setWidth_Height(
            creationClass(RasterImage::classRecord()), globalZone, side, side));
        uint32_t table[256];
        for (unsigned k = 0; k < 256; ++k)
            table[k] = k * 0x010101u;
        i->setColorTable(table, 256);
        return i;
    }();
    return r;
}

// The lattice's values, as a display would read them.
const std::vector<int>& cells() {
    static std::vector<int> v = [] {
        std::vector<int> c(size_t{side} * side);
        for (size_t k = 0; k < c.size(); ++k)
            c[k] = static_cast<int>((k * 7919) % 300);
        return c;
    }();
    return v;
}

// Baseline: the same device colours stored into a plain buffer.
void PlainLoopStore(benchmark::State& state) {
    uint32_t table[256];
    for (unsigned k = 0; k < 256; ++k)
        table[k] = k * 0x010101u;
    std::vector<uint32_t> buffer(size_t{side} * side);
    const auto& v = cells();
    for (auto _ : state) {
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                buffer[size_t{y} * side + x] = table[v[size_t{y} * side + x] & 0xFF];
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// drawPointX:Y:Color: called directly for every cell.
void DrawPointDirect(benchmark::State& state) {
    RasterImage* r = image();
    const auto& v = cells();
    long before = allocationCount();
    for (auto _ : state) {
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                r->drawPointX_Y_Color(static_cast<int>(x), static_cast<int>(y),
                                      v[size_t{y} * side + x]);
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before, "allocs");
    state.SetItemsProcessed(state.iterations() * side * side);
}

// The same through a method pointer resolved once, as a display caches the
// widget's point-drawing operation (the compiler cannot inline it).
void DrawPointResolvedOnce(benchmark::State& state) {
    RasterImage* r = image();
    const auto& v = cells();
    void (RasterImage::*draw)(int, int, int) = &RasterImage::drawPointX_Y_Color;
    benchmark::DoNotOptimize(draw);
    long before = allocationCount();
    for (auto _ : state) {
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                (r->*draw)(static_cast<int>(x), static_cast<int>(y), v[size_t{y} * side + x]);
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before, "allocs");
    state.SetItemsProcessed(state.iterations() * side * side);
}

// Baseline: filling the buffer with one value.
void PlainFill(benchmark::State& state) {
    std::vector<uint32_t> buffer(size_t{side} * side);
    for (auto _ : state) {
        std::fill(buffer.begin(), buffer.end(), 0x123456u);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

void FillRectangleWhole(benchmark::State& state) {
    RasterImage* r = image();
    long before = allocationCount();
    for (auto _ : state) {
        r->fillRectangleX0_Y0_X1_Y1_Color(0, 0, side, side, 7);
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before, "allocs");
}

// 4 x 4 blocks, as a zoom-4 raster fills each logical pixel.
void FillRectangleBlocks(benchmark::State& state) {
    RasterImage* r = image();
    long before = allocationCount();
    for (auto _ : state) {
        for (int y = 0; y < static_cast<int>(side); y += 4)
            for (int x = 0; x < static_cast<int>(side); x += 4)
                r->fillRectangleX0_Y0_X1_Y1_Color(x, y, x + 4, y + 4, (x + y) & 0xFF);
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before, "allocs");
}

void PenDrawing(benchmark::State& state) {
    RasterImage* r = image();
    long before = allocationCount();
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k) {
            r->lineX0_Y0_X1_Y1_Width_Color(k, 0, 999 - k, 999, 1, k);
            r->ellipseX0_Y0_X1_Y1_Width_Color(k, k, 999 - k, 999 - k, 2, k);
            r->rectangleX0_Y0_X1_Y1_Width_Color(k, k, 999 - k, 999 - k, 3, k);
        }
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before, "allocs");
}

} // namespace

BENCHMARK(PlainLoopStore);
BENCHMARK(DrawPointDirect);
BENCHMARK(DrawPointResolvedOnce);
BENCHMARK(PlainFill);
BENCHMARK(FillRectangleWhole);
BENCHMARK(FillRectangleBlocks);
BENCHMARK(PenDrawing);
BENCHMARK_MAIN();
