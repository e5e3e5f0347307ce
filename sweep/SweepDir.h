// The folder of one experiment's sweep, and its manifest.
//
//   DIR/experiment.id       the experiment's identity (Experiment::identity)
//   DIR/experiment.txt      a copy of its file
//   DIR/attempt-NNNN/       one per `cohort-sweep run` (or Slurm submission):
//     plan                  "local J" (J workers, each its own stream of
//                           runs) or "chunks K R" (K chunks of R runs, in
//                           order of the list "pending")
//     pending               the runs the attempt was to make, one index a
//                           line, 10 digits each (a chunk is found by seeking)
//     W.csv, W.manifest     a worker's rows and its manifest, W = "w3" or
//                           "c17" (local worker, chunk)
//     W.failures            the command line and end of the error output of
//                           each run that failed
//   DIR/runs/NNNNNNNNNN/    each run's own folder, only with keep_runs = yes
//   DIR/results.csv, DIR/provenance.json   made by merge
//
// A manifest line (tab-separated) is written once the run's rows are in the
// worker's .csv file:
//   index status exit seed offset length rows rowsum files columns params
// status is "done" or "failed"; offset and length place the run's rows in
// the .csv file, rowsum is their checksum; files is "name:checksum;...";
// columns the kept series, params "name=value;...". A worker makes its runs
// in increasing index order, so every manifest is sorted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cohort::sweep {

struct ManifestEntry {
    std::uint64_t index = 0;
    bool done = false;
    std::string exit; // "0", "3", "signal 9"
    std::uint32_t seed = 0;
    std::uint64_t offset = 0, length = 0, rows = 0;
    std::string rowSum, files, columns, params;

    std::string line() const;
    // False for a line that is not a whole manifest line.
    static bool parse(const std::string& line, ManifestEntry& entry);
};

struct Attempt {
    int number = 0;
    std::string dir;
    bool chunked = false;
    unsigned workers = 0;       // local
    std::uint64_t chunks = 0;   // chunked
    std::uint64_t perChunk = 0; // chunked
    // The workers' names, in the order their streams are read.
    std::vector<std::string> workerNames() const;
};

class SweepDir {
  public:
    explicit SweepDir(std::string path) : path(std::move(path)) {}
    const std::string& dir() const { return path; }

    bool exists() const;
    // The identity stored in the folder ("" when there is none).
    std::string storedIdentity() const;
    // Makes the folder for an experiment, or checks that it is this one's.
    // Answers "" or the refusal.
    std::string claim(const std::string& identity, const std::string& experimentText) const;
    // Takes the folder's lock (another cohort-sweep at work on it: false).
    bool lock();

    std::vector<Attempt> attempts() const;
    // Makes the next attempt's folder with its plan and pending list.
    Attempt newAttempt(bool chunked, unsigned workers, std::uint64_t perChunk,
                       const std::vector<std::uint64_t>& pending) const;

    // What the manifests say: done[i], and the runs that failed (in no
    // later attempt done).
    struct State {
        std::vector<bool> done;
        std::vector<bool> failed;
        std::uint64_t doneCount = 0, failedCount = 0;
    };
    State state(std::uint64_t runs) const;

  private:
    std::string path;
    int lockFd = -1;
};

// The pending list's entry `position` of an attempt, or false past its end.
bool pendingRun(const Attempt& attempt, std::uint64_t position, std::uint64_t& index);

} // namespace cohort::sweep
