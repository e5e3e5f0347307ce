// A model program made with ModelProgram, run as a subprocess: its help,
// its data, plot and run.json, reproducibility by seed, the options'
// refusals (which leave an earlier run's files as they were) and what a run
// keeps when an output fails or the process is killed half-way.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"

using cohort::test::readFile;
using cohort::test::writeFile;
namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status; // the exit status, or 128 + the signal
    std::string out, err;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class ModelProgramTest : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        char pattern[] = "/tmp/model-program-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    Outcome run(const std::string& args) {
        std::string line = "cd '" + dir.string() +
                           "' && env -u DISPLAY COHORT_INHIBIT_ARCHIVER_LOAD=1 " +
                           MODEL_PROGRAM_PROBE + " " + args + " >'" + (dir / ".out").string() +
                           "' 2>'" + (dir / ".err").string() + "'";
        int status = std::system(line.c_str());
        Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                        readFile(dir / ".out"), readFile(dir / ".err")};
        fs::remove(dir / ".out");
        fs::remove(dir / ".err");
        return outcome;
    }

    // Every file under the directory with its contents.
    std::map<std::string, std::string> files() {
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file())
                all[fs::relative(entry.path(), dir).string()] = readFile(entry.path());
        return all;
    }
};

TEST_F(ModelProgramTest, HelpListsTheOptionsAndTheParametersWithTheirDefaults) {
    Outcome help = run("--help");
    EXPECT_EQ(help.status, 0) << help.err;
    for (const char* text :
         {"--set=NAME=VALUE", "--record=NAME", "--record-every=N", "--png-every=N", "--plot=FILE",
          "--quiet", "--seed", "Parameters (--set NAME=VALUE), with their defaults:"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
    for (const char* row : {"growth", "dieAt", "stopTime"})
        EXPECT_NE(help.out.find(std::string("  ") + row), std::string::npos) << row;
    EXPECT_NE(help.out.find("stopTime                 10\n"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("growth                   2\n"), std::string::npos);
    EXPECT_EQ(help.out.find("label"), std::string::npos); // not settable
    EXPECT_TRUE(files().empty());
}

TEST_F(ModelProgramTest, ARunWritesItsDataPlotAndProvenance) {
    Outcome done = run("--seed 5 --set growth=3 --set stopTime=4 --record noise --plot p.svg "
                       "--output-dir out/a");
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.out, "total 12\n");
    EXPECT_EQ(done.err, ""); // not a terminal: no progress line
    auto data = lines(readFile(dir / "out/a/model_program_probe.csv"));
    ASSERT_EQ(data.size(), 6u);
    EXPECT_EQ(data[0], "time,total,half,twice,noise");
    // The row of time t is the state before the step of time t.
    EXPECT_EQ(data[1], "0,0,0,0,0");
    EXPECT_EQ(data[5].rfind("4,12,6,24,", 0), 0u) << data[5];

    std::string record = readFile(dir / "out/a/run.json");
    for (const char* text : {"\"program\": \"model_program_probe\"", "\"toolkit\": \"Cohort ",
                             "\"--set\", \"growth=3\"", "\"growth\": \"3\"", "\"dieAt\": \"-1\"",
                             "\"stopTime\": \"4\"", "\"seed\": 5,", "\"status\": 0,",
                             "\"files\": [\"out/a/model_program_probe.csv\", \"out/a/p.svg\"]"})
        EXPECT_NE(record.find(text), std::string::npos) << text << "\n" << record;
    std::string plot = readFile(dir / "out/a/p.svg");
    EXPECT_EQ(plot.rfind("<svg ", 0), 0u);
    for (const char* text : {">total</text>", ">noise</text>", ">time</text>", "<polyline"})
        EXPECT_NE(plot.find(text), std::string::npos) << text;

    // The same seed gives the same data; another seed other noise.
    ASSERT_EQ(run("--seed 5 --set growth=3 --set stopTime=4 --record noise --output-dir b").status,
              0);
    EXPECT_EQ(readFile(dir / "b/model_program_probe.csv"),
              readFile(dir / "out/a/model_program_probe.csv"));
    ASSERT_EQ(run("--seed 6 --set growth=3 --set stopTime=4 --record noise --output-dir c").status,
              0);
    EXPECT_NE(readFile(dir / "c/model_program_probe.csv"),
              readFile(dir / "b/model_program_probe.csv"));

    // Rows at the multiples of --record-every only.
    ASSERT_EQ(run("--record-every 3 --output-dir d").status, 0);
    auto every = lines(readFile(dir / "d/model_program_probe.csv"));
    ASSERT_EQ(every.size(), 5u);
    EXPECT_EQ(every[1].rfind("0,", 0), 0u);
    EXPECT_EQ(every[2].rfind("3,6,", 0), 0u);
    EXPECT_EQ(every[4].rfind("9,18,", 0), 0u);
}

TEST_F(ModelProgramTest, RefusedRunsLeaveAnEarlierRunAsItWas) {
    ASSERT_EQ(run("--png-every 5 --plot p.svg").status, 0);
    std::ofstream(dir / "plain") << "a file";
    const auto before = files();
    ASSERT_TRUE(before.count("model_program_probe.csv") && before.count("run.json") &&
                before.count("grains-000005.png"));
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--set nothing=1", "--set nothing=1: no parameter \"nothing\" (the parameters are "},
        {"--set growth=x", "--set growth=x: \"x\" is not a whole number"},
        {"--set growth=-1", "growth must be 0 or more"},
        {"--set stopTime=-1", "\"-1\" is not a whole number from 0 to 4294967295"},
        {"--record nothing", "--record nothing: no variable \"nothing\""},
        {"--record label", "--record label: it is not a number"},
        {"--record total", "--record total: it is recorded already"},
        {"--record-every 0", "--record-every \"0\": expected a whole number"},
        {"--png-dir pics", "--png-dir needs --png-every"},
        {"--plot p.png", "--plot \"p.png\": the plot is an SVG file"},
        {"--plot model_program_probe.csv.svg --output-dir plain",
         "cannot make the output directory"},
        {"--png-every 1 --png-dir plain", "cannot make the picture directory \"plain\""},
        {"--no-such-option", "unrecognized option"},
        {"stray", "Too many arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome refused = run(c.args);
        EXPECT_NE(refused.status, 0);
        EXPECT_EQ(refused.err.rfind("model_program_probe: ", 0), 0u) << refused.err;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(files(), before);
    }
}

// A program that says it takes positional arguments gets them, in order,
// wherever they stand among the options (after "--" even when they look
// like one); its checks see them before any file is opened. One that does
// not keeps refusing them (RefusedRunsLeaveAnEarlierRunAsItWas).
TEST_F(ModelProgramTest, PositionalArgumentsReachAProgramThatTakesThem) {
    ::setenv("MODEL_PROBE_TAKES", "1", 1);
    Outcome taken = run("alpha --set stopTime=2 beta -- --gamma");
    Outcome help = run("--help");
    Outcome refused = run("alpha no");
    Outcome none = run("--set stopTime=1");
    ::unsetenv("MODEL_PROBE_TAKES");
    ASSERT_EQ(taken.status, 0) << taken.err;
    EXPECT_EQ(taken.out, "argument alpha\nargument beta\nargument --gamma\ntotal 4\n");
    EXPECT_NE(help.out.find("model_program_probe [OPTION...] WORD..."), std::string::npos)
        << help.out;
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("the argument \"no\" is refused"), std::string::npos) << refused.err;
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "total 2\n");
}

TEST_F(ModelProgramTest, AFailedOrKilledRunKeepsItsRows) {
    // A picture that cannot be written ends the run with its rows kept.
    fs::create_directories(dir / "grains-000004.png");
    Outcome failed = run("--png-every 2");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("cannot write the picture \"./grains-000004.png\""),
              std::string::npos)
        << failed.err;
    auto data = lines(readFile(dir / "model_program_probe.csv"));
    ASSERT_EQ(data.size(), 6u); // the header and times 0 to 4
    EXPECT_EQ(data[5].rfind("4,8,", 0), 0u);
    EXPECT_NE(readFile(dir / "run.json").find("\"status\": 1,"), std::string::npos);

    // A run killed during its step of time 6 keeps rows 0 to 6.
    fs::remove_all(dir / "grains-000004.png");
    Outcome killed = run("--set dieAt=6");
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    data = lines(readFile(dir / "model_program_probe.csv"));
    ASSERT_EQ(data.size(), 8u);
    EXPECT_EQ(data[7], "6,12,6,24");
    EXPECT_NE(readFile(dir / "run.json").find("\"status\": \"running\""), std::string::npos);
}

} // namespace
