// The zezudod program as a subprocess: the batch run and its files, its
// option errors, and the display run driven with the pointer.
#ifdef ZEZUDOD
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PngTestSupport.h"
#include "ZezudodTestSupport.h"

namespace cohort::test {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string batch(const std::string& options) {
    return std::string("COHORT_INHIBIT_ARCHIVER_LOAD=1 ") + ZEZUDOD + " -b " + options;
}

TEST(ZezudodProgram, BatchWritesOneRowPerTimeAndRepeatsItself) {
    std::string a = scratchDirectory("a"), b = scratchDirectory("b");
    RunResult r = runShell(batch("--set stopTime=40 --output-dir " + a));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(runShell(batch("--set stopTime=40 --output-dir " + b)).status, 0);
    std::string data = readText(a + "/zezudod.data");
    std::vector<std::string> rows = lines(data);
    ASSERT_EQ(rows.size(), 42u); // the header, then times 0 to 40
    EXPECT_EQ(rows[0], "time,pairs1,pairs2");
    EXPECT_EQ(rows[1].rfind("0,", 0), 0u);
    EXPECT_EQ(rows[41].rfind("40,", 0), 0u);
    EXPECT_EQ(data, readText(b + "/zezudod.data")); // the same seed, the same run
}

// --help lists the parameters with their defaults (cohort-sweep checks an
// experiment against this list), without a display and without a run.
TEST(ZezudodProgram, HelpListsTheParameters) {
    RunResult r = runShell(std::string("COHORT_INHIBIT_ARCHIVER_LOAD=1 ") + ZEZUDOD + " --help");
    ASSERT_EQ(r.status, 0) << r.err;
    size_t at = r.out.find("\nParameters (--set NAME=VALUE), with their defaults:\n");
    ASSERT_NE(at, std::string::npos) << r.out;
    std::vector<std::string> listed = lines(r.out.substr(at + 2));
    EXPECT_GT(listed.size(), 3u);
    EXPECT_NE(r.out.find("\n  stopTime ", at), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  numTypes ", at), std::string::npos) << r.out;
}

TEST(ZezudodProgram, AntsGatherLikeObjects) {
    std::string dir = scratchDirectory("long");
    ASSERT_EQ(runShell(batch("--set stopTime=3000 --output-dir " + dir)).status, 0);
    std::vector<std::string> rows = lines(readText(dir + "/zezudod.data"));
    ASSERT_EQ(rows.size(), 3002u);
    auto pairs = [](const std::string& row) {
        long t, p1, p2;
        std::sscanf(row.c_str(), "%ld,%ld,%ld", &t, &p1, &p2);
        return p1 + p2;
    };
    EXPECT_GT(pairs(rows.back()), pairs(rows[1]));
}

TEST(ZezudodProgram, BatchPicturesShowAntsAndObjects) {
    std::string dir = scratchDirectory("png"), pics = dir + "/pictures";
    RunResult r = runShell(
        batch("--set stopTime=10 --png-every 5 --png-dir " + pics + " --output-dir " + dir));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"zezudod-000000.png", "zezudod-000005.png", "zezudod-000010.png"}) {
        Decoded png = decodePngFile(pics + "/" + name);
        ASSERT_EQ(png.width, 560u) << name;
        bool objects = false, ants = false;
        for (unsigned y = 0; y < png.height; ++y)
            for (unsigned x = 0; x < png.width; ++x) {
                objects |= png.at(x, y) == 0xB22222 || png.at(x, y) == 0x228B22;
                ants |= png.at(x, y) == 0xD04020;
            }
        EXPECT_TRUE(objects && ants) << name;
    }
    struct stat s;
    EXPECT_NE(stat((pics + "/zezudod-000001.png").c_str(), &s), 0);
}

TEST(ZezudodProgram, BadOptionsEndWithStatusTwo) {
    struct Case {
        std::string options;
        std::string says;
    } cases[] = {
        {"-b --set nothing=1", "no parameter \"nothing\""},
        {"-b --set numAnts=lots", "is not a whole number"},
        {"-b --png-every 0", "--png-every \"0\""},
        {"-b --png-every -3", "--png-every \"-3\""},
        // Values that scan but cannot make a model, refused before it is built.
        {"-b --set numAnts=2147483647", "numAnts must be from 0 to 10000000"},
        {"-b --set numAnts=-1", "numAnts must be from 0 to 10000000"},
        {"-b --set worldSize=0", "worldSize must be from 1 to 4096"},
        {"-b --set worldSize=4097", "worldSize must be from 1 to 4096"},
        {"-b --set numTypes=0", "numTypes must be from 1 to 253"},
        {"-b --set numTypes=254", "numTypes must be from 1 to 253"},
        {"-b --set density=1.5", "density must be from 0 to 1"},
        {"-b --set density=-0.1", "density must be from 0 to 1"},
        // With a display: --set and --record apply to the model, the options
        // that make files need -b.
        {"--set stopTime=5", "no parameter \"stopTime\""},
        {"--set numAnts=-1", "numAnts must be from 0 to 10000000"},
        {"--record nothing", "--record nothing: no variable \"nothing\""},
        {"--output-dir d", "--output-dir needs a batch run: add -b"},
        // argp's own refusals end the same way.
        {"-b --no-such-option", "unrecognized option '--no-such-option'"},
        {"-b --seed=x", "--seed: \"x\" is not a seed"},
    };
    for (const Case& c : cases) {
        RunResult r =
            runShell(std::string("COHORT_INHIBIT_ARCHIVER_LOAD=1 ") + ZEZUDOD + " " + c.options);
        EXPECT_EQ(r.status, 2) << c.options;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.options << ": " << r.err;
        EXPECT_EQ(r.err.rfind("zezudod: ", 0), 0u) << c.options << ": " << r.err;
    }
}

// Every size the model takes runs in batch: the world's picture is drawn
// at a smaller zoom where zoom 8 would be beyond a raster's size.
TEST(ZezudodProgram, LargeWorldsRunInBatch) {
    for (const char* size : {"725", "4096"}) {
        std::string dir = scratchDirectory(std::string("large") + size);
        RunResult r =
            runShell(batch(std::string("--set stopTime=1 --set numAnts=5 --set worldSize=") + size +
                           " --output-dir " + dir));
        EXPECT_EQ(r.status, 0) << size << ": " << r.err;
        EXPECT_EQ(lines(readText(dir + "/zezudod.data")).size(), 3u) << size;
    }
}

// A picture that cannot be written ends the run with a message and status
// 1, and the rows of the times before it are in the data file; a refused run
// leaves the files of an earlier one as they were.
TEST(ZezudodProgram, OutputErrorsKeepWhatWasMade) {
    std::string dir = scratchDirectory("keep");
    std::system(("mkdir -p " + dir + "/zezudod-000004.png").c_str());
    RunResult r =
        runShell(batch("--set stopTime=10 --set worldSize=20 --png-every 2 --output-dir " + dir));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("zezudod: cannot write the picture \"" + dir + "/zezudod-000004.png\""),
              std::string::npos)
        << r.err;
    std::vector<std::string> rows = lines(readText(dir + "/zezudod.data"));
    ASSERT_EQ(rows.size(), 6u); // the header, then times 0 to 4
    EXPECT_EQ(rows[5].rfind("4,", 0), 0u);

    std::string data = readText(dir + "/zezudod.data"), record = readText(dir + "/run.json");
    for (const char* refused :
         {"--png-dir elsewhere", "--set worldSize=0", "--plot x.png", "--record nothing"}) {
        r = runShell(batch(std::string(refused) + " --output-dir " + dir));
        EXPECT_EQ(r.status, 2) << refused << ": " << r.err;
        EXPECT_EQ(readText(dir + "/zezudod.data"), data) << refused;
        EXPECT_EQ(readText(dir + "/run.json"), record) << refused;
    }
}

TEST(ZezudodProgram, DisplayRunUnderThePointerStartStopNextSaveQuit) {
    // The program on this test's display, its control window's buttons
    // pressed with the pointer; -t shows the time as the window's title.
    std::string home = scratchDirectory("gui_home");
    std::string script = home + "/run.sh";
    {
        std::ofstream out(script);
        out << "press() { " << ZEZUDOD_PRESS << " \"$w\" \"$1\"; }\n"
            << "HOME=" << home << " COHORT_INHIBIT_ARCHIVER_LOAD=1 " << ZEZUDOD << " -t &\n"
            << "app=$!\n"
            << "w=$(xdotool search --sync --name '^ProcCtrl$' | head -1)\n"
            << "press Start; sleep 1; press Stop; sleep 0.5\n"
            << "echo stopped $(xdotool getwindowname \"$w\")\n"
            << "sleep 0.5; echo still $(xdotool getwindowname \"$w\")\n"
            << "press Next; sleep 0.5; echo next $(xdotool getwindowname \"$w\")\n"
            << "press Save; sleep 0.3; press Quit\n"
            << "wait $app; echo status $?\n";
    }
    RunResult r = runShell("timeout 120 bash " + script);
    long stopped = -1, still = -2, next = -3;
    int status = -1;
    std::sscanf(r.out.c_str(), "stopped %ld\nstill %ld\nnext %ld\nstatus %d", &stopped, &still,
                &next, &status);
    EXPECT_EQ(status, 0) << r.out << r.err;
    EXPECT_GT(stopped, 0) << r.out; // time advanced while it ran
    EXPECT_EQ(still, stopped) << r.out;
    EXPECT_EQ(next, stopped + 1) << r.out; // Next: one time step
    struct stat s;
    EXPECT_EQ(stat((home + "/.cohortArchiver").c_str(), &s), 0) << "Save wrote no archive";
}

} // namespace
} // namespace cohort::test
#endif
