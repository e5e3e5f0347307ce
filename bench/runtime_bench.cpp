// Message sends, typed invocation and zone creation against plain C++.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "AllocationCounter.h"
#include "defobj/defobj.h"

using namespace cohort;
using cohort::bench::allocationCount;
using cohort::bench::reportAllocations;

// Outside an anonymous namespace, so that the compiler cannot know every
// override of step(): the baseline stays a real virtual call.
namespace runtime_bench {

class Counter : public CreateDrop {
    COHORT_CLASS(Counter, CreateDrop)

    long value = 0;
    virtual long step(long by) { return value += by; }
    virtual double weigh(int a, double b, id o) {
        value += a;
        return b + (o ? 1 : 0);
    }
};
COHORT_DEFINE_CLASS(Counter) {
    c.method<&Counter::step>("step:");
    c.method<&Counter::weigh>("weigh:b:o:");
}

} // namespace runtime_bench

namespace {

using runtime_bench::Counter;

// The same object as plain C++, for new/delete.
struct PlainCounter {
    virtual ~PlainCounter() = default;
    void* isa = nullptr;
    uintptr_t zbits = 0;
    long value = 0;
};

Counter* counter() {
    static Counter* c = [] {
        _obj_bootstrap();
        return create<Counter>(globalZone);
    }();
    return c;
}

void DirectVirtualCall(benchmark::State& state) {
    Counter* c = counter();
    for (auto _ : state) {
        benchmark::DoNotOptimize(c); // an unknown receiver, as at any call site
        benchmark::DoNotOptimize(c->step(1));
    }
}
BENCHMARK(DirectVirtualCall);

void PerformWithWarmCache(benchmark::State& state) {
    Counter* c = counter();
    Sel step = MSG("step:");
    long before = allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(c->perform_with(step, reinterpret_cast<id>(1)));
    }
    reportAllocations(state, before, "allocs/send");
}
BENCHMARK(PerformWithWarmCache);

void TypedInvocation(benchmark::State& state) {
    Counter* c = counter();
    Sel weigh = MSG("weigh:b:o:");
    TypedValue args[3];
    args[0].type = 'i', args[0].v.i = 1;
    args[1].type = 'd', args[1].v.d = 0.5;
    args[2].type = '@', args[2].v.o = c;
    long before = allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(c->performv(weigh, ArgFrame{args, 3}).v.d);
    reportAllocations(state, before, "allocs/call");
}
BENCHMARK(TypedInvocation);

void NewDelete(benchmark::State& state) {
    for (auto _ : state) {
        auto* p = new PlainCounter;
        benchmark::DoNotOptimize(p);
        delete p;
    }
}
BENCHMARK(NewDelete);

void ZoneCreateDrop(benchmark::State& state) {
    counter();
    Zone_c* zone = create<Zone_c>(globalZone);
    for (auto _ : state) {
        Counter* c = create<Counter>(zone);
        benchmark::DoNotOptimize(c);
        c->drop();
    }
    zone->drop();
}
BENCHMARK(ZoneCreateDrop);

} // namespace

BENCHMARK_MAIN();
