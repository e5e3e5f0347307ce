// --local -j N: N runs at a time, each worker's runs in increasing order.
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

#include "Backends.h"
#include "Progress.h"
#include "Worker.h"

namespace cohort::sweep {

namespace {

// Zero until SIGINT or SIGTERM arrives, then that signal's number; the loop tests it between
// starts and waits.
volatile std::sig_atomic_t stopSignal = 0;
void noteStop(int signal) {
    stopSignal = signal;
}

} // namespace

// Returns the number of failed runs, or -1 when waitpid fails; after a stop signal it does not
// return but re-raises that signal.
long long runLocal(const Experiment& e, SweepDir& dir, const std::vector<std::uint64_t>& pending,
                   std::uint64_t doneBefore, const SweepOptions& options) {
    unsigned jobs = options.jobs;
    // A job count of 0 means one worker per online processor, and at least one.
    if (jobs == 0) jobs = static_cast<unsigned>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    // No more workers than pending runs, yet at least one even when nothing is pending.
    if (jobs > pending.size()) jobs = static_cast<unsigned>(std::max<size_t>(1, pending.size()));
    Attempt attempt = dir.newAttempt(false, jobs, 0, pending);
    std::vector<std::unique_ptr<Worker>> workers;
    for (const auto& name : attempt.workerNames())
        workers.push_back(std::make_unique<Worker>(e, dir.dir(), attempt, name));

    // An interrupt stops the runs under way (their rows are not kept) and
    // leaves the manifests as they are: the next sweep goes on from there.
    struct sigaction action = {}, oldInt = {}, oldTerm = {};
    // sa_flags stays zero, so there is no SA_RESTART: a signal during waitpid makes it fail with
    // EINTR and the loop sees the stop.
    action.sa_handler = noteStop;
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    Progress progress(e.runs(), doneBefore, pending.size(), options.quiet);
    std::map<pid_t, size_t> slotOf;
    size_t next = 0;
    std::uint64_t done = 0, failed = 0;
    progress.update(0, 0, true);
    // After a stop, no new runs start, but the loop keeps reaping until every started child has
    // been waited for.
    while ((next < pending.size() && !stopSignal) || !slotOf.empty()) {
        // Pending runs are handed out in order to idle workers, so each worker's runs come in
        // increasing order.
        for (size_t w = 0; w < workers.size() && next < pending.size() && !stopSignal; ++w) {
            if (workers[w]->busy()) continue;
            pid_t pid = workers[w]->start(pending[next++]);
            // A run whose start fails counts as failed and leaves no child to wait for.
            if (pid < 0)
                ++failed;
            else
                slotOf[pid] = w;
        }
        // When every start failed, nothing can be waited for, so the loop goes back to start more
        // runs or ends.
        if (slotOf.empty()) continue;
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) {
                // Each running child is sent SIGTERM; the loop then reaps them one by one.
                if (stopSignal)
                    for (auto& [child, slot] : slotOf)
                        kill(child, SIGTERM);
                continue;
            }
            std::fprintf(stderr, "cohort-sweep: waitpid: %s\n", std::strerror(errno));
            return -1;
        }
        auto found = slotOf.find(pid);
        // A child that is not one of the workers' runs is ignored.
        if (found == slotOf.end()) continue;
        size_t w = found->second;
        slotOf.erase(found);
        if (stopSignal) {
            workers[w]->abandon();
            continue; // cut off: neither done nor failed
        }
        if (workers[w]->finish(status))
            ++done;
        else
            ++failed;
        progress.update(done, failed);
    }
    progress.update(done, failed, true);
    progress.finish();
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    if (stopSignal) {
        std::fprintf(stderr,
                     "cohort-sweep: stopped by signal %d; %llu runs done in this sweep, "
                     "run it again to go on\n",
                     static_cast<int>(stopSignal), static_cast<unsigned long long>(done));
        // The workers are destroyed first, because the default action of the re-raised signal ends
        // the process without unwinding.
        workers.clear();
        // With the default disposition restored, the process ends by this signal, so its exit
        // status shows the interruption.
        std::signal(stopSignal, SIG_DFL);
        std::raise(stopSignal);
    }
    return static_cast<long long>(failed);
}

} // namespace cohort::sweep
