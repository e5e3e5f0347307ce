// A cohort-tclsh script drives the engine: it makes a schedule of actions
// to toolkit objects (messages passed by name), activates it, and steps,
// stops, runs and terminates it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "engine_" + std::to_string(getpid()) + "_" + name;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

Outcome runScript(const std::string& text) {
    std::string script = tempPath("script.tcl");
    std::ofstream(script) << text;
    std::string command = std::string("COHORT_INHIBIT_ARCHIVER_LOAD=1 ") + COHORT_TCLSH + " " +
                          script + " </dev/null >" + tempPath("out") + " 2>" + tempPath("err");
    Outcome o;
    int raw = std::system(command.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = slurp(tempPath("out"));
    o.err = slurp(tempPath("err"));
    for (const std::string& p : {script, tempPath("out"), tempPath("err")})
        std::remove(p.c_str());
    return o;
}

// activateIn: nil from a script makes a top-level activity of any plan, as
// activate does: the script runs it and drops it.
TEST(EngineScriptTest, APlanActivatedInNilIsATopLevelActivity) {
    for (const char* plan :
         {"ActionGroup create: $z]; $p createActionTo: $l message: removeFirst",
          "Schedule create: $z]; $p at: 4 createActionTo: $l message: removeFirst",
          "ConcurrentGroup create: $z]; $p createActionTo: $l message: removeFirst"}) {
        Outcome o = runScript(std::string(R"(
set z [Zone create: globalZone]
set l [List create: $z]
foreach i {1 2 3} { $l addLast: $l }
set p [)") + plan + R"(
set a [$p activateIn: nil]
puts "[[$a getStatus] getName] [$a getOwnerActivity] [$a getTopLevelActivity] $a"
puts "[[$a run] getName] [$l getCount]"
puts [catch {$p activateIn: $l} m]
$a drop
$p drop
)");
        SCOPED_TRACE(plan);
        EXPECT_EQ(o.status, 0) << o.err;
        std::istringstream lines(o.out);
        std::string status, owner, top, self;
        lines >> status >> owner >> top >> self;
        EXPECT_EQ(status, "Initialized");
        EXPECT_EQ(owner, "nil");
        EXPECT_EQ(top, self);
        std::string ran, count, refused;
        lines >> ran >> count >> refused;
        EXPECT_EQ(ran + " " + count, "Completed 2");
        EXPECT_EQ(refused, "1"); // a context must still be nil or a model container
    }
}

TEST(EngineScriptTest, ScriptMakesRunsStopsStepsAndTerminatesASchedule) {
    Outcome o = runScript(R"(
set l [List create: globalZone]
foreach i {1 2 3 4 5 6} { $l addLast: $l }
set s [Schedule create: globalZone]
$s at: 1 createActionTo: $l message: removeFirst
$s at: 2 createActionTo: $l message: removeFirst
$s at: 5 createActionTo: $l message: removeFirst
set a [$s activate]
puts [[$a getStatus] getName]
$a step
puts "[[$a getStatus] getName] [$a getCurrentTime] [$l getCount]"
$s at: 3 createActionTo: $a message: stop
$s at: 4 createActionTo: $l message: removeFirst
puts [[$a run] getName]
puts "[$a getCurrentTime] [$l getCount]"
puts [[$a run] getName]
puts "[$a getCurrentTime] [$l getCount]"
$a drop

set g [ActionGroup create: globalZone]
$g createActionTo: $l message: removeFirst
set b [$g activate]
$b terminate
puts [[$b run] getName]
puts [$l getCount]
$b drop
)");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              "Initialized\n"
              "Stopped 2 5\n" // the action at 1 ran; the one at 2 is handed out
              "Stopped\n"
              "4 4\n"
              "Completed\n"
              "5 2\n"
              "Completed\n"
              "2\n")
        << o.err;
}

TEST(EngineScriptTest, ScriptRunsSchedulesMergedInContainers) {
    Outcome o = runScript(R"(
set k [CohortProcess create: globalZone]
set top [$k activateIn: nil]
set l [List create: $k]
foreach i {1 2 3 4 5 6} { $l addLast: $l }
set p [Schedule create: $k]
$p at: 1 createActionTo: $l message: removeFirst
$p at: 3 createActionTo: $l message: removeFirst
set q [Schedule create: $k]
$q at: 2 createActionTo: $l message: removeFirst
$q at: 3 createActionTo: $top message: stop
# Activated first, q runs first at time 3: p's action there waits for the next run.
$q activateIn: $k
$k activate: $p
# A nested container with a schedule of its own, activated last.
set inner [CohortProcess create: $k]
$inner activateIn: $k
set r [Schedule create: $inner]
$r at: 3 createActionTo: $l message: removeFirst
$r activateIn: $inner
puts [[$top getStatus] getName]
puts "[[$top run] getName] [$top getCurrentTime] [$l getCount]"
puts "[[$top run] getName] [$top getCurrentTime] [$l getCount]"
puts [catch {$k activateIn: nil} msg]
puts [string match "*Cohort has already been activated*" $msg]
puts [catch {$p activateIn: $l} msg]
puts [string match "*neither nil nor a valid cohort context*" $msg]
puts [catch {[CohortProcess create: globalZone] activate: $p}]
puts [expr {[$top getCohort] eq $k}]
$k drop
puts [catch {$top getStatus}]
puts [catch {$l getCount}]
)");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              "Initialized\n"
              "Stopped 3 4\n"
              "Completed 3 2\n" // p's and the nested container's actions at 3
              "1\n1\n"
              "1\n1\n"
              "1\n"
              "1\n"
              "1\n"  // the activity went with the container
              "1\n") // and so did what was made in it
        << o.err;
}

TEST(EngineScriptTest, ScriptCannotTakeAContainerApart) {
    // Every refusal is a Tcl error; the run afterwards is whole.
    Outcome o = runScript(R"(
set k [CohortProcess create: globalZone]
set top [$k activateIn: nil]
set l [List create: $k]
foreach i {1 2 3 4 5 6} { $l addLast: $l }
foreach name {p q} {
    set $name [Schedule create: $k]
    [set $name] at: 3 createActionTo: $l message: removeFirst
    [set $name] activateIn: $k
}
set y [$top getSynchronizationSchedule]
set g [[$y getFirst] getConcurrentGroup]
set m [$g getFirst]
set refused {}
foreach script {
    {$m drop} {$m _performAction_: $top} {$g addLast: $m} {$g drop} {$y drop}
    {[ActionGroup create: globalZone] addLast: $m} {[$k getInternalZone] drop}
    {$y _activateIn_::: nil CohortActivity_c ScheduleIndex_c}
    {$p activateIn: $y} {$k activate: $l} {$k activateIn: $top}
} {
    lappend refused [catch $script]
}
puts $refused
foreach type {List Schedule} {
    set c [CohortProcess createBegin: globalZone]
    $c setSynchronizationType: $type
    set c [$c createEnd]
    puts [catch {$c activateIn: nil}]
}
set c [CohortProcess createBegin: globalZone]
$c setInternalZoneType: List
puts [catch {$c createEnd}]
puts "[[$top run] getName] [$l getCount]"
$k drop
# An error inside a run ends the script's call: the run is terminated and
# leaves no running context behind.
set k [CohortProcess create: globalZone]
set top [$k activate]
set s [Schedule create: $k]
$s at: 1 createActionTo: $k message: drop
$s activateIn: $k
puts [catch {$top run}]
puts [[$top getStatus] getName]
puts [[[[CohortProcess create: globalZone] activate] getStatus] getName]
puts [[$top run] getName]
$top drop
$k drop
)");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "1 1 1 1 1 1 1 1 1 1 1\n1\n1\n1\nCompleted 4\n"
                     "1\nTerminated\nInitialized\nCompleted\n")
        << o.err;
}

// A schedule run from text sends what the script could send itself: an
// action to drop a start-up symbol ends the run with an error, not the
// symbol; so does a for-each action's send to such a member (members are
// sent to back to back, without the run loop's own send).
TEST(EngineScriptTest, ActionsRunFromTextAreCheckedAsTheScriptsOwnSends) {
    const char* scripts[] = {R"(
set l [List create: globalZone]
$l addLast: Start
$l addLast: $l
set s [Schedule create: globalZone]
$s at: 0 createActionTo: $l message: removeFirst
$s at: 1 createActionTo: Start message: drop
set a [$s activate]
puts [catch {$a run} message]
puts $message
puts "[$l getCount] [Start getName]"
)",
                             R"(
set k [CohortProcess create: globalZone]
set top [$k activateIn: nil]
set l [List create: globalZone]
$l addLast: Start
set s [Schedule create: $k]
$s at: 0 createActionForEach: $l message: drop
$s activateIn: $k
puts [catch {$top run} message]
puts $message
puts "[$l getCount] [Start getName]"
)"};
    for (const char* script : scripts) {
        Outcome o = runScript(script);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("1\n*** event raised for error: InvalidArgument\n"), std::string::npos)
            << o.out;
        EXPECT_NE(o.out.find("> action given by text: Symbol_c: drop: Symbol_c is kept for the "
                             "whole run and cannot be dropped or freed\n"),
                  std::string::npos)
            << o.out;
        EXPECT_NE(o.out.find("\n1 Start\n"), std::string::npos) << o.out;
    }
}

// A script gives a randomized group and a for-each action their own
// shuffler: the same seed orders the same way whatever else drew from the
// default objects; nil restores the default; anything that cannot shuffle
// is refused, and a shuffler dropped later ends the run with an error.
TEST(EngineScriptTest, ScriptGivesWalksTheirOwnShuffler) {
    Outcome o = runScript(R"(
proc once {plan} { set a [$plan activate]; $a run; $a drop }
proc randomized {} {
    set g [ActionGroup createBegin: globalZone]
    $g setDefaultOrder: Randomized
    return [$g createEnd]
}
# Each action of g names its own list on standard error as it runs.
set log [List create: globalZone]
set g [randomized]
set other [randomized]
for {set i 0} {$i < 12} {incr i} {
    $g createActionTo: [List create: globalZone] message: xprintid
    $other createActionTo: $log message: getCount
}
foreach extra {0 3} {
    set d [UniformUnsignedDist create: globalZone setGenerator: [MT19937gen create: globalZone setStateFromSeed: 7]]
    $g setShuffler: $d
    # Draws from the default distribution in between, more the second time.
    for {set k 0} {$k < $extra} {incr k} { once $other }
    puts stderr run
    once $g
    once $g
}
puts stderr end
puts [catch {$g setShuffler: $log} m]
puts $m
puts [catch {$g setShuffler: [ListShuffler createBegin: globalZone]}]
set lists [List create: globalZone]
foreach i {1 2 3} { $lists addLast: $log }
set each [$other createActionForEach: $lists message: getCount]
$each setDefaultOrder: Randomized
puts [catch {$each setShuffler: Start}]
set s [ListShuffler create: globalZone setUniformRandom: $d]
$each setShuffler: $s
puts [expr {[$each getShuffler] eq $s}]
$each setShuffler: nil
puts [$each getShuffler]
$each setShuffler: $d
once $other
$d drop
puts [catch {once $other} m]
puts $m
puts [$each getShuffler]
)");
    EXPECT_EQ(o.status, 0) << o.err;
    // The two runs named the same lists in the same order.
    size_t first = o.err.find("run\n"), second = o.err.find("run\n", first + 1),
           end = o.err.find("end\n", second);
    ASSERT_NE(end, std::string::npos) << o.err;
    std::string one = o.err.substr(first + 4, second - first - 4),
                two = o.err.substr(second + 4, end - second - 4);
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 24) << one;
    EXPECT_EQ(one, two);
    EXPECT_EQ(o.out.substr(0, 2), "1\n") << o.out;
    for (const char* part :
         {"> setShuffler: of an action group takes a ListShuffler or a distribution answering "
          "getUnsignedWithMin:withMax: (or nil for the default), not List_linked\n",
          "\n1\n1\n1\nnil\n1\n",
          "> the shuffler given to a for-each action was dropped\n", "\nnil\n"})
        EXPECT_NE(o.out.find(part), std::string::npos) << part << "\n" << o.out << o.err;
}

} // namespace
