// cohort-tclsh run as a subprocess: a script that creates, fills and walks
// collections; interactive input; a failing script.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// status stays -1 when the shell did not exit normally, for example when it was killed by a
// signal.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads the whole file as one string. A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the shell with `arguments` (shell words) and `input` on its standard input.
// Files of this process alone: the tests run in parallel.
std::string shellTempPath(const std::string& name) {
    // For process 4321 and "in" this is TempDir() followed by "tclsh_4321_in". The three
    // redirection files reuse these names on every call.
    return ::testing::TempDir() + "tclsh_" + std::to_string(getpid()) + "_" + name;
}

// environment is put first as shell assignments such as VAR=value, and
// COHORT_INHIBIT_ARCHIVER_LOAD=1 is always added. The shell splits arguments, so quoting such as
// '1 2' keeps one word.
Outcome runShell(const std::string& arguments, const std::string& input = "",
                 const std::string& environment = "") {
    std::ofstream(shellTempPath("in")) << input;
    std::string command = environment + " COHORT_INHIBIT_ARCHIVER_LOAD=1 " + COHORT_TCLSH + " " +
                          arguments + " <" + shellTempPath("in") + " >" + shellTempPath("out") + " 2>" +
                          shellTempPath("err");
    Outcome o;
    int raw = std::system(command.c_str());
    // system answers a wait status. WIFEXITED and WEXITSTATUS extract a normal exit code.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = slurp(shellTempPath("out"));
    o.err = slurp(shellTempPath("err"));
    // Removing the files keeps a later call in the same process from reading a previous run's
    // output.
    for (const char* name : {"in", "out", "err"}) std::remove(shellTempPath(name).c_str());
    return o;
}

std::string script(const std::string& name, const std::string& text) {
    std::string path = shellTempPath(name);
    std::ofstream(path) << text;
    return path;
}

// A probe's own offset is its class's bookkeeping: text reads it but cannot
// set it (a script could otherwise aim the probe anywhere).
TEST(CohortTclshTest, ScriptProbesAVariableButCannotSetBookkeeping) {
    // A file to read, so that the script has a model object to probe.
    std::string data = script("data.txt", "7 8 9\n");
    std::string path = script("probe.tcl", R"(
set f [InFile create: globalZone withName: )" + data + R"(]
set p [$f getProbeForVariable: theFile]
set q [$p getProbeForVariable: dataOffset]
puts [$q getProbedType]
puts [expr {[$q probeAsInt: $p] == [$p getDataOffset]}]
puts [$q setData:ToString: $p 4096]
puts [$p getDataOffset]
puts [$q setData:ToString: $p nonsense]
puts [$p getDataOffset]
)");
    Outcome o = runShell(path);
    EXPECT_EQ(o.status, 0) << o.err;
    // One line for each puts: the probed type, then 1 for the offsets being equal. Both
    // setData:ToString: calls answer 0, and the offset read after each stays the same value.
    EXPECT_EQ(o.out, "i\n1\n0\n24\n0\n24\n");
    EXPECT_NE(o.err.find("> setData:ToString: dataOffset is kept by its class and cannot be set"),
              std::string::npos)
        << o.err;
    std::remove(data.c_str());
    std::remove(path.c_str());
}

TEST(CohortTclshTest, ScriptCreatesFillsAndWalksCollections) {
    std::string path = script("walk.tcl", R"(
set l [List create: globalZone]
$l addLast: $l
puts [$l getCount]
# Members by name: symbols registered at start-up.
set m [List create: globalZone]
foreach s {Start End Member} { $m addLast: $s }
set i [$m begin: globalZone]
while {[set x [$i next]] ne "nil"} { puts [$x getName] }
$i drop
set z [Zone create: globalZone]
$m addFirst: $z
puts "[$m getCount] [expr {[$m getFirst] eq $z}]"
puts "$argc: $argv"
puts [catch {$m frobnicate} message]:$message
$z drop
puts [catch {$z getPopulationCount} message]:[expr {
    $message eq "tclBridge: $z not recognized as an object"}]
)");
    // The shell passes '1 2' as one word, so the script sees argc 2 and argv "-x {1 2}".
    Outcome o = runShell(path + " -x '1 2'");
    EXPECT_EQ(o.status, 0) << o.err;
    // "4 1" is the three symbols plus the zone added first, with getFirst equal to the zone. The
    // frobnicate refusal is printed to stdout, while catch gives 1 and a short message. The last
    // line shows that a dropped zone's name is no longer recognized.
    EXPECT_EQ(o.out, "1\n"
                     "Start\n"
                     "End\n"
                     "Member\n"
                     "4 1\n"
                     "2: -x {1 2}\n"
                     "List_linked does not respond to method frobnicate\n"
                     "1:object does not respond to method\n"
                     "1:1\n")
        << o.err;
}

TEST(CohortTclshTest, InteractiveInputWithPrompts) {
    // The expression spans two lines, so the shell prompts "Tcl% " for a command and "Tcl> " to
    // continue it. The errors do not end the session, and the exit status stays 0.
    Outcome o = runShell("", "set z [expr {6 *\n7}]\nputs [globalZone getName]\n"
                             "nosuch\nputs done\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Tcl% Tcl> 42\nTcl% Zone_c does not respond to method getName\n"
                     "Tcl% Tcl% done\nTcl% \n");
    EXPECT_NE(o.err.find("invalid command name \"nosuch\""), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("object does not respond to method"), std::string::npos) << o.err;
}

TEST(CohortTclshTest, StandardOptionsBeforeTheScriptAndTheScriptsWordsAfterIt) {
    std::string path = script("args.tcl", "puts \"$argc {$argv}\"\n"
                                          "puts [arguments getAppModeString]\n"
                                          "puts [arguments getVarySeedFlag]\n");
    struct {
        std::string words;
        std::string out;
    } table[] = {
        {path, "0 {}\ndefault\n0\n"},
        {"-s -m demo.lisp " + path + " a -b --help c", "4 {a -b --help c}\ndemo\n1\n"},
        {"-bsmquick " + path + " x", "1 {x}\nquick\n1\n"},
        {"--mode first -- " + path + " --version", "1 {--version}\nfirst\n0\n"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.words);
        Outcome o = runShell(row.words);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, row.out);
    }

    Outcome version = runShell("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "cohort-tclsh 1.4.1 (Cohort 1.4.1)\n");
    Outcome help = runShell("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("-b, --batch"), std::string::npos) << help.out;
    EXPECT_NE(runShell("--usage").out.find("[--varyseed]"), std::string::npos);
    Outcome wrong = runShell("--bogus " + path);
    // An unknown option exits with status 64 and prints nothing to stdout.
    EXPECT_EQ(wrong.status, 64);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("unrecognized option '--bogus'"), std::string::npos) << wrong.err;
}

TEST(CohortTclshTest, AFailingScriptEndsWithStatusOne) {
    std::string path = script("fail.tcl", "puts before\nerror {something broke}\nputs after\n");
    Outcome o = runShell(path);
    EXPECT_EQ(o.status, 1);
    // Output printed before the error stays. Nothing after the error runs.
    EXPECT_EQ(o.out, "before\n");
    EXPECT_NE(o.err.find("something broke"), std::string::npos) << o.err;
}

} // namespace

// Memory given back is reused, so a new list may well be made where a
// dropped one was: the index on the dropped list must not take it for its
// own. The address sanitizer's quarantine is turned off so that the reuse
// happens here as it does in a plain build.
TEST(CohortTclshTest, AnIndexOnADroppedListRefusesAListMadeAtTheSameAddress) {
    // Up to 1000 new lists are made, in the hope that one gets the dropped list's Tcl name. The
    // loop stops as soon as the names compare equal.
    std::string path = script("reuse.tcl", R"(
set l [List create: globalZone]
$l addLast: globalZone
set i [$l begin: globalZone]
$l drop
for {set n 0} {$n < 1000} {incr n} {
    set l2 [List create: globalZone]
    if {$l2 eq $l} break
}
puts "reused [expr {$l2 eq $l}]"
puts "refused [catch {$i next} message]"
puts $message
)");
    // The ASAN_OPTIONS assignment is passed as runShell's environment, so it applies to the shell
    // process only.
    Outcome o =
        runShell(path, "", "ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    EXPECT_EQ(o.status, 0) << o.err;
    // When no list got the old name, nothing can be checked, so the test is skipped instead of
    // failed.
    if (o.out.find("reused 1") == std::string::npos)
        GTEST_SKIP() << "the allocator did not reuse the address: " << o.out;
    EXPECT_NE(o.out.find("refused 1\ntclBridge: next: ListIndex_linked walks a collection "
                         "that was dropped"),
              std::string::npos)
        << o.out << o.err;
}

