// --parallel: the attempt's chunks as GNU parallel jobs, on this machine or
// on the hosts of --sshlogin.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Backends.h"
#include "Command.h"
#include "Progress.h"
#include "Text.h"

namespace cohort::sweep {

long long runParallel(const Experiment& e, SweepDir& dir, const std::vector<std::uint64_t>& pending,
                      std::uint64_t doneBefore, const SweepOptions& options) {
    unsigned jobs = options.jobs;
    // When jobs is 0 there is one job slot per online processor; a sysconf answer of -1 or 0 is
    // raised to 1 by the max.
    if (jobs == 0) jobs = static_cast<unsigned>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    // A few chunks per job slot keep the slots busy to the end.
    const std::uint64_t perChunk = runsPerChunk(
        pending.size(), options.runsPerTask,
        std::max<std::uint64_t>(1, 4ULL * jobs * std::max<size_t>(1, options.sshLogins.size())));
    // The attempt is chunked, so its plan reads "chunks K R" and the chunk numbers 0 .. K-1
    // written below match that plan.
    Attempt attempt = dir.newAttempt(true, 0, perChunk, pending);
    // Parallel reads this list with -a and puts each line in place of {}, so each job is one
    // `worker DIR attempt chunk` call.
    std::string chunkList;
    for (std::uint64_t c = 0; c < attempt.chunks; ++c)
        chunkList += std::to_string(c) + "\n";
    if (!writeFileAtomically(attempt.dir + "/chunks", chunkList)) {
        std::fprintf(stderr, "cohort-sweep: cannot write in %s\n", attempt.dir.c_str());
        return -1;
    }
    // -q: parallel hands the words to a shell, quoted, so no path is read
    // as shell text.
    std::vector<std::string> words = {"parallel", "--will-cite",       "-q", "--halt", "never",
                                      "-j",       std::to_string(jobs)};
    for (const auto& login : options.sshLogins) {
        words.push_back("--sshlogin");
        words.push_back(login);
    }
    words.insert(words.end(), {"-a", attempt.dir + "/chunks", selfPath(), "worker",
                               absolutePath(dir.dir()), std::to_string(attempt.number), "{}"});
    Progress progress(e.runs(), doneBefore, pending.size(), options.quiet);
    std::uint64_t done = 0, failed = 0;
    // Each time runCommand calls it, the callback recounts the attempt's manifests; the forced
    // count after the command ends makes the last line exact.
    int status = runCommand(words, [&] {
        countAttempt(attempt, done, failed);
        progress.update(done, failed);
    });
    countAttempt(attempt, done, failed);
    progress.update(done, failed, true);
    progress.finish();
    // A negative status means parallel could not be started, and errno still holds the cause.
    if (status < 0) {
        std::fprintf(stderr,
                     "cohort-sweep: cannot start GNU parallel (Debian package parallel): %s\n",
                     std::strerror(errno));
        return -1;
    }
    // A bad exit is only a warning: the failed count from the manifests is still returned; a
    // signal is shown as 128 plus its number, as a shell does.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr,
                     "cohort-sweep: GNU parallel ended with status %d: some chunks did not "
                     "run to their end\n",
                     WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return static_cast<long long>(failed);
}

} // namespace cohort::sweep
