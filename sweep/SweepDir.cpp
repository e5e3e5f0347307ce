/*
 * Keeps a sweep's folder on disk. claim makes the folder or checks it against an experiment
 * identity. lock takes an exclusive, non-blocking flock held through the object's descriptor.
 * newAttempt adds numbered attempt folders with fixed-width pending lists, and pendingRun reads
 * one entry by offset without loading the list. state folds every attempt's manifests, in
 * attempt-number order, into per-run done and failed flags, in which a done result always wins.
 */
#include "SweepDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "Text.h"

namespace cohort::sweep {

namespace {

// The fixed width lets pendingRun seek: entry p starts at byte p × 11, and MaxRuns (4294967295)
// fits in 10 digits.
constexpr size_t PendingWidth = 11; // 10 digits and a line break

} // namespace

std::string ManifestEntry::line() const {
    // Empty text fields are written as "-" so that every line keeps its 11 tab-separated fields;
    // parse turns "-" back into an empty field, so a field that is literally "-" also comes back
    // empty.
    return std::to_string(index) + '\t' + (done ? "done" : "failed") + '\t' + exit + '\t' +
           std::to_string(seed) + '\t' + std::to_string(offset) + '\t' + std::to_string(length) +
           '\t' + std::to_string(rows) + '\t' + (rowSum.empty() ? "-" : rowSum) + '\t' +
           (files.empty() ? "-" : files) + '\t' + (columns.empty() ? "-" : columns) + '\t' +
           (params.empty() ? "-" : params) + '\n';
}

bool ManifestEntry::parse(const std::string& line, ManifestEntry& e) {
    auto fields = split(line, '\t');
    if (fields.size() != 11) return false;
    long long seed = 0;
    // The seed is scanned as a signed number and then cut to 32 bits below.
    if (!scanUnsigned64(fields[0], e.index) || !scanInteger(fields[3], seed) ||
        !scanUnsigned64(fields[4], e.offset) || !scanUnsigned64(fields[5], e.length) ||
        !scanUnsigned64(fields[6], e.rows))
        return false;
    if (fields[1] != "done" && fields[1] != "failed") return false;
    e.done = fields[1] == "done";
    e.exit = fields[2];
    e.seed = static_cast<std::uint32_t>(seed);
    auto dash = [](const std::string& f) { return f == "-" ? std::string() : f; };
    e.rowSum = dash(fields[7]);
    e.files = dash(fields[8]);
    e.columns = dash(fields[9]);
    e.params = dash(fields[10]);
    return true;
}

std::vector<std::string> Attempt::workerNames() const {
    std::vector<std::string> names;
    // A chunked attempt has the names c0 .. c(K-1); a local one has w0 .. w(J-1).
    if (chunked)
        for (std::uint64_t c = 0; c < chunks; ++c)
            names.push_back("c" + std::to_string(c));
    else
        for (unsigned w = 0; w < workers; ++w)
            names.push_back("w" + std::to_string(w));
    return names;
}

bool SweepDir::exists() const {
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

std::string SweepDir::storedIdentity() const {
    std::string id;
    if (!readFile(path + "/experiment.id", id)) return "";
    return trim(id);
}

std::string SweepDir::claim(const std::string& identity, const std::string& text) const {
    struct stat s;
    if (stat(path.c_str(), &s) == 0) {
        if (!S_ISDIR(s.st_mode)) return path + " is a file, not a sweep's folder";
        std::string stored = storedIdentity();
        // A folder that already holds this identity is accepted as it is; its files are not
        // rewritten.
        if (stored == identity) return "";
        // A folder with another identity, or with none, is accepted only when empty. If opendir
        // fails, the folder counts as empty.
        DIR* d = opendir(path.c_str());
        bool empty = true;
        if (d) {
            while (dirent* entry = readdir(d))
                if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
                    empty = false;
            closedir(d);
        }
        if (!empty)
            return stored.empty()
                       ? path + " holds files of something else than a sweep; give another --out"
                       : path + " holds the outputs of another experiment (its file changed since, "
                                "or another file uses the same folder); give another --out, or "
                                "remove the folder to start this one afresh";
    }
    if (!makeDirectories(path)) return "cannot make " + path + ": " + std::strerror(errno);
    if (!writeFileAtomically(path + "/experiment.txt", text) ||
        !writeFileAtomically(path + "/experiment.id", identity + "\n"))
        return "cannot write in " + path + ": " + std::strerror(errno);
    return "";
}

bool SweepDir::lock() {
    // The descriptor stays open in lockFd, which keeps the flock held. O_CLOEXEC keeps programs
    // started by this process from holding the lock after it ends, and LOCK_NB makes a lock
    // already held fail at once.
    lockFd = open((path + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return lockFd >= 0 && flock(lockFd, LOCK_EX | LOCK_NB) == 0;
}

std::vector<Attempt> SweepDir::attempts() const {
    std::vector<Attempt> out;
    DIR* d = opendir(path.c_str());
    if (!d) return out;
    while (dirent* entry = readdir(d)) {
        int number = 0;
        char tail = 0;
        // sscanf answers 1 only when nothing follows the number: "attempt-0003" is taken, while
        // "attempt-0003.old" gives 2 and is skipped.
        if (std::sscanf(entry->d_name, "attempt-%d%c", &number, &tail) != 1) continue;
        Attempt a;
        a.number = number;
        a.dir = path + "/" + entry->d_name;
        std::string plan;
        // newAttempt writes the plan after the pending list, so a folder with a plan also has its
        // list.
        if (!readFile(a.dir + "/plan", plan)) continue; // not made whole
        unsigned long long x = 0, y = 0;
        if (std::sscanf(plan.c_str(), "chunks %llu %llu", &x, &y) == 2) {
            a.chunked = true;
            a.chunks = x;
            a.perChunk = y;
        } else if (std::sscanf(plan.c_str(), "local %llu", &x) == 1) {
            a.workers = static_cast<unsigned>(x);
        } else {
            continue;
        }
        out.push_back(a);
    }
    closedir(d);
    std::sort(out.begin(), out.end(),
              [](const Attempt& a, const Attempt& b) { return a.number < b.number; });
    return out;
}

Attempt SweepDir::newAttempt(bool chunked, unsigned workers, std::uint64_t perChunk,
                             const std::vector<std::uint64_t>& pending) const {
    auto existing = attempts();
    Attempt a;
    // Numbering starts after the highest complete attempt. mkdir fails with EEXIST on a folder
    // left without a plan or made by another process, and the next number is then tried, so two
    // callers never share a number.
    a.number = existing.empty() ? 1 : existing.back().number + 1;
    for (;; ++a.number) {
        char name[32];
        std::snprintf(name, sizeof name, "/attempt-%04d", a.number);
        a.dir = path + name;
        if (mkdir(a.dir.c_str(), 0755) == 0) break;
        if (errno != EEXIST)
            throw std::runtime_error("cannot make " + a.dir + ": " + std::strerror(errno));
    }
    a.chunked = chunked;
    a.workers = workers;
    a.perChunk = perChunk;
    // The chunk count is rounded up: 10 pending runs at 3 per chunk give 4 chunks. perChunk must
    // be nonzero for a chunked attempt.
    a.chunks = chunked ? (pending.size() + perChunk - 1) / perChunk : 0;
    std::string list;
    list.reserve(pending.size() * PendingWidth);
    for (auto index : pending) {
        char line[16];
        std::snprintf(line, sizeof line, "%010llu\n", static_cast<unsigned long long>(index));
        list += line;
    }
    std::string plan = chunked
                           ? "chunks " + std::to_string(a.chunks) + " " + std::to_string(perChunk)
                           : "local " + std::to_string(workers);
    // The pending list is written before the plan, so attempts() never sees a plan without its
    // list.
    if (!writeFileAtomically(a.dir + "/pending", list) ||
        !writeFileAtomically(a.dir + "/plan", plan + "\n"))
        throw std::runtime_error("cannot write in " + a.dir + ": " + std::strerror(errno));
    return a;
}

bool pendingRun(const Attempt& attempt, std::uint64_t position, std::uint64_t& index) {
    int fd = open((attempt.dir + "/pending").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char line[PendingWidth + 1] = {};
    // The file is opened and closed on each call, and entry p is read at byte p × 11.
    ssize_t n = pread(fd, line, PendingWidth, static_cast<off_t>(position * PendingWidth));
    close(fd);
    // A short read past the end, or an entry without its line break in place, gives false.
    if (n != static_cast<ssize_t>(PendingWidth) || line[10] != '\n') return false;
    line[10] = 0;
    return scanUnsigned64(line, index);
}

SweepDir::State SweepDir::state(std::uint64_t runs) const {
    State s;
    s.done.assign(runs, false);
    s.failed.assign(runs, false);
    for (const auto& a : attempts()) {
        for (const auto& w : a.workerNames()) {
            std::ifstream in(a.dir + "/" + w + ".manifest");
            std::string line;
            ManifestEntry e;
            while (std::getline(in, line)) {
                // A last line without its line break was cut off by a kill.
                if (in.eof() || !ManifestEntry::parse(line, e) || e.index >= runs) continue;
                // A done result clears any failure and is never undone: failed in attempt 1 and
                // done in attempt 2 ends as done, and done in 1 and failed in 2 also stays done.
                if (e.done) {
                    s.done[e.index] = true;
                    s.failed[e.index] = false;
                } else if (!s.done[e.index]) {
                    s.failed[e.index] = true;
                }
            }
        }
    }
    for (std::uint64_t i = 0; i < runs; ++i) {
        s.doneCount += s.done[i];
        s.failedCount += s.failed[i];
    }
    return s;
}

} // namespace cohort::sweep
