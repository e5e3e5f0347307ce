// Calls made from text cannot break the process: each kind of hole a script
// could reach ends as a Tcl error, and the interpreter goes on.
#include <gtest/gtest.h>

#include "TclTestSupport.h"
#include "collections/collections.h"
#include "defobj/Object_s.h"
#include "defobj/TextCall.h"
#include "objectbase/ProbeLibrary.h"
#include "tclbridge/TclBridge.h"

namespace cohort::test {
namespace {

class TextCallTest : public TclTest {
  protected:
    void SetUp() override {
        TclTest::SetUp();
        registerTypeCommands(tcl->interp());
        tcl->registerObject_withName(globalZone, "globalZone");
        tcl->registerObject_withName(Start, "Start");
        tcl->registerObject_withName(theProbeLibrary(), "probeLibrary");
    }
    // The error a script gets, checked to begin with `expected`; the
    // interpreter must answer afterwards.
    void refused(const std::string& script, const std::string& expected) {
        SCOPED_TRACE(script);
        EXPECT_EQ(run("catch {" + script + "} message"), "1");
        std::string message = run("set message");
        EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
        EXPECT_EQ(run("gauge getInt"), "0");
    }
};

TEST_F(TextCallTest, PermanentObjectsAndClassesRefuseToGoAway) {
    const char* kept = " is kept for the whole run and cannot be dropped or freed";
    refused("globalZone drop", std::string("tclBridge: drop: Zone_c") + kept);
    refused("globalZone dropAllocations: 0",
            std::string("tclBridge: dropAllocations:: Zone_c") + kept);
    refused("Start drop", std::string("tclBridge: drop: Symbol_c") + kept);
    refused("probeLibrary drop", std::string("tclBridge: drop: ProbeLibrary") + kept);
    refused("[globalZone getComponentZone] drop",
            std::string("tclBridge: drop: ComponentZone_c") + kept);
    // A class is not freed or copied: it is still there to create with.
    refused("List free", std::string("tclBridge: free: List_any.Creating") + kept);
    refused("List copy", "*** event raised for error: InvalidOperation");
    EXPECT_EQ(run("[List create: globalZone] getCount"), "0");
    // Objects a script made still drop.
    EXPECT_EQ(run("[List create: globalZone] drop"), "");
}

TEST_F(TextCallTest, InternalMessagesAndWrongArgumentsAreRefusedBeforeTheCall) {
    const struct {
        std::string script, error;
    } table[] = {
        {"globalZone alloc: -1", "tclBridge: alloc: is internal"},
        {"globalZone copyIVars: UniformDoubleDist", "tclBridge: copyIVars: is internal"},
        {"globalZone allocBlock: 8", "tclBridge: allocBlock: is internal"},
        {"globalZone getPopulation", "tclBridge: getPopulation is internal"},
        {"[List createBegin: globalZone] setIndexFromMemberLoc: 8",
         "tclBridge: setIndexFromMemberLoc: is internal"},
        {"[List create: globalZone] _createIndex_: globalZone forIndexSubclass: List",
         "tclBridge: _createIndex_:forIndexSubclass: is internal"},
        {"[List create: globalZone] perform: getCount", "tclBridge: perform: is internal"},
        {"[probeLibrary getProbeMapFor: Zone_c] addProbe: Start",
         "tclBridge: addProbe:: argument 1 must be Probe, not Symbol_c"},
        {"[List create: globalZone] addLast: nil",
         "tclBridge: addLast:: argument 1 may not be nil"},
    };
    for (const auto& row : table)
        refused(row.script, row.error);
}

// Where nil means something, text may give it: nil adds no notification
// target (a plan activated in nil: the engine's script tests).
TEST_F(TextCallTest, NilIsTakenWhereItMeansSomething) {
    run("set m [probeLibrary getProbeMapFor: Zone_c]");
    for (const char* script : {"$m setObjectToNotify: nil", "probeLibrary setObjectToNotify: nil",
                               "[$m getProbeForVariable: population] setObjectToNotify: nil"})
        EXPECT_EQ(run(script), "") << script;
    EXPECT_EQ(run("$m getObjectToNotify"), "nil");
}

// A script lists a class's probes by walking its probe map, and reads the
// names; the map's table, its names and the walk refuse every change, and
// the table still takes no key from text.
TEST_F(TextCallTest, AProbeMapIsWalkedReadOnly) {
    run("set m [probeLibrary getProbeMapFor: Zone_c]; set i [$m begin: globalZone]");
    run("set names {}; while {[$i next] ne \"nil\"} { lappend names [[$i getKey] getC] }");
    EXPECT_EQ(run("llength $names"), run("$m getNumEntries"));
    EXPECT_NE(run("lsearch $names population"), "-1");
    EXPECT_EQ(run("[$i getLoc] getName"), "End");
    run("$i setLoc: Start; $i next; set k [$i getKey]; set t [$i getCollection]");
    const std::string walk = " walks a map its owner keys: text may move it and read";
    const std::string table = " is read-only for text (its owner keeps its keys)";
    const struct {
        std::string script, error;
    } refusals[] = {
        {"$i remove", "tclBridge: remove: MapIndex_c" + walk},
        {"$i setKey: $k", "tclBridge: setKey:: MapIndex_c" + walk},
        {"$i replace: $k", "tclBridge: replace:: MapIndex_c" + walk},
        {"$t at: $k", "tclBridge: at:: Map_c" + table},
        {"$t at: globalZone insert: $k", "tclBridge: at:insert:: Map_c" + table},
        {"$t removeKey: $k", "tclBridge: removeKey:: Map_c" + table},
        {"$t drop", "tclBridge: drop: Map_c" + table},
        {"[List create: globalZone] addLast: $t", "tclBridge: addLast:: argument 1 (Map_c)" + table},
        {"$k drop", "tclBridge: drop: String_c belongs to the object that made it"},
        {"$k setC: other", "tclBridge: setC:: String_c is a name its owner keeps"},
        {"$k catC: other", "tclBridge: catC:: String_c is a name its owner keeps"},
    };
    for (const auto& row : refusals)
        refused(row.script, row.error);
    EXPECT_EQ(run("$k getC"), run("lindex $names 0"));
    EXPECT_EQ(run("$t getCount"), run("$m getNumEntries"));
    EXPECT_EQ(run("$i drop"), "");
}

TEST_F(TextCallTest, UnfinishedObjectsAndObjectsWhoseTargetIsGoneAnswerClearly) {
    refused("[Set createBegin: globalZone] xprint",
            "tclBridge: xprint: Set_c.Creating is still being created (send createEnd first)");
    refused("[OutputStream create: globalZone] catC: hello",
            "tclBridge: catC:: OutputStream_c has no file to write to");
    // As an argument too: the method would use it as a finished object.
    refused("[List create: globalZone] describe: [OutputStream create: globalZone]",
            "tclBridge: describe:: argument 1 (OutputStream_c) has no file to write to");
    run("set l [List create: globalZone]; $l addLast: gauge; set i [$l begin: globalZone]");
    run("$l drop");
    refused("$i next", "tclBridge: next: ");
    EXPECT_NE(run("catch {$i next} m; set m").find("walks a collection that was dropped"),
              std::string::npos);
    EXPECT_EQ(run("$i drop"), "");
    // A map's walk asks its map what text may do: never a dropped one.
    run("set m [Map create: globalZone]; $m at: gauge insert: gauge; set i [$m begin: globalZone]");
    run("$m drop");
    for (const char* message : {"next", "getKey", "remove"}) {
        EXPECT_NE(run(std::string("catch {$i ") + message + "} m; set m")
                      .find("walks a collection that was dropped"),
                  std::string::npos)
            << message;
    }
    EXPECT_EQ(run("$i drop"), "");
    // Collections do not own their members: one the script dropped is never
    // named or described from freed memory.
    run("set l [List create: globalZone]; set x [List create: globalZone]; $l addLast: $x");
    const id x = objectFromNameOrNull(run("set x").c_str());
    run("$x drop");
    // Without a sanitizer's quarantine the zone may hand the address to a
    // new object at once: then it is that live object, named correctly.
    if (!isLiveObject(x)) refused("$l getFirst", "tclBridge: getFirst answered 0x");
    testing::internal::CaptureStderr();
    run("$l xfprint");
    const std::string printed = testing::internal::GetCapturedStderr();
    if (!isLiveObject(x)) {
        EXPECT_NE(printed.find(": (dropped)\n"), std::string::npos) << printed;
    }
    // Nor asked to compare itself with a key being looked up.
    run("set m [Map create: globalZone]; set k [List create: globalZone]; $m at: $k insert: $l");
    const id k = objectFromNameOrNull(run("set k").c_str());
    run("$k drop");
    if (!isLiveObject(k)) {
        refused("$m at: $l", "*** event raised for error: InvalidArgument\n");
        EXPECT_NE(run("set message").find("> a key of this map was dropped while in the map"),
                  std::string::npos);
    }
}

// Classes with one class for both phases answer createEnd after creation;
// sent again it made their tables, windows or links again over the live
// ones. Only an object text began, and once, is finished from text.
TEST_F(TextCallTest, CreateEndFinishesOnlyWhatTextBeganAndOnlyOnce) {
    const struct {
        std::string made, className, use, answer;
    } table[] = {
        {"CohortObject create: $z", "CohortObject", "getZone", "$z"},
        {"MT19937gen create: $z setStateFromSeed: 7", "MT19937gen", "getUnsignedSample", ""},
        {"set g [MT19937gen create: $z setStateFromSeed: 7]; set d [UniformIntegerDist "
         "createBegin: $z]; $d setGenerator: $g; $d createEnd",
         "UniformIntegerDist", "getIntegerWithMin: 3 withMax: 3", "3"},
        {"set d [Grid2d createBegin: $z]; $d setSizeX: 3 Y: 2; $d createEnd", "Grid2d", "getSizeY",
         "2"},
        {"set d [DblBuffer2d createBegin: $z]; $d setSizeX: 3 Y: 2; $d createEnd", "DblBuffer2d",
         "getSizeX", "3"},
        {"set m [ProbeMap createBegin: $z]; $m setProbedClass: Zone_c; $m createEnd", "ProbeMap",
         "getNumEntries", ""},
        {"ProbeLibrary create: $z", "ProbeLibrary", "getProbeMapFor: Zone_c", ""},
        {"set p [VarProbe createBegin: $z]; $p setProbedClass: Zone_c; "
         "$p setProbedVariable: objectCount; $p createEnd",
         "VarProbe", "getProbedVariable", "objectCount"},
        {"set p [MessageProbe createBegin: $z]; $p setProbedSelector: getCount; $p createEnd",
         "MessageProbe", "getArgCount", "0"},
        {"Colormap create: $z", "Colormap", "setColor: 3 ToName: red; $o colorIsSet: 3", "1"},
        {"ControlPanel create: $z", "ControlPanel", "getState", ""},
        {"Application create: $z", "Application", "getName", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.made);
        run("set z [Zone create: globalZone]");
        run("set o [" + row.made + "]");
        refused("$o createEnd", "tclBridge: createEnd: " + row.className +
                                    " is created already: createEnd finishes only an object "
                                    "begun with createBegin:");
        std::string answer = run("$o " + row.use);
        if (!row.answer.empty()) {
            EXPECT_EQ(answer, row.answer == "$z" ? run("set z") : row.answer);
        }
        run("$o drop; $z drop");
    }
    // Begun from text: finished once, also after a createEnd that failed.
    run("set g [MT19937gen createBegin: globalZone]");
    refused("$g createEnd", "*** event raised for error: InvalidCombination");
    run("$g setStateFromSeed: 3; $g createEnd");
    refused("$g createEnd", "tclBridge: createEnd: MT19937gen is created already");
    run("$g drop");
    // customizeEnd finishes a customization: createEnd alone left the
    // creator a prototype the script could then drop (and the creator
    // dropped again, or whatever its zone had made at its address since).
    run("set c [List customizeBegin: globalZone]");
    refused("$c createEnd", "tclBridge: createEnd: List_any.Creating");
    EXPECT_NE(run("set message").find("is being customized: send customizeEnd to finish it"),
              std::string::npos);
    run("set c [$c customizeEnd]; [$c create: globalZone] drop");
    // A split class's finished object has no createEnd at all.
    EXPECT_EQ(run("catch {[List create: globalZone] createEnd}"), "1");
}

TEST_F(TextCallTest, AZonesOwnBookkeepingIsNotTheScriptsToUse) {
    // The population list, named by its address: using it, changing it or
    // handing it on would corrupt the zone (or drop its objects with it).
    run("set z [Zone create: globalZone]; set l [List create: $z]");
    run("set p [[probeLibrary getProbeMapFor: Zone_c] getProbeForVariable: population]");
    run("set pop List_mlinks@[$p probeAsPointer: $z]");
    const std::string own = " is the population list of its zone: only the zone uses it";
    refused("$pop getCount", "tclBridge: getCount: List_mlinks" + own);
    refused("$pop removeFirst", "tclBridge: removeFirst: List_mlinks" + own);
    refused("$pop drop", "tclBridge: drop: List_mlinks is kept for the whole run");
    refused("$l addLast: $pop", "tclBridge: addLast:: argument 1 (List_mlinks)" + own);
    // Objects made in a component zone would belong to nobody who drops them.
    refused("Array create: [$z getComponentZone]",
            "tclBridge: create:: argument 1 is ComponentZone_c, a zone's store for its own "
            "parts: give the zone itself");
    refused("List customizeBeginEnd: [globalZone getComponentZone]",
            "tclBridge: customizeBeginEnd:: argument 1 is ComponentZone_c");
    EXPECT_EQ(run("$l getCount"), "0");
    EXPECT_EQ(run("$z drop"), "");
}

// forEach: from text sends to each member what the script could send it
// itself: checked for every member before the first send.
TEST_F(TextCallTest, ForEachFromTextSendsOnlyWhatTheScriptCouldSend) {
    run("set z [Zone create: globalZone]; set m [List create: $z]; set l [List create: $z]");
    run("$l addLast: $m; $l addLast: Start; $l addLast: $z");
    const struct {
        std::string script, error;
    } table[] = {
        {"$l forEach: drop",
         "> forEach: Symbol_c: drop: Symbol_c is kept for the whole run and cannot be dropped"},
        {"$l forEach: getPopulation",
         "> forEach: Zone_c: getPopulation is internal: scripts and probes cannot send it"},
    };
    for (const auto& row : table) {
        refused(row.script, "*** event raised for error: InvalidArgument");
        EXPECT_NE(run("set message").find(row.error), std::string::npos) << run("set message");
    }
    // Nothing was sent before the refusal: the first member is still there.
    EXPECT_EQ(run("$m getCount"), "0");
    // What a script may send goes to every member.
    run("set k [List create: $z]; $k addLast: $l");
    EXPECT_EQ(run("$k forEach: removeFirst"), "");
    EXPECT_EQ(run("$l getCount"), "2");
    EXPECT_EQ(run("$z drop"), "");
}

TEST_F(TextCallTest, ToolkitErrorsInsideACallEndTheCallNotTheProcess) {
    run("set l [List create: globalZone]");
    refused("$l atOffset: 3", "*** event raised for error: OffsetOutOfRange");
    EXPECT_NE(run("catch {$l atOffset: 3} m; set m").find("*** function: "), std::string::npos);
    // The list is unharmed and the next error is caught the same way.
    run("$l addLast: gauge");
    EXPECT_EQ(run("$l getCount"), "1");
    refused("$l atOffset: 5", "*** event raised for error: OffsetOutOfRange");
    // Absurd sizes are an error, not a minute of work.
    refused("[Array create: globalZone] setCount: 2147483647",
            "*** event raised for error: InvalidAllocSize");
    // C++ callers keep report-and-end.
    auto* list = create<List_any>(globalZone);
    EXPECT_DEATH(list->atOffset(3), "execution terminating due to error");
    list->drop();
}

TEST(TextCallBoundaryTest, CallFromTextAnswersTheReportAndRestoresTheDepth) {
    ensureFoundation();
    std::string report;
    EXPECT_TRUE(callFromText([] {}, &report));
    EXPECT_FALSE(callFromText([] { RAISE(InvalidArgument, "> bad %d\n", 7); }, &report));
    EXPECT_NE(report.find("*** event raised for error: InvalidArgument\n"), std::string::npos);
    EXPECT_NE(report.find("> bad 7\n"), std::string::npos);
    EXPECT_EQ(textCallDepth, 0u);
    // Warnings go on inside a call from text too.
    EXPECT_TRUE(callFromText([] { RAISE(WarningMessage, "> only a warning\n"); }, &report));
}

} // namespace
} // namespace cohort::test
