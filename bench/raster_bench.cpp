// Drawing into the off-screen image against plain loops over a buffer of the
// same size: per-cell points (a 1000 x 1000 lattice at zoom 1, as a value
// display draws it), whole fills and pen drawing. Nothing may allocate.
//
// Value2dDisplayRedraw is a value display redrawing a 1000 x 1000 lattice
// into a raster at zoom 1, against PlainLoopStoreWords storing the same
// device colours from the same cell words into a buffer of the same size.
//
// DrawSelf copies a 1000 x 1000 picture to its window (zoom 1, and a
// 250 x 250 raster at zoom 4): run it on an X server, e.g.
// tests/support/with-xvfb.sh build/release/bench/raster_bench; without
// DISPLAY it is skipped.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "defobj/defobj.h"
#include "simtools/toolkitInit.h"
#include "space/Discrete2d.h"
#include "space/Value2dDisplay.h"
#include "tclbridge/TclInterp.h"
#include "drawing/Colormap.h"
#include "tkwidgets/Raster.h"
#include "drawing/RasterImage.h"
#include "tkwidgets/ZoomRaster.h"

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

// ---- A value display at zoom 1 -------------------------------------------------------

// Grey levels 0 to 199; each raster takes the next free index as its black
// erase colour.
Colormap* greys() {
    static Colormap* made = [] {
        auto* m = create<Colormap>(globalZone);
        for (int i = 0; i < 200; ++i)
            m->setColor_ToGrey(i, i / 200.0);
        return m;
    }();
    return made;
}

uint32_t cellValue(size_t k) {
    return static_cast<uint32_t>((k * 7919) % 200);
}

Discrete2d* valueLattice() {
    static Discrete2d* made = [] {
        image(); // the foundation
        auto* l = createBegin<Discrete2d>(globalZone);
        l->setSizeX_Y(side, side);
        l = createEnd(l);
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                l->putValue_atX_Y(cellValue(size_t{y} * side + x), x, y);
        return l;
    }();
    return made;
}

// Baseline: the cell words read and their device colours stored.
void PlainLoopStoreWords(benchmark::State& state) {
    Discrete2d* l = valueLattice();
    const uint32_t* table = greys()->getMap();
    std::vector<uint32_t> buffer(size_t{side} * side);
    id* cells = l->getLattice();
    for (auto _ : state) {
        for (size_t k = 0; k < buffer.size(); ++k)
            buffer[k] = table[reinterpret_cast<uintptr_t>(cells[k]) & 0xFF];
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void Value2dDisplayRedraw(benchmark::State& state) {
    Discrete2d* l = valueLattice();
    auto* r = createBegin<Raster>(globalZone); // no display: the picture only
    r->setWidth_Height(side, side);
    r = createEnd(r);
    r->setColormap(greys());
    auto* d = createBegin<Value2dDisplay>(globalZone);
    d->setDisplayWidget_colormap(r, greys());
    d->setDiscrete2dToDisplay(l);
    d = createEnd(d);
    long before = allocationCount();
    for (auto _ : state) {
        d->display();
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before, "allocs");
    state.SetItemsProcessed(state.iterations() * side * side);
    if (r->getRasterImage()->pixelAtX_Y(7, 3) != greys()->getMap()[cellValue(3 * side + 7)])
        state.SkipWithError("the display drew the wrong colour");
    d->drop();
    r->drop();
}

// ---- Frames per second of drawSelf ----------------------------------------------------

bool guiUp() {
    static bool up = [] {
        if (!std::getenv("DISPLAY")) return false;
        setenv("COHORT_INHIBIT_ARCHIVER_LOAD", "1", 1);
        const char* argv[] = {"raster_bench", nullptr};
        toolkitInit(1, argv);
        return true;
    }();
    return up;
}

void DrawSelf(benchmark::State& state) {
    if (!guiUp()) {
        state.SkipWithError("no X display (run under tests/support/with-xvfb.sh)");
        return;
    }
    auto zoom = static_cast<unsigned>(state.range(0));
    auto* r = createBegin<ZoomRaster>(globalZone);
    r = createEnd(r);
    r->setColormap(greys());
    r->setZoomFactor(zoom);
    r->setWidth_Height(side / zoom, side / zoom);
    r->pack();
    globalTkInterp->evalText("update");
    for (unsigned k = 0; k < side / zoom; ++k)
        r->drawPointX_Y_Color(static_cast<int>(k), static_cast<int>(k), static_cast<int>(k % 200));
    for (auto _ : state)
        r->drawSelf(); // waits until the server has the picture
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["shm"] = r->drewThroughSharedMemory() ? 1 : 0;
    r->drop();
}

} // namespace

BENCHMARK(PlainLoopStoreWords);
BENCHMARK(Value2dDisplayRedraw);
BENCHMARK(DrawSelf)->Arg(1)->Arg(4)->UseRealTime();
BENCHMARK(PlainLoopStore);
BENCHMARK(DrawPointDirect);
BENCHMARK(DrawPointResolvedOnce);
BENCHMARK(PlainFill);
BENCHMARK(FillRectangleWhole);
BENCHMARK(FillRectangleBlocks);
BENCHMARK(PenDrawing);
BENCHMARK_MAIN();
