// cohort-sweep run as a user runs it: a small turmite study through the
// local pool, GNU parallel and a one-node Slurm cluster, with the merged
// tables compared; resume after a kill; failing runs; bad input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "ArchiveTestSupport.h"

using cohort::test::readFile;
using cohort::test::writeFile;
namespace fs = std::filesystem;

namespace {

// Holds what a shell command left behind: its exit status, or -1 if it did not exit normally, and
// its whole standard output and standard error.
struct Outcome {
    int status;
    std::string out, err;
};

// Counts newline characters, so a text whose last line has no newline counts one line less.
size_t countLines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A stand-in model program: answers --help with its parameters, fails
// with an error message for x = 3, else writes two rows.
const char* const FakeProgram = R"(#!/bin/sh
case " $* " in *" --help "*)
    printf 'Usage: fake [OPTION...]\n\nParameters (--set NAME=VALUE), with their defaults:\n'
    printf '  x                        1\n  stopTime                 3\n'
    exit 0 ;;
esac
dir=; x=; seed=
while [ $# -gt 0 ]; do
    case $1 in
    --output-dir) dir=$2; shift ;;
    --seed) seed=$2; shift ;;
    --set) case $2 in x=*) x=${2#x=} ;; esac; shift ;;
    esac
    shift
done
if [ "$x" = 3 ]; then
    echo "fake: starting" >&2
    echo "fake: x = 3 breaks the model" >&2
    exit 3
fi
mkdir -p "$dir" && printf 'time,y\n0,%s\n1,%s\n' "$x" "$seed" >"$dir/out.csv"
)";

// Each test gets a fresh directory under /tmp that holds the executable fake script. Commands run
// from that directory, and TearDown removes it with everything the sweeps wrote.
class SweepProgramTest : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        char pattern[] = "/tmp/sweep-test-XXXXXX";
        // An ASSERT in SetUp ends the test if no directory can be made.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        writeFile(dir / "fake", FakeProgram);
        // Mode 0755 makes the script executable, so an experiment can name it as ./fake, or as
        // fake when the directory is on PATH.
        chmod((dir / "fake").c_str(), 0755);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The command runs through the shell from inside the test directory, so relative paths in
    // experiments resolve there. Its two streams go to files that are read and then deleted, so
    // the next call starts with none.
    Outcome shell(const std::string& command) {
        std::string line = "cd '" + dir.string() + "' && " + command + " >'" +
                           (dir / ".out").string() + "' 2>'" + (dir / ".err").string() + "'";
        int status = std::system(line.c_str());
        // A command that ends by a signal reports -1 rather than a status.
        Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / ".out"),
                  readFile(dir / ".err")};
        fs::remove(dir / ".out");
        fs::remove(dir / ".err");
        return o;
    }
    // COHORT_SWEEP names the program under test, and args are passed through the shell unquoted.
    Outcome sweep(const std::string& args) { return shell(std::string(COHORT_SWEEP) + " " + args); }

    // A small turmite study: 3 turmite counts x 2 replicates, 6 runs.
    void writeTurmiteStudy(const std::string& name, const std::string& extra = "") {
        // Gives 3 values x 2 replicates = 6 runs. A study file named X.exp gets its outputs in
        // X-sweep, as the paths the tests read show.
        writeFile(dir / name, std::string("# a small turmite study\nprogram = ") + TURMITES +
                                  "\nseed = 11\nreplicates = 2\n" + extra +
                                  "\n[fixed]\nstopTime = 6\nworldXSize = 12\nworldYSize = 12\n"
                                  "[vary]\nnumMites = 1, 3, 9\n");
    }
};

// GNU parallel is given a host list (":" is this machine, 2 jobs at once),
// as a study over ssh would give one.
TEST_F(SweepProgramTest, LocalPoolAndGnuParallelGiveTheSameTable) {
    writeTurmiteStudy("local.exp", "keep = all");
    writeTurmiteStudy("parallel.exp", "keep = all");
    // The local pool runs 2 runs at once. GNU parallel gets tasks of 2 runs each and one host slot
    // of 2 jobs on this machine.
    Outcome local = sweep("local.exp --local -j 2");
    ASSERT_EQ(local.status, 0) << local.err;
    Outcome parallel = sweep("parallel.exp --parallel --sshlogin 2/: --runs-per-task=2");
    ASSERT_EQ(parallel.status, 0) << parallel.err;
    const std::string table = readFile(dir / "local-sweep/results.csv");
    // Both ways of running must give a byte-identical merged table.
    EXPECT_EQ(table, readFile(dir / "parallel-sweep/results.csv"));
    // One row per run and time (0 to 6): run, the varied parameter, seed,
    // then the series.
    EXPECT_EQ(table.substr(0, table.find('\n')),
              "run,numMites,seed,time,symbol_0,symbol_1,symbol_2,symbol_3");
    // With keep = all there is a row per time: the header plus 6 runs x 7 times (0 to 6) = 43
    // lines.
    EXPECT_EQ(countLines(table), 1u + 6 * 7);
    // Run 5 is the second replicate of numMites = 9.
    EXPECT_NE(table.find("\n5,9,"), std::string::npos);
    // The rows went into the workers' files, not a folder per run.
    EXPECT_FALSE(fs::exists(dir / "local-sweep/runs"));
    // The provenance record counts all 6 runs as merged.
    EXPECT_NE(readFile(dir / "local-sweep/provenance.json").find("\"runsMerged\": 6"),
              std::string::npos);
    // A series against the varied parameter: a mean of the 2 replicates at
    // each of the 3 values.
    Outcome plot = sweep("plot local.exp numMites symbol_0 -o plot.svg");
    ASSERT_EQ(plot.status, 0) << plot.err;
    const std::string svg = readFile(dir / "plot.svg");
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    // Scans forward from just past each hit, counting one marker per mean. The 3 values of
    // numMites give 3 means.
    size_t points = 0;
    for (size_t at = 0; (at = svg.find("<circle class=\"mean\"", at)) != std::string::npos; ++at)
        ++points;
    EXPECT_EQ(points, 3u);
    EXPECT_NE(svg.find("<title>9: mean "), std::string::npos);
    EXPECT_NE(svg.find("of 2 runs</title>"), std::string::npos);
    // symbol_9 is no column of the table and ends with status 1. stopTime is fixed, not varied,
    // and ends with status 2.
    EXPECT_EQ(sweep("plot local.exp numMites symbol_9").status, 1);
    EXPECT_EQ(sweep("plot local.exp stopTime symbol_0").status, 2);
    // Run again: nothing to make, the same table.
    Outcome again = sweep("local.exp");
    ASSERT_EQ(again.status, 0) << again.err;
    // Running the finished study again leaves its table unchanged.
    EXPECT_EQ(readFile(dir / "local-sweep/results.csv"), table);
}

TEST_F(SweepProgramTest, SlurmJobArrayGivesTheSameTable) {
    const fs::path cluster = dir / "cluster";
    fs::create_directory(cluster);
    // SLURM_CLUSTER starts or stops a one-node cluster kept under the given folder. Status 77
    // means none can start here; the test then stops whatever had begun and skips.
    Outcome up = shell(std::string(SLURM_CLUSTER) + " start '" + cluster.string() + "'");
    if (up.status == 77) {
        shell(std::string(SLURM_CLUSTER) + " stop '" + cluster.string() + "'");
        GTEST_SKIP() << "no Slurm cluster can start on this machine:\n" << up.err;
    }
    ASSERT_EQ(up.status, 0) << up.err;
    // The destructor stops the cluster whenever the test leaves this scope, including through a
    // failed ASSERT.
    struct Stop {
        std::function<void()> f;
        ~Stop() { f(); }
    } stop{[&] { shell(std::string(SLURM_CLUSTER) + " stop '" + cluster.string() + "'"); }};
    // Prefixed to each Slurm-facing command, so the sweep and scontrol talk to this cluster.
    const std::string env = "SLURM_CONF='" + (cluster / "slurm.conf").string() + "' ";

    writeTurmiteStudy("local.exp");
    writeTurmiteStudy("slurm.exp");
    // The reference table comes from the local pool.
    Outcome local = sweep("local.exp -j 2");
    ASSERT_EQ(local.status, 0) << local.err;
    // Submitted held: status sees its runs pending, and the sweep is not
    // submitted twice. Released, status follows it to the end.
    Outcome submitted =
        shell(env + COHORT_SWEEP + " slurm.exp --slurm --runs-per-task 4 --sbatch-option --hold");
    ASSERT_EQ(submitted.status, 0) << submitted.err;
    // 6 runs in tasks of up to 4 runs make 2 array tasks, numbered 0 to 1 in the batch script of
    // the first attempt.
    EXPECT_NE(submitted.err.find("2 array tasks of up to 4 runs"), std::string::npos)
        << submitted.err;
    EXPECT_NE(readFile(dir / "slurm-sweep/attempt-0001/sweep.sbatch").find("#SBATCH --array=0-1"),
              std::string::npos);
    Outcome held = shell(env + COHORT_SWEEP + " status slurm.exp");
    // While the job is held, all 6 runs show as pending.
    EXPECT_NE(held.out.find("6 runs: 0 done, 0 failed, 0 running, 6 pending in Slurm"),
              std::string::npos)
        << held.out;
    Outcome twice = shell(env + COHORT_SWEEP + " slurm.exp --slurm");
    // Submitting again while the first job is queued is refused with status 2.
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("is still queued or running"), std::string::npos) << twice.err;
    // Only the first line of the jobid file is passed to scontrol release.
    const std::string job = readFile(dir / "slurm-sweep/attempt-0001/jobid");
    ASSERT_EQ(shell(env + "scontrol release " + job.substr(0, job.find('\n'))).status, 0);
    Outcome status;
    // Polls every 200 ms for up to 600 tries, about two minutes in all, until status exits 0.
    for (int i = 0; i < 600; ++i) {
        status = shell(env + COHORT_SWEEP + " status slurm.exp");
        if (status.status == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(status.status, 0) << status.out << status.err;
    EXPECT_NE(status.out.find("6 runs: 6 done, 0 failed, 0 running, 0 pending in Slurm"),
              std::string::npos)
        << status.out;
    Outcome merged = sweep("merge slurm.exp");
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(readFile(dir / "slurm-sweep/results.csv"), readFile(dir / "local-sweep/results.csv"));
    // This study has no keep = all, so its table holds one row per run: the header plus 6 lines.
    EXPECT_EQ(countLines(readFile(dir / "slurm-sweep/results.csv")), 7u);
}

TEST_F(SweepProgramTest, ResumeAfterAKillGivesByteIdenticalOutput) {
    writeTurmiteStudy("whole.exp", "keep = all");
    writeTurmiteStudy("cut.exp", "keep = all");
    Outcome whole = sweep("whole.exp -j 1");
    ASSERT_EQ(whole.status, 0) << whole.err;

    // The sweep in a process group of its own, killed (with its runs) once
    // two runs are done.
    // Its scratch folders, which a killed sweep cannot remove, in ours.
    fs::create_directory(dir / "tmp");
    const std::string tmp = (dir / "tmp").string();
    // The child becomes leader of its own process group, so one kill reaches the sweep and every
    // run it started.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(dir.c_str()) != 0) _exit(127);
        // The child's error output is discarded so the killed sweep writes nothing into the test's
        // output.
        if (!freopen("/dev/null", "w", stderr)) _exit(127);
        // TMPDIR points the sweep's scratch folders into the test directory, so TearDown removes
        // what the kill leaves behind.
        setenv("TMPDIR", tmp.c_str(), 1);
        execl(COHORT_SWEEP, COHORT_SWEEP, "cut.exp", "-j", "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    // setpgid is called from both sides, so the group exists before kill(-pid) whichever process
    // runs first.
    setpgid(pid, pid);
    const fs::path manifest = dir / "cut-sweep/attempt-0001/w0.manifest";
    // Waits in 5 ms steps, up to 60 seconds, until the first worker's manifest has 2 lines, one
    // for each finished run.
    for (int i = 0; i < 12000 && countLines(readFile(manifest)) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A negative pid sends SIGKILL to the whole group.
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_GE(countLines(readFile(manifest)), 2u);
    // Fewer than 6 lines means the kill came before the sweep finished, so a resume has something
    // left to do.
    ASSERT_LT(countLines(readFile(manifest)), 6u) << "the sweep ended before it was killed";
    EXPECT_FALSE(fs::exists(dir / "cut-sweep/results.csv"));

    // The resume uses a different worker count, yet it must still give byte-identical results.
    Outcome resumed = sweep("cut.exp -j 2");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("runs are done; making the other"), std::string::npos)
        << resumed.err;
    // Only what was missing ran again.
    EXPECT_EQ(countLines(readFile(dir / "cut-sweep/attempt-0002/pending")),
              6 - countLines(readFile(manifest)));
    // Table and provenance must both match the uninterrupted sweep byte for byte.
    EXPECT_EQ(readFile(dir / "cut-sweep/results.csv"), readFile(dir / "whole-sweep/results.csv"));
    EXPECT_EQ(readFile(dir / "cut-sweep/provenance.json"),
              readFile(dir / "whole-sweep/provenance.json"));
}

TEST_F(SweepProgramTest, AFailingRunIsReportedAndTheOthersGoOn) {
    // x takes 1 to 5, so runs 0 to 4 are made, and run 2 gets x = 3, the value the script fails
    // on.
    writeFile(dir / "fail.exp", "program = ./fake\ndata = out.csv\nseed = 5\n[vary]\nx = 1 .. 5\n");
    Outcome o = sweep("fail.exp -j 2");
    // Status 1 means the sweep ran but a run failed.
    EXPECT_EQ(o.status, 1);
    // Its command line and the end of its error output.
    EXPECT_NE(o.err.find("run 2 failed (exit status 3)"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("--set x=3"), std::string::npos) << o.err;
    // Each line of the failed run's error output is quoted with "| " in front of it.
    EXPECT_NE(o.err.find("| fake: x = 3 breaks the model"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("1 of 5 runs are not done (1 failed)"), std::string::npos) << o.err;
    Outcome status = sweep("status fail.exp");
    EXPECT_EQ(status.status, 1);
    // The status command also exits 1 while a failed run remains.
    EXPECT_NE(status.out.find("5 runs: 4 done, 1 failed"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("failed: run 2:"), std::string::npos) << status.out;
    // Run again on a terminal: only the failed run is made again, and the
    // progress line counts it.
    Outcome tty = shell("script -qec '" + std::string(COHORT_SWEEP) + " fail.exp' /dev/null");
    // script -qec runs the sweep on a pseudo-terminal, where it shows its progress line. That
    // output arrives in .out, not .err.
    EXPECT_EQ(tty.status, 1);
    EXPECT_NE(tty.out.find("4 of 5 runs are done; making the other 1"), std::string::npos)
        << tty.out;
    EXPECT_NE(tty.out.find("cohort-sweep: 4 of 5 runs done, 1 failed"), std::string::npos)
        << tty.out;
    // No table of a study with a hole, unless asked.
    EXPECT_EQ(sweep("merge fail.exp").status, 1);
    // With --partial, the merge writes a table from the runs that are done.
    Outcome partial = sweep("merge fail.exp --partial");
    ASSERT_EQ(partial.status, 0) << partial.err;
    std::string table = readFile(dir / "fail-sweep/results.csv");
    // The table has the header plus one row for each of the 4 finished runs, and run 2 has none.
    EXPECT_EQ(countLines(table), 1u + 4);
    EXPECT_EQ(table.find("\n2,"), std::string::npos);
    // Run 4 carries x = 5.
    EXPECT_NE(table.find("\n4,5,"), std::string::npos);
}

TEST_F(SweepProgramTest, BadInputStartsNothing) {
    struct Case {
        std::string experiment, message;
    };
    // Each case must end with status 2 and its message, and must make no bad-sweep folder.
    const std::vector<Case> cases = {
        {"program = fake\ndata = out.csv\n[vary]\nx = 1, 2\ny = 3\n",
         "bad.exp:5: fake has no parameter \"y\" (its parameters: x, stopTime)"},
        {"program = fake\n[fixed]\nstoptime = 3\n",
         "bad.exp:3: fake has no parameter \"stoptime\""},
        {"program = fake\n[vary]\nx = 1 ..\n", "bad.exp:3: x: the range's end \"\" is no number"},
        {"program = /bin/true\n", "true --help lists no parameters"},
    };
    for (const auto& c : cases) {
        writeFile(dir / "bad.exp", c.experiment);
        // The test directory goes first on PATH, so program = fake finds the script.
        Outcome o = shell("PATH=\"$PWD:$PATH\" " + std::string(COHORT_SWEEP) + " bad.exp");
        EXPECT_EQ(o.status, 2) << c.experiment;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir / "bad-sweep")) << c.experiment;
    }
    // Usage mistakes in the arguments also end with status 2, before any file is read.
    const std::vector<std::pair<std::string, std::string>> usages = {
        {"--bogus x.exp", "unknown option --bogus"},
        {"x.exp -j 0", "-j takes a whole number"},
        {"x.exp --quiet=yes", "--quiet takes no value"},
        {"x.exp --local --slurm", "exclude each other"},
        {"x.exp --sshlogin host", "--sshlogin needs --parallel"},
        {"plot x.exp numMites", "plot takes a parameter and a series"},
    };
    for (const auto& [args, message] : usages) {
        Outcome usage = sweep(args);
        EXPECT_EQ(usage.status, 2) << args;
        EXPECT_NE(usage.err.find(message), std::string::npos) << usage.err;
    }
    // An experiment file that does not exist also gives status 2.
    EXPECT_EQ(sweep("no-such.exp").status, 2);
}

TEST_F(SweepProgramTest, AnotherExperimentsFolderIsRefused) {
    writeFile(dir / "a.exp", "program = ./fake\ndata = out.csv\n[vary]\nx = 1, 2\n");
    ASSERT_EQ(sweep("a.exp --out shared").status, 0);
    const std::string before = readFile(dir / "shared/results.csv");
    // An edited experiment, or another file, into the same folder.
    writeFile(dir / "b.exp", "program = ./fake\ndata = out.csv\n[vary]\nx = 1, 4\n");
    // The run is refused with status 2, and the table already there and the attempt count stay as
    // they were.
    Outcome o = sweep("b.exp --out shared");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("holds the outputs of another experiment"), std::string::npos) << o.err;
    EXPECT_EQ(sweep("merge b.exp --out shared").status, 2);
    EXPECT_EQ(readFile(dir / "shared/results.csv"), before);
    EXPECT_FALSE(fs::exists(dir / "shared/attempt-0002"));
    // A folder of other files is no sweep's either.
    fs::create_directory(dir / "papers");
    writeFile(dir / "papers/draft.txt", "text");
    // The refusal leaves the other files in the folder untouched.
    EXPECT_EQ(sweep("a.exp --out papers").status, 2);
    EXPECT_EQ(readFile(dir / "papers/draft.txt"), "text");
}

} // namespace

namespace {

TEST_F(SweepProgramTest, KeptRunFoldersAndCheckedRows) {
    // keep_runs: each run's own folder stays, the table is the same.
    writeFile(dir / "kept.exp", "program = ./fake\ndata = out.csv\nkeep = all\nkeep_runs = yes\n"
                                "[vary]\nx = 1, 2\n");
    writeFile(dir / "plain.exp",
              "program = ./fake\ndata = out.csv\nkeep = all\n[vary]\nx = 1, 2\n");
    ASSERT_EQ(sweep("kept.exp").status, 0);
    ASSERT_EQ(sweep("plain.exp").status, 0);
    // Run folders have ten-digit numbers, and this is run 1 of runs 0 and 1.
    EXPECT_TRUE(fs::exists(dir / "kept-sweep/runs/0000000001/out.csv"));
    EXPECT_EQ(readFile(dir / "kept-sweep/results.csv"), readFile(dir / "plain-sweep/results.csv"));
    // The first 20 characters hold the header and the start of run 0's row.
    EXPECT_EQ(readFile(dir / "plain-sweep/results.csv").substr(0, 20), "run,x,seed,time,y\n0,");

    // A row changed after its run is caught by its checksum, and the
    // table made before stays.
    const std::string table = readFile(dir / "plain-sweep/results.csv");
    fs::path rows;
    // Picks a non-empty .csv file from the first attempt, one that holds the runs' rows.
    for (const auto& entry : fs::directory_iterator(dir / "plain-sweep/attempt-0001"))
        if (entry.path().extension() == ".csv" && fs::file_size(entry.path()) > 0)
            rows = entry.path();
    ASSERT_FALSE(rows.empty());
    std::string text = readFile(rows);
    // Changes the character before the final newline to 8 if it was 7, and to 7 otherwise, so the
    // file surely differs.
    text[text.size() - 2] = text[text.size() - 2] == '7' ? '8' : '7';
    writeFile(rows, text);
    Outcome merged = sweep("merge plain.exp");
    // The merge fails with status 1 and leaves the table made before in place.
    EXPECT_EQ(merged.status, 1);
    EXPECT_NE(merged.err.find("do not match their checksum"), std::string::npos) << merged.err;
    EXPECT_EQ(readFile(dir / "plain-sweep/results.csv"), table);
}

} // namespace
