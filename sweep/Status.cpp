// cohort-sweep status: where a sweep's runs are.
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Backends.h"
#include "Text.h"

namespace cohort::sweep {

namespace {

// The array tasks of a Slurm job that squeue still lists, by state
// ("PD", "R", ...); false when squeue cannot be asked.
bool slurmTasks(const std::string& job, std::map<std::uint64_t, std::string>& states) {
    // In this squeue call, -h drops the header, -r gives one line per array task, %K prints the
    // task index and %t its short state. The job id is read from a file, so it is quoted before
    // going into the shell command.
    std::string command = "squeue -h -r -j " + shellQuote(job) + " -o '%K %t' 2>/dev/null";
    std::FILE* in = popen(command.c_str(), "r");
    if (!in) return false;
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        unsigned long long task = 0;
        char state[16] = "";
        // Lines that are not a number followed by a state are skipped; a state is cut to 15
        // characters.
        if (std::sscanf(line, "%llu %15s", &task, state) == 2) states[task] = state;
    }
    // The answer is also false when squeue exits nonzero, for instance for a job it no longer
    // knows; callers then skip that attempt.
    return pclose(in) == 0;
}

} // namespace

// Returns the first attempt's job, in increasing attempt number, for which squeue still lists any
// task, or "" when there is none.
std::string liveSlurmJob(const SweepDir& dir) {
    for (const auto& a : dir.attempts()) {
        std::string job;
        if (!a.chunked || !readFile(a.dir + "/jobid", job)) continue;
        std::map<std::uint64_t, std::string> tasks;
        if (slurmTasks(trim(job), tasks) && !tasks.empty()) return trim(job);
    }
    return "";
}

int printStatus(const Experiment& e, const SweepDir& dir) {
    const std::uint64_t runs = e.runs();
    auto state = dir.state(runs);
    std::uint64_t running = 0, queued = 0;
    bool askedSlurm = false;
    for (const auto& a : dir.attempts()) {
        std::string job;
        if (!a.chunked || !readFile(a.dir + "/jobid", job)) continue;
        std::map<std::uint64_t, std::string> tasks;
        if (!slurmTasks(trim(job), tasks)) continue;
        askedSlurm = true;
        for (const auto& [task, st] : tasks) {
            std::uint64_t index = 0;
            // Task t covers positions t*perChunk up to (t+1)*perChunk - 1 of the pending list:
            // with perChunk 3, task 2 covers 6, 7 and 8. The loop stops early at the list's end,
            // where pendingRun fails.
            for (std::uint64_t p = task * a.perChunk;
                 p < (task + 1) * a.perChunk && pendingRun(a, p, index); ++p) {
                // A run already done, in any attempt, is not counted as running or queued.
                if (index >= runs || state.done[index]) continue;
                // The states R and CG count as running; any other state, such as PD, counts as
                // queued.
                if (st == "R" || st == "CG")
                    ++running;
                else
                    ++queued;
            }
        }
    }
    const std::uint64_t notDone = runs - state.doneCount - state.failedCount;
    std::printf("%s: %llu runs: %llu done, %llu failed", dir.dir().c_str(),
                static_cast<unsigned long long>(runs),
                static_cast<unsigned long long>(state.doneCount),
                static_cast<unsigned long long>(state.failedCount));
    if (askedSlurm)
        std::printf(", %llu running, %llu pending in Slurm, %llu not submitted\n",
                    static_cast<unsigned long long>(running),
                    static_cast<unsigned long long>(queued),
                    static_cast<unsigned long long>(
                        notDone > running + queued ? notDone - running - queued : 0));
    else
        std::printf(", %llu not made\n", static_cast<unsigned long long>(notDone));
    for (std::uint64_t i = 0; i < runs; ++i)
        if (state.failed[i])
            std::printf("failed: run %llu: %s\n", static_cast<unsigned long long>(i),
                        commandLine(e.commandOf(i, "DIR")).c_str());
    if (state.failedCount)
        std::printf("(the end of each failed run's error output is in the .failures files of "
                    "%s/attempt-*)\n",
                    dir.dir().c_str());
    // The exit code is 0 only when every run is done.
    return state.doneCount == runs ? 0 : 1;
}

} // namespace cohort::sweep
