// The turmites program run as a subprocess: its two lines, its data and
// tape files, reproducibility by seed, the command line's parameters and
// every way a command line can be wrong.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "PngTestSupport.h"
#include "TurmiteTestSupport.h"
#include "space/Discrete2d.h"

using namespace cohort;
using cohort::test::readFile;
using cohort::test::writeFile;
namespace fs = std::filesystem;

namespace {

// The two lines a default batch run prints. 250 is the default stopTime, and the data file is
// named without a directory when no --output-dir is given.
const char* const Lines =
    "No DISPLAY environment variable was set, so we're running without graphics.\n"
    "Turmites is running for 250 time steps and writing data to turmite.data.\n";

// What one shell run leaves: its decoded exit status and the whole of its stdout and stderr, read
// back from the redirect files.
struct Outcome {
    int status; // the exit status, or -1 after a signal
    std::string out, err;
};

// A scratch directory per test, where the program runs.
class TurmitesProgramTest : public cohort::test::TurmiteTest {
  protected:
    fs::path dir;

    // The base SetUp runs first so the zone exists before any lattice is made. mkdtemp fills in
    // the X's of pattern in place, so pattern then names the new directory.
    void SetUp() override {
        TurmiteTest::SetUp();
        char pattern[] = "/tmp/turmites-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // The scratch directory is removed first and the zone dropped last, the reverse of SetUp.
    void TearDown() override {
        fs::remove_all(dir);
        TurmiteTest::TearDown();
    }

    // Runs `command` (a shell command line) in the scratch directory, with
    // the environment's archive file kept out.
    Outcome shell(const std::string& command) {
        // The command runs after a cd into the scratch directory, so relative paths in arguments
        // resolve there. Stdout and stderr go to hidden files in that directory, and
        // COHORT_INHIBIT_ARCHIVER_LOAD=1 is set for the command.
        std::string line = "cd '" + dir.string() + "' && env COHORT_INHIBIT_ARCHIVER_LOAD=1 " +
                           command + " >'" + (dir / ".out").string() + "' 2>'" +
                           (dir / ".err").string() + "'";
        // system answers a wait status. WIFEXITED picks out a normal exit and WEXITSTATUS gives
        // its code; a run ended by a signal reads as -1, which NastyCommandLinesNeverCrash checks
        // for.
        int status = std::system(line.c_str());
        Outcome run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / ".out"),
                    readFile(dir / ".err")};
        // The redirect files are removed so the scratch directory holds only what the program and
        // the test wrote.
        fs::remove(dir / ".out");
        fs::remove(dir / ".err");
        return run;
    }
    // args is appended unquoted, so the shell splits it, and quoting inside it, as in --set '',
    // reaches the program as the shell parses it.
    Outcome turmites(const std::string& args) { return shell(std::string(TURMITES) + " " + args); }

    // The data file's rows, each split at its commas.
    std::vector<std::vector<std::string>> rows(const fs::path& file) {
        // Lines are split at newlines and then at commas with getline. An empty line gives an
        // empty row, and a trailing comma gives no empty last field, because getline stops at the
        // end of input.
        std::vector<std::vector<std::string>> out;
        std::istringstream lines(readFile(file));
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            for (std::string f; std::getline(parts, f, ',');)
                fields.push_back(f);
            out.push_back(fields);
        }
        return out;
    }

    // Checks the header and that every row is a time in order with counts
    // that add up to the tape; answers the last row's counts.
    std::vector<long> checkData(const fs::path& file, int symbols, unsigned stopTime, long cells) {
        // Expects a header of time and symbol_0 up to symbol_(symbols-1), then one row per time
        // from 0 through stopTime. For a stopTime of 250 that is 252 rows in all.
        auto data = rows(file);
        std::vector<std::string> header{"time"};
        for (int s = 0; s < symbols; ++s)
            header.push_back("symbol_" + std::to_string(s));
        EXPECT_EQ(data.at(0), header);
        EXPECT_EQ(data.size(), stopTime + 2u);
        std::vector<long> counts;
        for (size_t i = 1; i < data.size(); ++i) {
            // Each row needs one count per symbol, and its first field must equal its time, which
            // is its row index minus one.
            EXPECT_EQ(data[i].size(), header.size()) << "row " << i;
            EXPECT_EQ(data[i].at(0), std::to_string(i - 1));
            // counts is cleared on each row, so only the last row's counts survive the loop. With
            // no data rows it comes back empty.
            counts.clear();
            for (size_t c = 1; c < data[i].size(); ++c)
                counts.push_back(std::stol(data[i][c]));
            // The 0L start makes the sum a long. Every row must add up to cells, for example 10000
            // for a 100 by 100 tape.
            EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0L), cells) << "row " << i;
        }
        return counts;
    }

    // A grey map file read back into a lattice of the given size: the
    // counts of each symbol.
    std::vector<long> tapeCounts(const fs::path& file, unsigned x, unsigned y, int symbols) {
        // Reading the file must answer the symbol count. A value outside 0 to symbols-1 fails the
        // check and is left uncounted, so counts[v] never indexes out of range.
        auto* back = createBegin<Discrete2d>(zone);
        back->setSizeX_Y(x, y);
        back = createEnd(back);
        EXPECT_EQ(back->setDiscrete2d_toFile(back, file.c_str()), symbols);
        std::vector<long> counts(symbols);
        for (unsigned j = 0; j < y; ++j)
            for (unsigned i = 0; i < x; ++i) {
                long v = back->getValueAtX_Y(i, j);
                EXPECT_TRUE(v >= 0 && v < symbols) << v;
                if (v >= 0 && v < symbols) ++counts[v];
            }
        back->drop();
        return counts;
    }
};

// The user's own archive never stops the programs from starting: a save
// refuses an object that an archive could not build back and leaves the
// file as it was; a file that holds such an entry anyway (by hand, from an
// older version) is read without it, with a warning, and not rewritten.
TEST_F(TurmitesProgramTest, AnArchiveEntryThatCannotBeLoadedNeverStopsAStart) {
    // HOME points at the scratch directory, so the archive file is looked for there. The inner env
    // -u removes the inhibit variable that shell sets, so archive loading is on for these runs.
    const fs::path archive = dir / ".cohortArchiver";
    const std::string home = "env -u COHORT_INHIBIT_ARCHIVER_LOAD HOME='" + dir.string() + "' ";
    // The first save stores a List under kept. The second save, with a Symbol under key, must fail
    // inside catch, which prints 1 and then the error message.
    std::ofstream(dir / "save.tcl") << "archiver putDeep: kept object: [List create: globalZone]\n"
                                       "archiver save\n"
                                       "archiver putDeep: key object: Start\n"
                                       "puts [catch {archiver save} e]\nputs $e\n";
    Outcome saved = shell(home + COHORT_TCLSH + " save.tcl");
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("1\n"), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find("cannot build type `Symbol' back"), std::string::npos) << saved.out;
    // After the refused save the file still holds kept and no Symbol, so the failing save left the
    // earlier file as it was.
    const std::string before = readFile(archive);
    EXPECT_NE(before.find("(cons 'kept"), std::string::npos) << before;
    EXPECT_EQ(before.find("Symbol"), std::string::npos) << before;

    // A written archive with the unbuildable Symbol under key in two sections, cohort-tclsh
    // default and turmites default. Each section's key entry sits on a known line, 5 and 9, which
    // the messages below must name.
    const std::string text = "(archiver\n  (list\n"
                             "    (cons '(cohort-tclsh default)\n      (list\n"
                             "        (cons 'key (make-instance 'Symbol #:name \"Start\"))\n"
                             "        (cons 'kept (make-instance 'List))))\n"
                             "    (cons '(turmites default)\n      (list\n"
                             "        (cons 'key (make-instance 'Symbol #:name \"Start\"))))))\n";
    std::ofstream(archive) << text;
    std::ofstream(dir / "read.tcl") << "puts [archiver getObject: key]\n"
                                       "puts [expr {[archiver getObject: kept] ne \"nil\"}]\n";
    // Tclsh prints nil for key, because that entry was skipped, and 1 because kept still loaded.
    Outcome tclsh = shell(home + COHORT_TCLSH + " read.tcl");
    EXPECT_EQ(tclsh.status, 0) << tclsh.err;
    EXPECT_EQ(tclsh.out, "nil\n1\n");
    // The program must still start and finish a two-step run with this archive in place.
    Outcome run = shell(home + TURMITES + " -b --set stopTime=2");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "turmite.data"));
    for (const Outcome* o : {&tclsh, &run})
        EXPECT_NE(o->err.find("line 5: the object under `key' of"), std::string::npos) << o->err;
    EXPECT_NE(run.err.find("line 9: the object under `key' of turmites/default cannot be loaded"),
              std::string::npos)
        << run.err;
    // Neither program rewrote the file: it must be byte for byte the text written above.
    EXPECT_EQ(readFile(archive), text);
}

TEST_F(TurmitesProgramTest, BatchRunPrintsTwoLinesAndWritesEveryStep) {
    // With stdout and stderr redirected to files, stderr stays empty. The data has 4 symbols, 250
    // steps and 10000 cells.
    Outcome run = turmites("-b --tape final.pgm");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Lines);
    EXPECT_EQ(run.err, ""); // not a terminal: no progress
    std::vector<long> last = checkData(dir / "turmite.data", 4, 250, 10000);
    // The tape read back is the state the last row counted.
    EXPECT_EQ(tapeCounts(dir / "final.pgm", 100, 100, 4), last);
    EXPECT_NE(last[0], 10000); // the turmites wrote something
}

TEST_F(TurmitesProgramTest, SameSeedSameFilesOtherSeedOtherFiles) {
    // Each run writes into its own subdirectory through --output-dir, so no run overwrites
    // another; same compares both output files byte for byte.
    auto runIn = [&](const std::string& sub, const std::string& args) {
        Outcome run = turmites("-b --tape tape.pgm --output-dir " + sub + " " + args);
        EXPECT_EQ(run.status, 0) << run.err;
        return run;
    };
    auto same = [&](const std::string& a, const std::string& b) {
        for (const char* f : {"turmite.data", "tape.pgm"})
            if (readFile(dir / a / f) != readFile(dir / b / f)) return false;
        return true;
    };
    // Two unseeded runs must match, so the default seed gives repeatable runs. --seed 7 and
    // --seed=7 must parse alike, and seed 8 and the default must each give other files than seed
    // 7.
    runIn("a", "");
    runIn("b", "");
    EXPECT_TRUE(same("a", "b"));
    runIn("c", "--seed 7");
    runIn("d", "--seed=7");
    EXPECT_TRUE(same("c", "d"));
    EXPECT_FALSE(same("a", "c"));
    runIn("e", "--seed 8");
    EXPECT_FALSE(same("c", "e"));

    // -s says its seed; --seed with it repeats the run.
    Outcome varied = runIn("f", "-s");
    std::string prefix = "turmites: random seed ";
    ASSERT_EQ(varied.err.rfind(prefix, 0), 0u) << varied.err;
    std::string seed =
        varied.err.substr(prefix.size(), varied.err.find(' ', prefix.size()) - prefix.size());
    runIn("g", "--seed " + seed);
    EXPECT_TRUE(same("f", "g"));
}

TEST_F(TurmitesProgramTest, ParametersFromTheCommandLine) {
    // Every parameter is set at once. A 37 by 23 tape of 7 symbols gives rows of a time and 7
    // counts, each row summing to 851 cells.
    Outcome run = turmites("-b --set numTapeStates=7 --set worldXSize=37 --set worldYSize=23 "
                           "--set numMites=300 --set numStates=5 --set numMoves=5 "
                           "--set stopTime=30 --tape t.pgm");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "No DISPLAY environment variable was set, so we're running without graphics.\n"
              "Turmites is running for 30 time steps and writing data to turmite.data.\n");
    std::vector<long> last = checkData(dir / "turmite.data", 7, 30, 37 * 23);
    EXPECT_EQ(tapeCounts(dir / "t.pgm", 37, 23, 7), last);

    // No turmites: the run still goes to its end, on a blank tape.
    run = turmites("-b --set numMites=0");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Lines);
    EXPECT_EQ(checkData(dir / "turmite.data", 4, 250, 10000), (std::vector<long>{10000, 0, 0, 0}));
}

// --help lists the parameters with their defaults (cohort-sweep checks an
// experiment against this list), and runs nothing.
TEST_F(TurmitesProgramTest, HelpListsTheParameters) {
    // The parameter list is compared as a suffix of the help text. The size check first makes sure
    // substr gets a valid start position.
    Outcome help = turmites("--help");
    EXPECT_EQ(help.status, 0) << help.err;
    const std::string list = "\nParameters (--set NAME=VALUE), with their defaults:\n"
                             "  numMites                 40\n"
                             "  numStates                16\n"
                             "  numTapeStates            4\n"
                             "  numMoves                 4\n"
                             "  worldXSize               100\n"
                             "  worldYSize               100\n"
                             "  stopTime                 250\n";
    EXPECT_NE(help.out.find("--set=NAME=VALUE"), std::string::npos) << help.out;
    ASSERT_GE(help.out.size(), list.size());
    EXPECT_EQ(help.out.substr(help.out.size() - list.size()), list);
    // --help must not start a run, so no data file appears.
    EXPECT_FALSE(fs::exists(dir / "turmite.data"));
}

TEST_F(TurmitesProgramTest, BadParametersEndWithStatus2AndNoRun) {
    // Text that does not parse gets a message naming the accepted range of the type, signed 32 bit
    // for numMites and unsigned 32 bit for stopTime. A value that parses but the model cannot take
    // gets the model's own bound, as numMites=-1 does with 0 to 10000000.
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--set numMitez=5", "--set numMitez=5: no parameter \"numMitez\" (the parameters are "
                             "numMites, numStates, numTapeStates, numMoves, worldXSize, "
                             "worldYSize, stopTime)"},
        {"--set numMites=abc", "\"abc\" is not a whole number from -2147483648 to 2147483647"},
        {"--set numMites=12abc", "\"12abc\" is not a whole number"},
        {"--set numMites=99999999999", "\"99999999999\" is not a whole number"},
        {"--set numMites=99999999999999999999999", "is not a whole number"},
        {"--set 'numMites= 5'", "\" 5\" is not a whole number"},
        {"--set numMites=", "\"\" is not a whole number"},
        {"--set stopTime=-1", "\"-1\" is not a whole number from 0 to 4294967295"},
        {"--set stopTime=4294967296", "is not a whole number from 0 to 4294967295"},
        {"--set numMites", "--set \"numMites\": expected NAME=VALUE"},
        {"--set =5", "--set \"=5\": expected NAME=VALUE"},
        {"--set ''", "--set \"\": expected NAME=VALUE"},
        {"--set displayFrequency=2", "no parameter \"displayFrequency\""},
        {"--set 'numMites=%n%s%s'", "\"%n%s%s\" is not a whole number"},
        {"--set numTapeStates=256", "numTapeStates must be from 1 to 255"},
        {"--set numTapeStates=0", "numTapeStates must be from 1 to 255"},
        {"--set numStates=0", "numStates must be from 1 to 256"},
        {"--set numMoves=0", "numMoves must be at least 1"},
        {"--set worldXSize=0", "worldXSize and worldYSize must be at least 1"},
        {"--set worldYSize=-3", "worldXSize and worldYSize must be at least 1"},
        {"--set worldXSize=100000 --set worldYSize=100000", "cells is too large"},
        {"--set numMites=-1", "numMites must be from 0 to 10000000"},
        {"--tape ''", "--tape: the file name is empty"},
        {"--output-dir ''", "--output-dir: the directory name is empty"},
        {"--tape ./turmite.data", "--tape: \"./turmite.data\" is the data file"},
        // argp's own refusals end the same way.
        {"--no-such-option", "unrecognized option '--no-such-option'"},
        {"--seed 0", "--seed: \"0\" is not a seed"},
        {"stray", "Too many arguments"},
    };
    // Each bad line must end with status 2, a message that starts with the program name, nothing
    // on stdout and no non-empty data file. The data file is removed after each case, so a
    // leftover from one case cannot decide the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome run = turmites("-b " + c.args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind("turmites: ", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
        // An empty data file is tolerated here; only one with content fails the check.
        EXPECT_FALSE(fs::exists(dir / "turmite.data") && fs::file_size(dir / "turmite.data") > 0);
        fs::remove(dir / "turmite.data");
    }
}

TEST_F(TurmitesProgramTest, UnwritableFilesEndTheProgramBeforeTheRun) {
    // A directory named turmite.data under taken makes opening the data file fail with Is a
    // directory. plain is a regular file, so nothing can be made under it.
    fs::create_directories(dir / "taken" / "turmite.data"); // a directory in the file's place
    std::ofstream(dir / "plain") << "x";
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--output-dir taken", "cannot write the data file \"taken/turmite.data\": Is a directory"},
        {"--output-dir plain/sub", "cannot make the output directory \"plain/sub\""},
        {"--tape taken", "cannot write the tape file \"taken\": Is a directory"},
        {"--tape no/such/dir/t.pgm", "cannot write the tape file \"no/such/dir/t.pgm\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome run = turmites("-b " + c.args);
        // A file or directory that cannot be written ends the run with status 1, unlike the status
        // 2 of a refused command line.
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Whatever the command line says, the program ends by itself (no signal)
// with a message.
TEST_F(TurmitesProgramTest, NastyCommandLinesNeverCrash) {
    // A 5000-character string, used below both as a parameter name and as a value.
    std::string longName(5000, 'n');
    const char* lines[] = {
        "--set",
        "--set=",
        "--set==",
        "--set '=='",
        "--set 'a=b=c'",
        "--set numMites=1=2",
        "--set $'numMites=1\\n2'",
        "--set 'numMites=0x10'",
        "--set 'numMites=1e3'",
        "--set 'numMites=+7' --set stopTime=+0",
        "--set stopTime=-0",
        "--seed 0",
        "--seed 4294967296",
        "--no-such-option",
        "--tape",
        "--output-dir /dev/null",
    };
    // Only a normal exit is required, plus a message on stderr whenever the status is not 0.
    // Status 0 is also accepted, so lines such as numMites=+7 may be either taken or refused.
    for (std::string args : lines) {
        SCOPED_TRACE(args);
        Outcome run = turmites("-b " + args);
        EXPECT_NE(run.status, -1);
        if (run.status != 0) {
            EXPECT_FALSE(run.err.empty());
        }
    }
    // A very long name and a very long value must both be refused with status 2.
    Outcome run = turmites("-b --set " + longName + "=1");
    EXPECT_EQ(run.status, 2);
    run = turmites("-b --set numMites=" + longName);
    EXPECT_EQ(run.status, 2);
}

// Four runs, two numMites values by two seeds, each with stopTime 20 and its own output directory.
// None of them writes a data file into the scratch directory itself.
TEST_F(TurmitesProgramTest, OutputDirHoldsEveryFileAndASweepGathers) {
    // Two parameter values times two seeds, each run in its own directory.
    for (const char* mites : {"10", "60"})
        for (const char* seed : {"1", "2"}) {
            std::string name = std::string("runs/numMites-") + mites + "_seed-" + seed;
            Outcome run = turmites(std::string("-b --set numMites=") + mites + " --seed " + seed +
                                   " --set stopTime=20 --tape tape.pgm --output-dir " + name);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.out.find("writing data to " + name + "/turmite.data."), std::string::npos)
                << run.out;
            EXPECT_TRUE(fs::exists(dir / name / "tape.pgm"));
        }
    EXPECT_FALSE(fs::exists(dir / "turmite.data"));

    // The shell expands the glob in sorted order. The gatherer's output must be one header with a
    // run column, then one row per run at time 20: five lines, first numMites-10_seed-1 and last
    // numMites-60_seed-2.
    Outcome gathered = shell(std::string(TURMITES_GATHER) + " runs/*/");
    ASSERT_EQ(gathered.status, 0) << gathered.err;
    auto lines = rows(dir / "runs/numMites-10_seed-1/turmite.data");
    std::istringstream out(gathered.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(out, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), 5u) << gathered.out;
    EXPECT_EQ(got[0], "run,time,symbol_0,symbol_1,symbol_2,symbol_3");
    EXPECT_EQ(got[1].rfind("numMites-10_seed-1,20,", 0), 0u) << got[1];
    EXPECT_EQ(got[4].rfind("numMites-60_seed-2,20,", 0), 0u) << got[4];

    // A run without data is refused, not gathered as a row.
    fs::create_directories(dir / "runs" / "empty");
    EXPECT_EQ(shell(std::string(TURMITES_GATHER) + " runs/*/").status, 1);
}

TEST_F(TurmitesProgramTest, WithoutBatchModeItNeedsTheDisplay) {
    // Without -b and without DISPLAY the program exits with status 1 and prints nothing on stdout.
    Outcome run = shell("env -u DISPLAY " + std::string(TURMITES));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no X display"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // With a display, the options that make files are refused with status
    // 2, and so are --set and --record values the model cannot take; --set
    // and --record themselves apply as in batch.
    struct Case {
        const char* option;
        const char* says;
    } cases[] = {
        {"--tape t.pgm", "turmites: --tape needs a batch run: add -b (with a display the run "
                         "writes no files)\n"},
        {"--output-dir d", "turmites: --output-dir needs a batch run: add -b (with a display the "
                           "run writes no files)\n"},
        {"--png-every 2 --png-dir d", "turmites: --png-every and --png-dir need a batch run"},
        {"--set worldXSize=0", "turmites: worldXSize and worldYSize must be at least 1\n"},
        {"--set numMitez=3", "turmites: --set numMitez=3: no parameter \"numMitez\""},
        {"--record nothing", "turmites: --record nothing: no variable \"nothing\""},
    };
    for (const Case& c : cases) {
        // COHORT_WITH_XVFB runs the program with a display, so these cases reach the checks made
        // when there is a display; each message must be the start of stderr.
        run = shell(std::string(COHORT_WITH_XVFB " ") + TURMITES + " " + c.option);
        EXPECT_EQ(run.status, 2) << c.option;
        EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << c.option << ": " << run.err;
    }
}

// The observer's colours of indices 0 to 17, as X names them.
const uint32_t ObserverColours[18] = {
    0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0x7FFFD4, 0xFA8072, 0xADFF2F,
    0x00CDCD, 0xA020F0, 0xA52A2A, 0xBEBEBE, 0x87CEEB, 0x0000CD, 0xF0FFFF, 0xFF4500, 0x7FFFD4,
};

TEST_F(TurmitesProgramTest, PicturesAtEveryMultipleOfNShowTheTapeAndTheTurmites) {
    // With --png-every 10 and stopTime 30 the pictures are at times 0, 10, 20 and 30, named by the
    // time in six zero-padded digits. The listing is sorted so the comparison does not depend on
    // directory order.
    Outcome run = turmites("-b --set stopTime=30 --png-every 10 --png-dir pics --tape t.pgm");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir / "pics"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"turmites-000000.png", "turmites-000010.png",
                                               "turmites-000020.png", "turmites-000030.png"}));

    // The last picture is the final tape (written after the same step) in
    // the observer's colours, but where a turmite stands in its state + 2.
    auto* tape = createBegin<Discrete2d>(zone);
    tape->setSizeX_Y(100, 100);
    tape = createEnd(tape);
    tape->setDiscrete2d_toFile(tape, (dir / "t.pgm").c_str());
    test::Decoded png = test::decodePngFile((dir / "pics/turmites-000030.png").string());
    ASSERT_EQ(png.width, 100u);
    ASSERT_EQ(png.height, 100u);
    // Colour type 3 is the PNG indexed-colour type.
    EXPECT_EQ(png.colorType, 3);
    int turmitePixels = 0, drawnSymbols = 0;
    for (unsigned y = 0; y < 100; ++y)
        for (unsigned x = 0; x < 100; ++x) {
            long symbol = tape->getValueAtX_Y(x, y);
            ASSERT_TRUE(symbol >= 0 && symbol < 4);
            if (png.at(x, y) == ObserverColours[symbol]) {
                // Only non-zero symbols are counted as drawn, so a picture of a blank tape fails
                // the check below.
                drawnSymbols += symbol != 0;
                continue;
            }
            ++turmitePixels;
            bool isTurmiteColour = false;
            for (int state = 0; state < 16; ++state)
                isTurmiteColour |= png.at(x, y) == ObserverColours[state + 2];
            EXPECT_TRUE(isTurmiteColour) << x << "," << y;
        }
    EXPECT_GT(drawnSymbols, 0);
    EXPECT_GT(turmitePixels, 0);
    // There are at most 40 turmite pixels, one per turmite at the default numMites. Turmites on
    // one cell share a pixel, and a turmite whose colour matches its cell passes as tape, so fewer
    // is allowed.
    EXPECT_LE(turmitePixels, 40);
    tape->drop();

    // The first picture is after the first step: a few cells written.
    test::Decoded first = test::decodePngFile((dir / "pics/turmites-000000.png").string());
    int blank = 0;
    for (unsigned y = 0; y < 100; ++y)
        for (unsigned x = 0; x < 100; ++x)
            blank += first.at(x, y) == 0;
    EXPECT_GE(blank, 10000 - 80);
    EXPECT_LT(blank, 10000);
}

TEST_F(TurmitesProgramTest, PicturesGoWhereAskedAndOnlyWhenAsked) {
    // None by default.
    Outcome run = turmites("-b --set stopTime=5");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".png") << entry.path();
    // In the output directory unless a directory is given; the stop time is
    // pictured when it is a multiple; a nested directory is made.
    run = turmites("-b --set numMites=0 --set stopTime=21 --png-every 7 --output-dir out");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"turmites-000000.png", "turmites-000007.png", "turmites-000014.png",
                             "turmites-000021.png"})
        EXPECT_TRUE(fs::exists(dir / "out" / name)) << name;
    EXPECT_EQ(test::decodePngFile((dir / "out/turmites-000021.png").string()).at(50, 50), 0u);
    // With --png-every 1000 and stopTime 3 only time 0 is pictured, and the nested directory a/b/c
    // is made.
    run = turmites("-b --set stopTime=3 --png-every 1000 --png-dir a/b/c");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "a/b/c/turmites-000000.png"));
    EXPECT_FALSE(fs::exists(dir / "a/b/c/turmites-001000.png"));

    std::ofstream(dir / "plain") << "x";
    // Values that are refused end with status 2. A picture directory that cannot be made, here one
    // at or under the regular file plain, ends with status 1.
    struct Case {
        std::string args, message;
        int status;
    } cases[] = {
        {"--png-every 0", "--png-every \"0\": expected a whole number of time steps from 1 to", 2},
        {"--png-every -3", "--png-every \"-3\": expected a whole number", 2},
        {"--png-every 1x", "--png-every \"1x\": expected a whole number", 2},
        {"--png-every 4294967296", "--png-every \"4294967296\": expected a whole number", 2},
        {"--png-every ''", "--png-every \"\": expected a whole number", 2},
        {"--png-dir ''", "--png-dir: the directory name is empty", 2},
        {"--png-dir pics", "--png-dir needs --png-every", 2},
        {"--png-every 5 --png-dir plain", "cannot make the picture directory \"plain\"", 1},
        {"--png-every 5 --png-dir plain/sub", "cannot make the picture directory \"plain/sub\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        run = turmites("-b " + c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Root is not bound by permission bits, so this case runs only for other users. The owner can
    // only read and search the directory, so writing a picture there fails with Permission denied,
    // and owner_all is given back before TearDown removes the scratch directory.
    if (geteuid() != 0) { // permissions bind everyone but root
        fs::create_directories(dir / "locked");
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        run = turmites("-b --png-every 5 --png-dir locked");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot write in the picture directory \"locked\": Permission "
                               "denied"),
                  std::string::npos)
            << run.err;
        fs::permissions(dir / "locked", fs::perms::owner_all);
    }
}

// A picture that cannot be written ends the run with a message and status
// 1, keeping the data rows made before it; a run refused before it starts
// leaves every file of an earlier run as it was.
TEST_F(TurmitesProgramTest, OutputErrorsKeepWhatWasMade) {
    // A directory in the place of the time-4 picture makes that write fail. The run ends with
    // status 1 after the rows for times 0 to 4 are written, and run.json records status 1.
    fs::create_directories(dir / "turmites-000004.png");
    Outcome run = turmites("-b --set stopTime=10 --png-every 2");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("turmites: cannot write the picture \"./turmites-000004.png\""),
              std::string::npos)
        << run.err;
    auto data = rows(dir / "turmite.data");
    ASSERT_EQ(data.size(), 6u); // the header, then times 0 to 4
    EXPECT_EQ(data[5].at(0), "4");
    EXPECT_NE(readFile(dir / "run.json").find("\"status\": 1,"), std::string::npos);

    fs::remove_all(dir / "turmites-000004.png");
    // A short successful run leaves the files that no refused command may touch. snapshot joins
    // their contents with | so that any change shows up.
    ASSERT_EQ(turmites("-b --set stopTime=3 --tape t.pgm").status, 0);
    std::ofstream(dir / "plain") << "x";
    auto snapshot = [&] {
        std::string all;
        for (const char* name : {"turmite.data", "run.json", "t.pgm", "plain"})
            all += readFile(dir / name) + "|";
        return all;
    };
    const std::string before = snapshot();
    // Each refused line runs into a different check, and only a non-zero status is required. The
    // snapshot must be unchanged after every one of them.
    for (const char* refused : {"--tape turmite.data", "--tape ./turmite.data --set stopTime=1",
                                "--set numMites=-1 --tape t.pgm", "--png-every 5 --png-dir plain",
                                "--plot p.png", "--record nothing", "--output-dir plain"}) {
        SCOPED_TRACE(refused);
        run = turmites(std::string("-b ") + refused);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
