// The engines that run chunks of an attempt's pending list: GNU parallel
// and Slurm, and the chunk itself as one of their jobs runs it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "Backends.h"
#include "Progress.h"
#include "Text.h"
#include "Worker.h"

extern char** environ;

namespace cohort::sweep {

// readlink writes no terminating NUL, so the length it answers builds the string; one byte is kept
// spare, and a failure falls back to the bare program name.
std::string selfPath() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "cohort-sweep";
    return std::string(path, static_cast<size_t>(n));
}

namespace {

// Runs `words` with its output as ours; answers its wait status, or -1 when
// it could not start. `poll` is called every 200 ms while it runs.
int runCommand(const std::vector<std::string>& words, const std::function<void()>& poll = {},
               std::string* output = nullptr) {
    // The words are copied so that data() gives the writable char pointers that the argv of
    // posix_spawnp takes.
    std::vector<char*> argv;
    std::vector<std::string> copy = words;
    for (auto& w : copy)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (output) {
        // O_CLOEXEC keeps the pipe's ends out of the child beyond the dup2 onto its standard
        // output.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_adddup2(&files, pipeFds[1], 1);
    }
    pid_t pid = -1;
    int error = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // The parent's write end is closed at once, so the read loop sees end-of-file once the child
    // closes its output.
    if (output) close(pipeFds[1]);
    if (error != 0) {
        if (output) close(pipeFds[0]);
        errno = error;
        return -1;
    }
    if (output) {
        char buffer[4096];
        ssize_t n;
        // Reading to the end before waiting keeps a child with much output from blocking on a full
        // pipe; an interrupted read is retried.
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) output->append(buffer, static_cast<size_t>(n));
        close(pipeFds[0]);
    }
    int status = 0;
    for (;;) {
        // Without poll the wait blocks; with it, WNOHANG lets the loop call poll and sleep 200 ms
        // between checks.
        pid_t got = waitpid(pid, &status, poll ? WNOHANG : 0);
        if (got == pid) return status;
        if (got < 0 && errno != EINTR) return -1;
        if (got == 0) {
            poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
}

// Example: 10 pending runs and at most 4 chunks give (10 + 3) / 4 = 3 runs per chunk; any pending
// count gives at least 1.
std::uint64_t chooseRunsPerTask(std::uint64_t pending, std::uint64_t given, std::uint64_t most) {
    if (given) return given;
    return std::max<std::uint64_t>(1, (pending + most - 1) / most);
}

// Done and failed runs of an attempt so far, from its manifests.
void countAttempt(const Attempt& a, std::uint64_t& done, std::uint64_t& failed) {
    done = failed = 0;
    for (const auto& w : a.workerNames()) {
        std::ifstream in(a.dir + "/" + w + ".manifest");
        std::string line;
        while (std::getline(in, line)) {
            // getline sets eof only on a last line with no newline, a line still being written, so
            // it is left uncounted until complete.
            if (in.eof()) break;
            // Any finished line not marked done counts as failed.
            if (line.find("\tdone\t") != std::string::npos)
                ++done;
            else
                ++failed;
        }
    }
}

} // namespace

// Reloads the experiment from the sweep's folder, checks it is the one the sweep was made for,
// then runs this chunk's positions of the attempt's pending list under a worker named after the
// chunk; answers 0, or 1 with the error on standard error.
int runChunk(const std::string& sweepDir, int attemptNumber, std::uint64_t chunk) {
    try {
        SweepDir dir(sweepDir);
        std::string text, program;
        if (!readFile(sweepDir + "/experiment.txt", text) ||
            !readFile(sweepDir + "/program", program))
            throw std::runtime_error(sweepDir + " is no sweep's folder");
        Experiment e = parseExperiment(sweepDir + "/experiment.txt", text, false);
        // The stored program path replaces the program text, as it was found when the sweep began;
        // parseExperiment is told not to look it up.
        e.programPath = trim(program);
        // identity hashes the program text and settings, not the path, so a changed experiment
        // file stops the chunk before any run.
        if (e.identity() != dir.storedIdentity())
            throw std::runtime_error(sweepDir + ": the experiment changed under the sweep (" + e.identity() + " is not " + dir.storedIdentity() + ")");
        const Attempt* attempt = nullptr;
        auto attempts = dir.attempts();
        // Only chunked attempts qualify; if several carried the number, the last would win.
        for (const auto& a : attempts)
            if (a.number == attemptNumber && a.chunked) attempt = &a;
        if (!attempt || chunk >= attempt->chunks)
            throw std::runtime_error("no chunk " + std::to_string(chunk) + " in attempt " +
                                     std::to_string(attemptNumber) + " of " + sweepDir);
        // A chunk run again (a requeued task) starts its files afresh.
        const std::string base = attempt->dir + "/c" + std::to_string(chunk);
        // Each unlink of a file not yet there simply fails, which is ignored.
        unlink((base + ".csv").c_str());
        unlink((base + ".manifest").c_str());
        unlink((base + ".failures").c_str());
        Worker worker(e, sweepDir, *attempt, "c" + std::to_string(chunk));
        std::uint64_t index = 0;
        // Positions run from chunk × perChunk up to the next chunk's start, stopping early as soon
        // as pendingRun answers false; it sets the run index that worker.run gets.
        for (std::uint64_t p = chunk * attempt->perChunk;
             p < (chunk + 1) * attempt->perChunk && pendingRun(*attempt, p, index); ++p)
            worker.run(index);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cohort-sweep worker: %s\n", error.what());
        return 1;
    }
}

long long runParallel(const Experiment& e, SweepDir& dir, const std::vector<std::uint64_t>& pending,
                      std::uint64_t doneBefore, const SweepOptions& options) {
    unsigned jobs = options.jobs;
    // sysconf answers -1 on failure, which max turns into 1 job.
    if (jobs == 0) jobs = static_cast<unsigned>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    // A few chunks per job slot keep the slots busy to the end.
    const std::uint64_t perChunk = chooseRunsPerTask(pending.size(), options.runsPerTask,
                                                     std::max<std::uint64_t>(1, 4ULL * jobs * std::max<size_t>(1, options.sshLogins.size())));
    Attempt attempt = dir.newAttempt(true, 0, perChunk, pending);
    std::string chunkList;
    // One chunk number per line: parallel's -a reads each line as the argument that replaces {} in
    // the command.
    for (std::uint64_t c = 0; c < attempt.chunks; ++c)
        chunkList += std::to_string(c) + "\n";
    if (!writeFileAtomically(attempt.dir + "/chunks", chunkList)) {
        std::fprintf(stderr, "cohort-sweep: cannot write in %s\n", attempt.dir.c_str());
        return -1;
    }
    // -q: parallel hands the words to a shell, quoted, so no path is read
    // as shell text.
    std::vector<std::string> words = {"parallel", "--will-cite", "-q", "--halt", "never", "-j",
                                      std::to_string(jobs)};
    for (const auto& login : options.sshLogins) {
        words.push_back("--sshlogin");
        words.push_back(login);
    }
    words.insert(words.end(), {"-a", attempt.dir + "/chunks", selfPath(), "worker",
                               absolutePath(dir.dir()), std::to_string(attempt.number), "{}"});
    Progress progress(e.runs(), doneBefore, pending.size(), options.quiet);
    std::uint64_t done = 0, failed = 0;
    // While parallel runs, the manifests are counted every 200 ms to move the progress line.
    int status = runCommand(words, [&] {
        countAttempt(attempt, done, failed);
        progress.update(done, failed);
    });
    // A last count after parallel ends picks up the lines written since the final poll.
    countAttempt(attempt, done, failed);
    progress.update(done, failed, true);
    progress.finish();
    // errno here is the one runCommand set when the spawn failed.
    if (status < 0) {
        std::fprintf(stderr, "cohort-sweep: cannot start GNU parallel (Debian package parallel): %s\n",
                     std::strerror(errno));
        return -1;
    }
    // A failed or killed parallel is reported but still answers the manifests' failure count, not
    // -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "cohort-sweep: GNU parallel ended with status %d: some chunks did not "
                             "run to their end\n",
                     WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return static_cast<long long>(failed);
}

long long runSlurm(const Experiment& e, SweepDir& dir, const std::vector<std::uint64_t>& pending,
                   const SweepOptions& options) {
    (void)e;
    // Slurm's default MaxArraySize is 1001: at most 1000 tasks unless told.
    const std::uint64_t perChunk = chooseRunsPerTask(pending.size(), options.runsPerTask, 1000);
    Attempt attempt = dir.newAttempt(true, 0, perChunk, pending);
    const std::string script = attempt.dir + "/sweep.sbatch";
    std::string text = "#!/bin/sh\n";
    text += "#SBATCH --job-name=cohort-sweep\n";
    // Array task numbers 0 to chunks - 1 are the chunk numbers the worker command takes.
    text += "#SBATCH --array=0-" + std::to_string(attempt.chunks - 1) + "\n";
    text += "#SBATCH --ntasks=1\n";
    // %A and %a are Slurm's job and array task numbers, so each task writes its own output file.
    text += "#SBATCH --output=" + absolutePath(attempt.dir) + "/slurm-%A_%a.out\n";
    text += "# Each array task makes one chunk of " + std::to_string(perChunk) +
            " runs of the attempt's pending list.\n";
    // The script is read by sh, so the program and folder paths are shell-quoted; the task number
    // comes from SLURM_ARRAY_TASK_ID.
    text += "exec " + shellQuote(selfPath()) + " worker " + shellQuote(absolutePath(dir.dir())) +
            " " + std::to_string(attempt.number) + " \"$SLURM_ARRAY_TASK_ID\"\n";
    if (!writeFileAtomically(script, text)) {
        std::fprintf(stderr, "cohort-sweep: cannot write %s\n", script.c_str());
        return -1;
    }
    // --parsable makes sbatch print just the job number, optionally followed by ';' and the
    // cluster name.
    std::vector<std::string> words = {"sbatch", "--parsable"};
    if (options.wait) words.push_back("--wait");
    for (const auto& o : options.sbatchOptions)
        words.push_back(o);
    words.push_back(script);
    std::string output;
    int status = runCommand(words, {}, &output);
    if (status < 0) {
        std::fprintf(stderr, "cohort-sweep: cannot start sbatch (Debian package slurm-client): %s\n",
                     std::strerror(errno));
        return -1;
    }
    std::string job = trim(output.substr(0, output.find_first_of(";\n")));
    // The job number is kept in the attempt's folder whenever sbatch printed one, even if the
    // submission is refused below.
    if (!job.empty()) writeFileAtomically(attempt.dir + "/jobid", job + "\n");
    // With --wait sbatch exits with the job's status, so a nonzero status then means failed runs,
    // not a refused submission.
    if (job.empty() || (!options.wait && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))) {
        std::fprintf(stderr, "cohort-sweep: sbatch refused %s\n", script.c_str());
        return -1;
    }
    std::uint64_t done = 0, failed = 0;
    if (!options.wait) {
        std::fprintf(stderr,
                     "cohort-sweep: submitted Slurm job %s: %llu array tasks of up to %llu runs; "
                     "`cohort-sweep status %s` shows where it is\n",
                     job.c_str(), static_cast<unsigned long long>(attempt.chunks),
                     static_cast<unsigned long long>(perChunk), e.file.c_str());
        return 0;
    }
    // With --wait the job has ended, so the manifests hold the whole attempt.
    countAttempt(attempt, done, failed);
    return static_cast<long long>(failed);
}

} // namespace cohort::sweep
