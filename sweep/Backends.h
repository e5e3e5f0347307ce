// The engines a sweep's runs go through: a pool of worker processes on
// this machine, GNU parallel (one machine or several over ssh), and a
// Slurm job array. All three run the same runs with the same seeds and
// leave the same manifests, so their merged tables are the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Experiment.h"
#include "SweepDir.h"

namespace cohort::sweep {

struct SweepOptions {
    unsigned jobs = 0;                  // 0: the number of cores
    std::vector<std::string> sshLogins; // --parallel
    std::uint64_t runsPerTask = 0;      // chunked engines; 0: chosen
    bool wait = false;                  // --slurm: until the job ends
    std::vector<std::string> sbatchOptions;
    bool quiet = false;
};

// Each answers the number of runs that failed in it, or -1 when the
// engine itself failed (said on standard error).
long long runLocal(const Experiment& e, SweepDir& dir, const std::vector<std::uint64_t>& pending,
                   std::uint64_t doneBefore, const SweepOptions& options);
long long runParallel(const Experiment& e, SweepDir& dir, const std::vector<std::uint64_t>& pending,
                      std::uint64_t doneBefore, const SweepOptions& options);
// Without options.wait, answers 0 once the job is submitted.
long long runSlurm(const Experiment& e, SweepDir& dir, const std::vector<std::uint64_t>& pending,
                   const SweepOptions& options);

// One chunk of an attempt, as a GNU parallel job or a Slurm array task.
int runChunk(const std::string& sweepDir, int attempt, std::uint64_t chunk);

// What a sweep's runs are at: done, failed, and (with Slurm) pending or
// running; the failed runs with their command lines.
int printStatus(const Experiment& e, const SweepDir& dir);

// The Slurm job of an earlier attempt that squeue still lists, or "".
std::string liveSlurmJob(const SweepDir& dir);

// Runs per chunk: `given`, or as few as keep the chunks to `most`.
std::uint64_t runsPerChunk(std::uint64_t pending, std::uint64_t given, std::uint64_t most);
// Done and failed runs of an attempt so far, from its manifests.
void countAttempt(const Attempt& attempt, std::uint64_t& done, std::uint64_t& failed);

} // namespace cohort::sweep
