// A worker makes runs of an experiment one after another, each in a
// scratch folder of its own (under $TMPDIR, node-local on a cluster), and
// appends what is kept of each to its own rows file and manifest in the
// attempt's folder: no file per run on the shared file system unless
// keep_runs asks for the runs' folders.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "Experiment.h"
#include "SweepDir.h"

namespace cohort::sweep {

class Worker {
  public:
    // `name` is the worker's in the attempt ("w0", "c12").
    Worker(const Experiment& experiment, const std::string& sweepDir, const Attempt& attempt,
           const std::string& name);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts run `index`; answers its process id (-1: it could not start,
    // reported and recorded as failed).
    pid_t start(std::uint64_t index);
    // Takes the run's results once its process has ended with `waitStatus`;
    // true when it is done, false when it failed (reported on standard
    // error with its command line and the end of its error output).
    bool finish(int waitStatus);
    // start, wait, finish.
    bool run(std::uint64_t index);

    bool busy() const { return running >= 0; }
    // Forgets the run under way (cut off: neither done nor failed).
    void abandon() { running = -1; }

  private:
    const Experiment& experiment;
    std::string sweepDir, name, rowsPath, manifestPath, failuresPath;
    std::string scratch, runDir, errPath;
    int rowsFd = -1, manifestFd = -1;
    std::int64_t running = -1;
    std::vector<std::string> command;

    bool collect(std::uint64_t index, std::string& problem, struct ManifestEntry& entry);
    void fail(std::uint64_t index, const std::string& exit, const std::string& problem);
};

// The environment runs get: this one, and the user's archive file left
// out (a sweep is made of the experiment's parameters only).
char** runEnvironment();

} // namespace cohort::sweep
