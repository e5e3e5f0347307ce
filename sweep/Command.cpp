/*
 * Starts an outside program directly with posix_spawnp, looked up on PATH and given this process's
 * environment, and waits for it. When output is given, its standard output comes back through a
 * pipe read to the end before the wait begins, so poll is only called once that output is closed.
 * When poll is given, the wait does not block: it checks the child, calls poll and sleeps 200 ms
 * until the child ends. selfPath reads /proc/self/exe, falling back to the bare name.
 */
#include "Command.h"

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

extern char** environ;

namespace cohort::sweep {

std::string selfPath() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "cohort-sweep";
    return std::string(path, static_cast<size_t>(n));
}

int runCommand(const std::vector<std::string>& words, const std::function<void()>& poll,
               std::string* output) {
    std::vector<char*> argv;
    std::vector<std::string> copy = words;
    for (auto& w : copy)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (output) {
        // O_CLOEXEC keeps the pipe out of the child apart from the dup2 onto its standard output.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_adddup2(&files, pipeFds[1], 1);
    }
    pid_t pid = -1;
    int error = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // Closing the parent's write end lets read see end-of-file once the child is done writing.
    if (output) close(pipeFds[1]);
    if (error != 0) {
        if (output) close(pipeFds[0]);
        errno = error;
        return -1;
    }
    if (output) {
        char buffer[4096];
        ssize_t n;
        // Reading everything first keeps a talkative child from blocking on a full pipe;
        // interrupted reads are retried.
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) output->append(buffer, static_cast<size_t>(n));
        close(pipeFds[0]);
    }
    int status = 0;
    for (;;) {
        // WNOHANG only when poll is given; otherwise the wait blocks until the child ends.
        pid_t got = waitpid(pid, &status, poll ? WNOHANG : 0);
        if (got == pid) return status;
        if (got < 0 && errno != EINTR) return -1;
        if (got == 0) {
            poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
}

} // namespace cohort::sweep
