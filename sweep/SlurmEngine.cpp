// --slurm: a job array whose tasks each make a chunk of the attempt's
// runs, submitted with sbatch.
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Backends.h"
#include "Command.h"
#include "Text.h"

namespace cohort::sweep {

long long runSlurm(const Experiment& e, SweepDir& dir, const std::vector<std::uint64_t>& pending,
                   const SweepOptions& options) {
    (void)e;
    // Slurm's default MaxArraySize is 1001: at most 1000 tasks unless told.
    const std::uint64_t perChunk = runsPerChunk(pending.size(), options.runsPerTask, 1000);
    Attempt attempt = dir.newAttempt(true, 0, perChunk, pending);
    const std::string script = attempt.dir + "/sweep.sbatch";
    std::string text = "#!/bin/sh\n";
    text += "#SBATCH --job-name=cohort-sweep\n";
    // For example, 2500 pending runs at 3 per chunk give 834 chunks, so the array is 0-833.
    text += "#SBATCH --array=0-" + std::to_string(attempt.chunks - 1) + "\n";
    text += "#SBATCH --ntasks=1\n";
    // %A and %a are Slurm's job and array-task ids, so each task gets its own log; the path is
    // absolute so it does not depend on where the task starts.
    text += "#SBATCH --output=" + absolutePath(attempt.dir) + "/slurm-%A_%a.out\n";
    text += "# Each array task makes one chunk of " + std::to_string(perChunk) +
            " runs of the attempt's pending list.\n";
    // The paths are shell-quoted for the script. $SLURM_ARRAY_TASK_ID serves as the chunk number,
    // which matches the chunk numbering of the pending list.
    text += "exec " + shellQuote(selfPath()) + " worker " + shellQuote(absolutePath(dir.dir())) +
            " " + std::to_string(attempt.number) + " \"$SLURM_ARRAY_TASK_ID\"\n";
    if (!writeFileAtomically(script, text)) {
        std::fprintf(stderr, "cohort-sweep: cannot write %s\n", script.c_str());
        return -1;
    }
    std::vector<std::string> words = {"sbatch", "--parsable"};
    if (options.wait) words.push_back("--wait");
    for (const auto& o : options.sbatchOptions)
        words.push_back(o);
    words.push_back(script);
    std::string output;
    int status = runCommand(words, {}, &output);
    if (status < 0) {
        std::fprintf(stderr,
                     "cohort-sweep: cannot start sbatch (Debian package slurm-client): %s\n",
                     std::strerror(errno));
        return -1;
    }
    // With --parsable, sbatch prints the job id, possibly followed by ";cluster"; the text before
    // the first ';' or line break is taken.
    std::string job = trim(output.substr(0, output.find_first_of(";\n")));
    // The jobid file is what status and liveSlurmJob read in order to ask squeue about the job.
    if (!job.empty()) writeFileAtomically(attempt.dir + "/jobid", job + "\n");
    // With --wait, sbatch's exit status reflects how the job ended, so a nonzero status there is
    // not treated as a refusal; failures are counted from the manifests instead.
    if (job.empty() || (!options.wait && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))) {
        std::fprintf(stderr, "cohort-sweep: sbatch refused %s\n", script.c_str());
        return -1;
    }
    std::uint64_t done = 0, failed = 0;
    // Without --wait the runs are still queued, so 0 is returned now and status counts them later.
    if (!options.wait) {
        std::fprintf(stderr,
                     "cohort-sweep: submitted Slurm job %s: %llu array tasks of up to %llu runs; "
                     "`cohort-sweep status %s` shows where it is\n",
                     job.c_str(), static_cast<unsigned long long>(attempt.chunks),
                     static_cast<unsigned long long>(perChunk), e.file.c_str());
        return 0;
    }
    countAttempt(attempt, done, failed);
    return static_cast<long long>(failed);
}

} // namespace cohort::sweep
