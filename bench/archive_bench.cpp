// Reading and writing archives of 10^3 to 10^5 parameter objects: time per
// object should stay flat (linear cost), shown with bytes per second.
// Baselines over the same file: reading it character by character with getc
// and writing its text with fputs, the least any reader or writer does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "archive/Archiver.h"
#include "archive/InputStream.h"
#include "defobj/defobj.h"

using namespace cohort;

namespace {

// A model's parameter object.
class Agent : public CreateDrop {
    COHORT_CLASS(Agent, CreateDrop)

    int id = 0;
    double rate = 0;
    float share = 0;
    bool active = false;
    char* name = nullptr;
    int counts[3] = {};
};

// Each field is registered under its name so the archiver can write it and set it back on reading;
// the array is registered as a whole, three ints.
COHORT_DEFINE_CLASS(Agent) {
    c.ivar<&Agent::id>("id");
    c.ivar<&Agent::rate>("rate");
    c.ivar<&Agent::share>("share");
    c.ivar<&Agent::active>("active");
    c.ivar<&Agent::name>("name");
    c.ivar<&Agent::counts>("counts");
}

// The path and flag are set between createBegin and createEnd, and the object that createEnd
// returns is the one used.
Archiver_c* makeArchiver(id zone, const std::string& path) {
    auto* a = static_cast<Archiver_c*>(
        Archiver_c::createBegin(creationClass(Archiver_c::classRecord()), zone));
    a->setPath(path.c_str());
    a->setInhibitLoadFlag(true);
    return static_cast<Archiver_c*>(a->createEnd());
}

// An archive file of n agents (made once per size), and its text.
struct ArchiveFile {
    std::string path;
    std::string text;
};

// Files are cached per n in a static map, and an empty path marks a size not yet made. The path
// holds the process id and n, so runs at the same time do not share a file. After saving, the file
// is read back with getc so that every benchmark of this size measures against the same text.
const ArchiveFile& archiveOf(int n) {
    static std::map<int, ArchiveFile> files;
    ArchiveFile& f = files[n];
    if (!f.path.empty()) return f;
    _obj_bootstrap();
    f.path = "/tmp/cohort-archive-bench-" + std::to_string(getpid()) + "-" + std::to_string(n);
    auto* zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    Archiver_c* a = makeArchiver(zone, f.path);
    // A writable array, because the field is a char*; every agent points at this one string,
    // quotes included.
    static char name[] = "agent \"x\"";
    for (int i = 0; i < n; ++i) {
        auto* agent = create<Agent>(zone);
        agent->id = i;
        // Dividing by 7 gives most rates long fractions, e.g. i = 1 gives 0.142857..., so the text
        // holds many-digit numbers.
        agent->rate = i / 7.0;
        agent->share = 0.25f;
        agent->active = i % 2;
        agent->name = name;
        agent->counts[1] = i;
        // Keys run agent0, agent1, … up to agent(n-1), one per object.
        a->putDeep_object(("agent" + std::to_string(i)).c_str(), agent);
    }
    a->save();
    // Dropping the zone frees the agents and the archiver once save has written the file.
    zone->drop();
    FILE* file = std::fopen(f.path.c_str(), "r");
    for (int c; (c = std::getc(file)) != EOF;)
        f.text += static_cast<char>(c);
    std::fclose(file);
    return f;
}

void report(benchmark::State& state, const ArchiveFile& f) {
    // The byte count is the same text size for all four benchmarks, so their bytes per second
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
    // A rate of objects inverted is time per object: 10 iterations of 1000 agents taking 0.02 s
    // give 50000 objects a second and 2e-5 s each.
    state.counters["ns/object"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}

void BM_ArchiveRead(benchmark::State& state) {
    const ArchiveFile& f = archiveOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh zone each iteration puts the allocation of the loaded objects inside the timing,
        // and dropping it at the end frees them all.
        auto* zone =
            static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
        Archiver_c* a = makeArchiver(zone, f.path);
        FILE* file = std::fopen(f.path.c_str(), "r");
        auto* stream = static_cast<InputStream_c*>(InputStream_c::create_setFileStream(
            creationClass(InputStream_c::classRecord()), zone, file));
        // The whole archive is read as the file's first expression. Counting the objects and
        // passing the count to DoNotOptimize keeps the load from being discarded.
        a->lispLoadArchiver(stream->getExpr());
        benchmark::DoNotOptimize(a->countObjects(true));
        std::fclose(file);
        zone->drop();
    }
    report(state, f);
}

void BM_ArchiveWrite(benchmark::State& state) {
    const ArchiveFile& f = archiveOf(static_cast<int>(state.range(0)));
    auto* zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    // Loading happens once, before the timed loop, so only the writing is measured.
    Archiver_c* a = makeArchiver(zone, f.path);
    {
        FILE* file = std::fopen(f.path.c_str(), "r");
        auto* stream = static_cast<InputStream_c*>(InputStream_c::create_setFileStream(
            creationClass(InputStream_c::classRecord()), zone, file));
        a->lispLoadArchiver(stream->getExpr());
        std::fclose(file);
    }
    const std::string out = f.path + ".out";
    for (auto _ : state) {
        // Opening with "w" truncates the output each iteration, so every write starts from an
        // empty file.
        FILE* file = std::fopen(out.c_str(), "w");
        auto* stream = static_cast<Object_s*>(OutputStream_c::create_setFileStream(
            creationClass(OutputStream_c::classRecord()), zone, file));
        a->lispOutArchiver(stream);
        // The stream is dropped before the file it writes to is closed.
        stream->drop();
        std::fclose(file);
    }
    zone->drop();
    std::remove(out.c_str());
    report(state, f);
}

void BM_GetcBaseline(benchmark::State& state) {
    const ArchiveFile& f = archiveOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FILE* file = std::fopen(f.path.c_str(), "r");
        // The byte sum goes to DoNotOptimize so the read loop is not dropped.
        long sum = 0;
        for (int c; (c = std::getc(file)) != EOF;)
            sum += c;
        benchmark::DoNotOptimize(sum);
        std::fclose(file);
    }
    report(state, f);
}

void BM_FputsBaseline(benchmark::State& state) {
    const ArchiveFile& f = archiveOf(static_cast<int>(state.range(0)));
    const std::string out = f.path + ".out";
    // In pieces of the size the writer appends (a word or a number).
    std::vector<std::string> pieces;
    // Cuts the text into 8-byte pieces; a 20-byte text gives pieces of 8, 8 and 4.
    for (size_t i = 0; i < f.text.size(); i += 8)
        pieces.push_back(f.text.substr(i, 8));
    for (auto _ : state) {
        FILE* file = std::fopen(out.c_str(), "w");
        for (const std::string& p : pieces)
            std::fputs(p.c_str(), file);
        std::fclose(file);
    }
    std::remove(out.c_str());
    report(state, f);
}

// Each baseline is registered just before its contender, so they run side by side per size.
BENCHMARK(BM_GetcBaseline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FputsBaseline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The files made for the run are removed at exit.
struct Cleanup {
    // This runs at exit as a static object's destructor and rebuilds archiveOf's paths; for a size
    // that was never made, remove just fails.
    ~Cleanup() {
        for (int n : {1000, 10000, 100000})
            std::remove(
                ("/tmp/cohort-archive-bench-" + std::to_string(getpid()) + "-" + std::to_string(n))
                    .c_str());
    }
} cleanup;

} // namespace
BENCHMARK_MAIN();
