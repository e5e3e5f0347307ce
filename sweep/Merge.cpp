/*
 * Merges the manifests of every attempt's workers into one CSV of kept rows, ordered by run index,
 * and writes a JSON provenance record beside it. Each Stream walks one sorted sequence of manifest
 * files, and a min-heap over the streams picks the smallest pending run index. For each index the
 * earliest stream with a done entry supplies the rows: they are copied from its data file by
 * offset and length and checked against the manifest checksum. The CSV goes to a temporary file
 * that is renamed over the target only after all checks pass; the provenance is written after
 * that.
 */
#include "Merge.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <queue>

#include "Text.h"

#ifndef COHORT_VERSION
#define COHORT_VERSION "unknown"
#endif

namespace cohort::sweep {

namespace {

// One sorted sequence of manifest entries: a local worker's, or an
// attempt's chunks one after another (a chunk's runs all come after the
// previous chunk's).
class Stream {
  public:
    // `order` is the stream's position in merge's list; earlier attempts get smaller numbers.
    Stream(int order, std::vector<std::string> workerPaths)
        : order(order), paths(std::move(workerPaths)) {}
    ~Stream() {
        if (dataFd >= 0) close(dataFd);
    }

    const int order;
    // The last entry read; valid only after next() has returned true.
    ManifestEntry entry;
    std::string dataPath;
    // Stays -1 when the current data file could not be opened; this is reported only if a run from
    // it is chosen.
    int dataFd = -1;

    // The next entry; false at the end. An entry out of order is an error.
    bool next(std::string& problem) {
        for (;;) {
            // A manifest that is exhausted or unreadable moves the stream to its next path; it
            // returns false only when no paths remain.
            if (!in.is_open() || !in.good()) {
                if (in.is_open()) in.close();
                if (current >= paths.size()) return false;
                if (dataFd >= 0) close(dataFd);
                dataPath = paths[current] + ".csv";
                dataFd = open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
                in.open(paths[current] + ".manifest");
                manifestPath = paths[current] + ".manifest";
                ++current;
                continue;
            }
            std::string line;
            // A failed getline leaves the stream not good, so the next pass opens the following
            // file.
            if (!std::getline(in, line)) continue;
            // A last line with no newline sets eof even though getline succeeded; it is dropped as
            // a partial write, which also ends this file.
            if (in.eof()) continue; // cut off by a kill: not a whole line
            ManifestEntry e;
            if (!ManifestEntry::parse(line, e)) {
                problem = manifestPath + ": a line that is no manifest line";
                return false;
            }
            // Indexes must rise strictly across all of the stream's files, so a repeated index is
            // also an error.
            if (started && e.index <= entry.index) {
                problem = manifestPath + ": runs out of order (" + std::to_string(e.index) +
                          " after " + std::to_string(entry.index) + ")";
                return false;
            }
            started = true;
            entry = e;
            return true;
        }
    }

  private:
    std::vector<std::string> paths;
    size_t current = 0;
    std::ifstream in;
    std::string manifestPath;
    bool started = false;
};

// The priority_queue keeps the "largest" element on top, so this reversed comparison makes it a
// min-heap: smallest index first, ties by lowest order.
struct Later {
    bool operator()(const Stream* a, const Stream* b) const {
        if (a->entry.index != b->entry.index) return a->entry.index > b->entry.index;
        return a->order > b->order;
    }
};

std::string provenance(const Experiment& e, const MergeResult& r, const std::string& columns) {
    std::string json = "{\n";
    json += "  \"tool\": " + jsonText(std::string("cohort-sweep (Cohort ") + COHORT_VERSION + ")") +
            ",\n";
    json += "  \"experiment\": " + jsonText(e.text) + ",\n";
    json += "  \"identity\": " + jsonText(e.identity()) + ",\n";
    json += "  \"program\": " + jsonText(e.programPath) + ",\n";
    json += "  \"masterSeed\": " + std::to_string(e.seed) + ",\n";
    json += "  \"seeds\": \"seed of run i: runSeed(masterSeed, i), README section Experiments\",\n";
    json += "  \"design\": " +
            jsonText(e.randomDesign ? "random " + std::to_string(e.randomPoints) : "grid") + ",\n";
    json += "  \"points\": " + std::to_string(e.points()) + ",\n";
    json += "  \"replicates\": " + std::to_string(e.replicates) + ",\n";
    json += "  \"runs\": " + std::to_string(e.runs()) + ",\n";
    json += "  \"runsMerged\": " + std::to_string(r.runs) + ",\n";
    json += "  \"runsMissing\": " + std::to_string(r.missing) + ",\n";
    json += "  \"rows\": " + std::to_string(r.rows) + ",\n";
    json += "  \"keep\": " + jsonText(e.keepAll ? "all" : "final") + ",\n";
    json += "  \"columns\": " + jsonText(columns) + "\n";
    return json + "}\n";
}

} // namespace

MergeResult merge(const Experiment& e, const SweepDir& dir, const std::string& outCsv,
                  const std::string& outProvenance, bool partial) {
    MergeResult r;
    const std::uint64_t runs = e.runs();
    // Without `partial`, incomplete runs are refused from the directory's counts before any file
    // is opened.
    if (!partial) {
        auto state = dir.state(runs);
        if (state.doneCount < runs) {
            r.problem = std::to_string(runs - state.doneCount) + " of " + std::to_string(runs) +
                        " runs are not done (" + std::to_string(state.failedCount) +
                        " failed): run the sweep again to make them, or merge --partial";
            return r;
        }
    }

    std::vector<std::unique_ptr<Stream>> streams;
    for (const auto& a : dir.attempts()) {
        auto names = a.workerNames();
        if (a.chunked) {
            std::vector<std::string> paths;
            for (const auto& n : names)
                paths.push_back(a.dir + "/" + n);
            // A chunked attempt becomes one stream over all its chunks in name order, relying on
            // each chunk's runs following the previous chunk's.
            streams.push_back(std::make_unique<Stream>(static_cast<int>(streams.size()), paths));
        } else {
            for (const auto& n : names)
                streams.push_back(std::make_unique<Stream>(
                    static_cast<int>(streams.size()), std::vector<std::string>{a.dir + "/" + n}));
        }
    }
    std::priority_queue<Stream*, std::vector<Stream*>, Later> heap;
    for (auto& s : streams) {
        // next() returns false both at the end and on a problem; only a non-empty problem aborts,
        // and an empty stream is simply not pushed.
        if (s->next(r.problem)) heap.push(s.get());
        if (!r.problem.empty()) return r;
    }

    std::string temporary = outCsv + ".tmp";
    // The "e" mode opens with close-on-exec (glibc).
    std::FILE* out = std::fopen(temporary.c_str(), "we");
    if (!out) {
        r.problem = "cannot write " + temporary + ": " + std::strerror(errno);
        return r;
    }
    // The output buffer is static, so it is not allocated on the stack on each call.
    static char outBuffer[1 << 20];
    std::setvbuf(out, outBuffer, _IOFBF, sizeof outBuffer);
    // On any failure the temporary file is closed and removed, and `r` comes back with ok false.
    auto fail = [&](const std::string& problem) {
        std::fclose(out);
        unlink(temporary.c_str());
        r.problem = problem;
        r.ok = false;
        return r;
    };

    std::string columns;
    std::uint64_t expected = 0;
    std::vector<char> buffer(1 << 16);
    while (!heap.empty()) {
        const std::uint64_t index = heap.top()->entry.index;
        // Every stream at this run: the first that has it done gives the rows.
        Stream* chosen = nullptr;
        ManifestEntry chosenEntry;
        std::vector<Stream*> same;
        while (!heap.empty() && heap.top()->entry.index == index) {
            same.push_back(heap.top());
            heap.pop();
        }
        // Pop order puts ties in ascending `order`, so the earliest attempt's done entry wins over
        // later duplicates.
        for (Stream* s : same)
            if (s->entry.done && !chosen) {
                chosen = s;
                chosenEntry = s->entry;
            }
        if (index >= runs)
            return fail("a manifest names run " + std::to_string(index) + " of an experiment of " +
                        std::to_string(runs) + " runs");
        // Indexes skipped by every stream are missing: with expected 3 and index 7, runs 3 to 6
        // add 4, and expected becomes 8.
        r.missing += index - expected;
        expected = index + 1;
        if (!chosen) {
            ++r.missing;
        } else {
            // The first chosen run fixes the columns and the header, e.g.
            // "run,numMites,numStates,seed,symbol_0"; when no run is chosen, no header is written.
            if (columns.empty()) {
                columns = chosenEntry.columns;
                std::string header = "run";
                for (const auto& v : e.varied)
                    header += "," + v.name;
                header += ",seed," + columns + "\n";
                std::fputs(header.c_str(), out);
            } else if (chosenEntry.columns != columns) {
                return fail("run " + std::to_string(index) + " recorded other columns (" +
                            chosenEntry.columns + ") than the runs before it (" + columns + ")");
            }
            if (chosen->dataFd < 0) return fail("cannot read " + chosen->dataPath);
            Checksum sum;
            // pread reads at the entry's offset without moving the file position, in pieces of at
            // most 64 KiB.
            std::uint64_t at = chosenEntry.offset, left = chosenEntry.length;
            while (left > 0) {
                const size_t want = left < buffer.size() ? left : buffer.size();
                ssize_t n = pread(chosen->dataFd, buffer.data(), want, static_cast<off_t>(at));
                // A return of 0 means the file ended before `length` bytes were read.
                if (n <= 0)
                    return fail(chosen->dataPath + ": the rows of run " + std::to_string(index) +
                                " are cut short");
                sum.add(std::string_view(buffer.data(), static_cast<size_t>(n)));
                std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out);
                at += static_cast<std::uint64_t>(n);
                left -= static_cast<std::uint64_t>(n);
            }
            // The bytes have already been written to the temporary file, but fail() deletes it.
            if (sum.hex() != chosenEntry.rowSum)
                return fail(chosen->dataPath + ": the rows of run " + std::to_string(index) +
                            " do not match their checksum in the manifest");
            ++r.runs;
            r.rows += chosenEntry.rows;
        }
        // Every stream that held this index advances, including those not chosen, so duplicate
        // entries are skipped.
        for (Stream* s : same) {
            if (s->next(r.problem)) heap.push(s);
            if (!r.problem.empty()) return fail(r.problem);
        }
    }
    // Runs after the last index seen are missing too: with 10 runs and expected 8, two more are
    // added.
    r.missing += runs - expected;
    if (r.missing > 0 && !partial)
        return fail(std::to_string(r.missing) + " runs are missing from the manifests");
    // fwrite results are unchecked, so buffered write errors surface here through fflush, ferror
    // or fclose.
    if (std::fflush(out) != 0 || std::ferror(out) || std::fclose(out) != 0) {
        unlink(temporary.c_str());
        r.problem = "cannot write " + temporary + ": " + std::strerror(errno);
        return r;
    }
    if (std::rename(temporary.c_str(), outCsv.c_str()) != 0) {
        r.problem = "cannot write " + outCsv + ": " + std::strerror(errno);
        return r;
    }
    // The provenance is written after the rename, so when this fails the new CSV is already in
    // place.
    if (!writeFileAtomically(outProvenance, provenance(e, r, columns))) {
        r.problem = "cannot write " + outProvenance + ": " + std::strerror(errno);
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace cohort::sweep
