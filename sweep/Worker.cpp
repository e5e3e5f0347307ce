/*
 * Runs one experiment run at a time as a child process and turns its output into an appended block
 * of rows plus a manifest line. start spawns the program with standard input and output on
 * /dev/null and standard error going to a file in the worker's private scratch folder. finish
 * takes the wait status and either records a failure or calls collect, which reads the run's data
 * file, keeps the chosen columns and prefixes each row with the index, varied values and seed. The
 * block is appended to the worker's rows file, and a manifest entry records its offset, length,
 * row count and checksums. Calls must go start then finish, and running holds the run's index in
 * between.
 */
#include "Worker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "Text.h"

extern char** environ;

namespace cohort::sweep {

namespace {

// The end of a run's error output that a failure report shows.
std::string errorTail(const std::string& path) {
    std::string text;
    if (!readFile(path, text)) return "";
    // Only the last 2000 bytes are considered, and then at most the last 12 lines of those.
    constexpr size_t MaxBytes = 2000, MaxLines = 12;
    if (text.size() > MaxBytes) text = text.substr(text.size() - MaxBytes);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    // Shown on a terminal: no control sequences of the program's.
    for (char& c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7f) c = '?';
    size_t lines = 0, at = text.size();
    while (at > 0) {
        size_t nl = text.rfind('\n', at - 1);
        if (nl == std::string::npos) break;
        if (++lines == MaxLines) {
            text = text.substr(nl + 1);
            break;
        }
        at = nl;
    }
    return text;
}

// The first file run.json lists: "files": ["...", ...].
std::string firstListedFile(const std::string& runJson) {
    // A plain text scan, not a JSON parse: it takes the first quoted string after the first [ that
    // follows "files".
    size_t at = runJson.find("\"files\"");
    if (at == std::string::npos) return "";
    at = runJson.find('[', at);
    if (at == std::string::npos) return "";
    at = runJson.find('"', at);
    if (at == std::string::npos) return "";
    std::string name;
    for (size_t i = at + 1; i < runJson.size(); ++i) {
        char c = runJson[i];
        if (c == '"') return name;
        // Only \n and \t are decoded. Any other escaped character, such as \" or \\, stands for
        // itself.
        if (c == '\\' && i + 1 < runJson.size()) {
            char e = runJson[++i];
            name += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            name += c;
        }
    }
    return "";
}

// Gives "3" for a run that exited with 3 and "signal 9" for one killed by SIGKILL. fail and the
// manifest store this text.
std::string exitText(int status) {
    if (WIFEXITED(status)) return std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

int openAppend(const std::string& path) {
    // With O_APPEND every write lands at the current end of the file. A failure to open throws and
    // is fatal to the worker.
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    return fd;
}

} // namespace

// Built on the first call and cached in statics. pointers refers into the strings of texts, and
// all strings are added before any pointer is taken, so no later growth of texts moves them.
char** runEnvironment() {
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    if (pointers.empty()) {
        // Inherited COHORT_INHIBIT_ARCHIVER_LOAD and DISPLAY entries are dropped by prefix (29 and
        // 8 are the lengths of those prefixes). The inhibit variable is then added once with the
        // value 1.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "COHORT_INHIBIT_ARCHIVER_LOAD=", 29) != 0 &&
                std::strncmp(*e, "DISPLAY=", 8) != 0)
                texts.emplace_back(*e);
        texts.emplace_back("COHORT_INHIBIT_ARCHIVER_LOAD=1");
        for (auto& t : texts)
            pointers.push_back(t.data());
        pointers.push_back(nullptr);
    }
    return pointers.data();
}

Worker::Worker(const Experiment& e, const std::string& dir, const Attempt& attempt,
               const std::string& workerName)
    : experiment(e), sweepDir(dir), name(workerName) {
    // Each file is named after the worker inside the attempt folder, so workers with different
    // names write different files.
    rowsPath = attempt.dir + "/" + name + ".csv";
    manifestPath = attempt.dir + "/" + name + ".manifest";
    failuresPath = attempt.dir + "/" + name + ".failures";
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces XXXXXX in place with a unique suffix, which is why pattern then names the
    // new folder.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cohort-sweep-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder " + pattern + ": " +
                                 std::strerror(errno));
    scratch = pattern;
    errPath = scratch + "/stderr";
    rowsFd = openAppend(rowsPath);
    manifestFd = openAppend(manifestPath);
}

// Removing the scratch folder also removes the scratch run folder and the last run's error output.
// Errors are ignored.
Worker::~Worker() {
    if (rowsFd >= 0) close(rowsFd);
    if (manifestFd >= 0) close(manifestFd);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

pid_t Worker::start(std::uint64_t index) {
    running = static_cast<std::int64_t>(index);
    // With keep_runs, the run folder sits in the sweep folder, named by the index padded to ten
    // digits, as in runs/0000000042. Otherwise a single scratch run folder is reused for every
    // run.
    if (experiment.keepRuns) {
        char name[32];
        std::snprintf(name, sizeof name, "/runs/%010llu", static_cast<unsigned long long>(index));
        runDir = sweepDir + name;
    } else {
        runDir = scratch + "/run";
    }
    std::error_code ignored;
    std::filesystem::remove_all(runDir, ignored); // a run cut off earlier starts afresh
    command = experiment.commandOf(index, runDir);

    // Standard error is truncated for each run, so the error tail that fail shows comes from this
    // run only.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv;
    for (auto& w : command)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program. The error comes
    // back as the return value, not in errno.
    int error = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), runEnvironment());
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        fail(index, "not started",
             std::string("cannot start the program: ") + std::strerror(error));
        // running was set so that fail could report the index. It is cleared because no process
        // exists to finish.
        running = -1;
        return -1;
    }
    return pid;
}

bool Worker::finish(int waitStatus) {
    // Precondition: a start that returned a process id, with no abandon since. running is cleared
    // before anything can fail, which frees the worker for its next run.
    const auto index = static_cast<std::uint64_t>(running);
    running = -1;
    if (!(WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0)) {
        fail(index, exitText(waitStatus), "");
        return false;
    }
    ManifestEntry entry;
    std::string problem;
    if (!collect(index, problem, entry)) {
        // Exit text "0" tells fail that the program succeeded and the problem lies in its output.
        fail(index, "0", problem);
        return false;
    }
    if (!writeAll(manifestFd, entry.line()))
        throw std::runtime_error("cannot write " + manifestPath + ": " + std::strerror(errno));
    // A failed run's scratch folder stays until the next start or the destructor removes it.
    if (!experiment.keepRuns) {
        std::error_code ignored;
        std::filesystem::remove_all(runDir, ignored);
    }
    return true;
}

bool Worker::run(std::uint64_t index) {
    pid_t pid = start(index);
    if (pid < 0) return false;
    int status = 0;
    // waitpid is retried when a signal interrupts it. Any other error throws.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    return finish(status);
}

bool Worker::collect(std::uint64_t index, std::string& problem, ManifestEntry& entry) {
    std::string runJson, data;
    Checksum jsonSum, dataSum;
    const bool haveJson = readFile(runDir + "/run.json", runJson);
    // A data file named in the experiment wins. Otherwise the first file run.json lists is used,
    // cut to its last path part: out/data.csv gives data.csv, and a bare name stays whole because
    // npos + 1 is 0.
    std::string dataName = experiment.dataFile;
    if (dataName.empty()) {
        std::string listed = haveJson ? firstListedFile(runJson) : "";
        if (listed.empty()) {
            problem = "the run wrote no run.json naming its data file (give data = FILE)";
            return false;
        }
        dataName = listed.substr(listed.find_last_of('/') + 1);
    }
    if (!readFile(runDir + "/" + dataName, data)) {
        problem = "the run wrote no data file " + dataName + ": " + std::strerror(errno);
        return false;
    }
    jsonSum.add(runJson);
    dataSum.add(data);

    // The header, and which of its columns are kept (time, the first,
    // always).
    size_t headerEnd = data.find('\n');
    if (headerEnd == std::string::npos) {
        problem = "the data file " + dataName + " has no header line";
        return false;
    }
    auto header = split(trim(std::string_view(data).substr(0, headerEnd)), ',');
    // Column 0 comes first and is never added twice. With header time,a,b,c and series c,a, kept
    // is 0,3,1 and columns is time,c,a.
    std::vector<size_t> kept = {0};
    if (experiment.series.empty()) {
        for (size_t i = 1; i < header.size(); ++i)
            kept.push_back(i);
    } else {
        for (const auto& s : experiment.series) {
            size_t i = 0;
            while (i < header.size() && header[i] != s)
                ++i;
            if (i == header.size()) {
                problem = "the data file " + dataName + " has no column \"" + s + "\" (it has " +
                          trim(std::string_view(data).substr(0, headerEnd)) + ")";
                return false;
            }
            if (i != 0) kept.push_back(i);
        }
    }
    std::string columns;
    for (size_t k : kept)
        columns += (columns.empty() ? "" : ",") + header[k];

    // Each row is prefixed with the index, every varied value and the seed, for example
    // 7,0.5,2,12345 for run 7.
    std::string prefix = std::to_string(index) + ",";
    auto values = experiment.valuesOf(index);
    for (const auto& v : values)
        prefix += v + ",";
    const std::uint32_t seed = experiment.seedOf(index);
    prefix += std::to_string(seed);

    std::string block;
    std::uint64_t rows = 0;
    std::string_view rest = std::string_view(data).substr(headerEnd + 1);
    std::string_view last;
    auto emit = [&](std::string_view line) -> bool {
        auto fields = split(line, ',');
        block += prefix;
        for (size_t k : kept) {
            // A short row fails the whole run, and nothing has been written yet because the block
            // is only written once every row has passed.
            if (k >= fields.size()) {
                problem = "a row of " + dataName + " has fewer fields than its header";
                return false;
            }
            block += ',';
            block += fields[k];
        }
        block += '\n';
        ++rows;
        return true;
    };
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        // A CR before the newline is dropped and blank lines are skipped, so CRLF files and a
        // final newline both parse.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // keepAll emits every row. Otherwise only the last non-blank row is emitted, after the
        // loop.
        if (experiment.keepAll) {
            if (!emit(line)) return false;
        } else {
            last = line;
        }
    }
    if (!experiment.keepAll && !last.empty() && !emit(last)) return false;
    if (rows == 0) {
        problem = "the data file " + dataName + " has no rows";
        return false;
    }

    // The offset is taken just before the append. Under O_APPEND the block lands there when this
    // worker is the file's only writer.
    off_t offset = lseek(rowsFd, 0, SEEK_END);
    if (offset < 0 || !writeAll(rowsFd, block))
        throw std::runtime_error("cannot write " + rowsPath + ": " + std::strerror(errno));
    Checksum blockSum;
    blockSum.add(block);
    entry.index = index;
    entry.done = true;
    entry.exit = "0";
    entry.seed = seed;
    entry.offset = static_cast<std::uint64_t>(offset);
    entry.length = block.size();
    entry.rows = rows;
    entry.rowSum = blockSum.hex();
    // files reads as DATA:hex;run.json:hex, and the second part appears only when run.json was
    // read.
    entry.files = dataName + ":" + dataSum.hex() + (haveJson ? ";run.json:" + jsonSum.hex() : "");
    entry.columns = columns;
    // params pairs each varied name with its value, as in rate=0.5;size=2.
    for (size_t i = 0; i < values.size(); ++i)
        entry.params += (i ? ";" : "") + experiment.varied[i].name + "=" + values[i];
    return true;
}

void Worker::fail(std::uint64_t index, const std::string& exit, const std::string& problem) {
    // On a terminal the progress line is cleared first.
    std::string report = std::string(isatty(2) ? "\r\033[K" : "") + "cohort-sweep: run " +
                         std::to_string(index) + " failed (" +
                         (exit == "0" ? problem : "exit status " + exit) +
                         ")\n  command: " + commandLine(command) + "\n";
    // The report's first line shows the problem when exit is "0" and the exit status otherwise.
    std::string tail = errorTail(errPath);
    if (!tail.empty()) {
        report += "  its error output ends:\n";
        for (const auto& line : split(tail, '\n'))
            report += "  | " + line + "\n";
    }
    // A problem that comes with a non-zero exit, such as a spawn error, follows the error tail.
    if (exit != "0" && !problem.empty()) report += "  " + problem + "\n";
    std::fputs(report.c_str(), stderr);
    // The failures file gets the report without the terminal prefix. If that file cannot be
    // opened, the report reaches standard error only.
    int fd = open(failuresPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        writeAll(fd, report.substr(report.find("cohort-sweep: run ")));
        close(fd);
    }
    // Unlike the failures file, the manifest must be written, and an error there throws.
    ManifestEntry entry;
    entry.index = index;
    entry.done = false;
    entry.exit = exit;
    entry.seed = experiment.seedOf(index);
    if (!writeAll(manifestFd, entry.line()))
        throw std::runtime_error("cannot write " + manifestPath + ": " + std::strerror(errno));
}

} // namespace cohort::sweep
