// Message sends, typed invocation, zone creation and name decoding against
// plain C++.
#include <benchmark/benchmark.h>
#include <tcl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "collections/Index_any.h"
#include "collections/List.h"
#include "defobj/defobj.h"
#include "tclbridge/TclBridge.h"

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

// Agents of two kinds, each with its own step, as a model's list holds them.
class Agent : public CreateDrop {
    COHORT_CLASS(Agent, CreateDrop)
    long steps = 0;
    virtual void step() = 0;
};
COHORT_DEFINE_CLASS(Agent) {}

class Ant : public Agent {
    COHORT_CLASS(Ant, Agent)
    void step() override { steps += 1; }
};
COHORT_DEFINE_CLASS(Ant) { c.method<&Ant::step>("step"); }

class Mite : public Agent {
    COHORT_CLASS(Mite, Agent)
    void step() override { steps += 2; }
};
COHORT_DEFINE_CLASS(Mite) { c.method<&Mite::step>("step"); }

} // namespace runtime_bench

namespace {

using runtime_bench::Agent;
using runtime_bench::Ant;
using runtime_bench::Counter;
using runtime_bench::Mite;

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


// ---- Polymorphic sends: `step` to a population of one or two classes -----------

// Agents in a list: all ants, or ants and mites alternating; the benchmark's
// first argument is the number of classes, its second the number of agents.
struct Agents {
    Zone_c* zone;
    List_any* list;
    std::vector<Agent*> all;

    explicit Agents(const benchmark::State& state) {
        bool twoClasses = state.range(0) == 2;
        counter();
        zone = create<Zone_c>(globalZone);
        list = create<List_linked>(zone);
        for (int64_t i = 0; i < state.range(1); ++i) {
            Agent* a = twoClasses && i % 2 ? static_cast<Agent*>(create<Mite>(zone))
                                           : static_cast<Agent*>(create<Ant>(zone));
            list->addLast(a);
            all.push_back(a);
        }
    }
    ~Agents() { zone->drop(); }
};

// The time of one send, whatever the iteration holds.
void perSend(benchmark::State& state) {
    state.counters["per send"] = benchmark::Counter(
        static_cast<double>(state.range(1)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One class and two alternating, from 10^3 to 10^6 agents.
void populations(benchmark::internal::Benchmark* b) {
    b->ArgNames({"classes", "agents"})->ArgsProduct({{1, 2}, {1000, 10000, 100000, 1000000}});
}

// The baseline: the C++ walk, one virtual call per agent.
void DirectVirtualStep(benchmark::State& state) {
    Agents agents(state);
    for (auto _ : state)
        for (Agent* a : agents.all) {
            benchmark::DoNotOptimize(a);
            a->step();
        }
    perSend(state);
}
BENCHMARK(DirectVirtualStep)->Apply(populations);

// A hot call site (an action's target) that keeps its methods.
void SendSiteStep(benchmark::State& state) {
    Agents agents(state);
    SendSite site(MSG("step"));
    long before = allocationCount();
    for (auto _ : state)
        for (Agent* a : agents.all) {
            benchmark::DoNotOptimize(a);
            site.send(a);
        }
    reportAllocations(state, before, "allocs/send", state.range(1));
    perSend(state);
}
BENCHMARK(SendSiteStep)->Apply(populations);

// perform: with no site of its own: the dispatch table on every send.
void PerformStep(benchmark::State& state) {
    Agents agents(state);
    Sel step = MSG("step");
    for (auto _ : state)
        for (Agent* a : agents.all) {
            benchmark::DoNotOptimize(a);
            a->perform(step);
        }
    perSend(state);
}
BENCHMARK(PerformStep)->Apply(populations);

// The baseline of forEach:: the same walk of the list by an index, with a
// direct virtual call per member.
void ListWalkVirtualStep(benchmark::State& state) {
    Agents agents(state);
    for (auto _ : state) {
        auto* index = static_cast<Index_any*>(agents.list->begin(scratchZone));
        for (id member; (member = index->next());) static_cast<Agent*>(member)->step();
        index->drop();
    }
    perSend(state);
}
BENCHMARK(ListWalkVirtualStep)->Apply(populations);

// forEach: over the list, as a model's step sends it.
void ForEachStep(benchmark::State& state) {
    Agents agents(state);
    Sel step = MSG("step");
    for (auto _ : state) agents.list->forEach(step);
    perSend(state);
}
BENCHMARK(ForEachStep)->Apply(populations);

// ---- Names: an object's text name back to the object ------------------------------

// `objects` counters in a zone of their own; the name of the first.
struct Named {
    Zone_c* zone;
    std::string first;
    explicit Named(long objects) {
        counter();
        zone = create<Zone_c>(globalZone);
        first = objectTclName(create<Counter>(zone));
        for (long i = 1; i < objects; ++i) create<Counter>(zone);
    }
    ~Named() { zone->drop(); }
};

void DecodeName(benchmark::State& state) {
    Named named(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(objectForTclName(named.first.c_str()));
}
BENCHMARK(DecodeName)->ArgName("objects")->RangeMultiplier(10)->Range(1000, 1000000);

// A script's send to the first object: decoding, dispatch and the result.
void ScriptSendByName(benchmark::State& state) {
    Named named(state.range(0));
    Tcl_Interp* interp = Tcl_CreateInterp();
    TclBridge_Init(interp);
    std::string text = "tclBridge_msg_send " + named.first + " hash";
    Tcl_Obj* command = Tcl_NewStringObj(text.c_str(), -1);
    Tcl_IncrRefCount(command);
    for (auto _ : state)
        if (Tcl_EvalObjEx(interp, command, 0) != TCL_OK) state.SkipWithError("send failed");
    Tcl_DecrRefCount(command);
    Tcl_DeleteInterp(interp);
}
BENCHMARK(ScriptSendByName)->ArgName("objects")->RangeMultiplier(10)->Range(1000, 1000000);

} // namespace

BENCHMARK_MAIN();
