// The interpreter wrapper: start-up variables, evaluation and its error
// printing, variables, the registry and the process-wide list.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "TclTestSupport.h"
#include "tclbridge/TclBridge.h"
#include "tclbridge/TclBridgeList.h"

using namespace cohort;
using namespace cohort::test;

namespace {

using InterpTest = TclTest;

// Names of this process alone: test programs run in parallel.
std::string tempPath(const std::string& name) {
    // For a process id of 4321 and the name "good.tcl" this gives TempDir() followed by
    // "interp_4321_good.tcl".
    return ::testing::TempDir() + "interp_" + std::to_string(getpid()) + "_" + name;
}

std::string tempScript(const std::string& name, const std::string& text) {
    std::string path = tempPath(name);
    // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes the
    // file, so the script is complete on disk before its path is returned.
    std::ofstream(path) << text;
    return path;
}

TEST_F(InterpTest, CommandWordsSetTheArgvVariables) {
    std::string script = tempScript("argv_script.tcl", "set ::ran yes\n");
    // The word after the program name is the script, so argv0 takes its path and only the two
    // words after it, "-x" and "1", make argv and argc.
    const char* withScript[] = {"prog", script.c_str(), "-x", "1"};
    TclInterp* a = TclInterp::make();
    a->initWithArgc_argv(4, withScript);
    EXPECT_STREQ(a->globalVariableValue("argv0"), script.c_str());
    EXPECT_STREQ(a->globalVariableValue("argv"), "-x 1");
    EXPECT_STREQ(a->globalVariableValue("argc"), "2");
    EXPECT_STREQ(a->globalVariableValue("ran"), "yes");
    EXPECT_STREQ(a->globalVariableValue("tcl_interactive"), "1");
    EXPECT_STREQ(a->globalVariableValue("tclBridge"), objectTclName(a));
    EXPECT_STREQ(a->globalVariableValue("tcl_rcFileName"), "~/.wishrc");
    a->free();

    // Without a script word, argv0 is the program name and all later words form argv. The word "1
    // 2" holds a space, so Tcl list quoting shows it as {1 2}, while argc still counts two words.
    const char* withoutScript[] = {"prog", "-x", "1 2"};
    TclInterp* b = TclInterp::make();
    b->initWithArgc_argv(3, withoutScript);
    EXPECT_STREQ(b->globalVariableValue("argv0"), "prog");
    EXPECT_STREQ(b->globalVariableValue("argv"), "-x {1 2}");
    EXPECT_STREQ(b->globalVariableValue("argc"), "2");
    // The interpreter answers messages as "bridgeTcl" and under its own name.
    b->eval("set fromBridge [bridgeTcl globalVariableValue: argv0]");
    EXPECT_STREQ(b->result(), "prog");
    // The tclBridge variable holds the interpreter's own Tcl name, as checked above, so this sends
    // eval: through that name rather than through bridgeTcl.
    b->eval("$tclBridge eval: {set viaName 1}");
    EXPECT_EQ(b->code(), 0);
    EXPECT_STREQ(b->globalVariableValue("viaName"), "1");
    b->free();
}

TEST_F(InterpTest, AFailingStartUpScriptStopsTheProgram) {
    std::string script = tempScript("failing_script.tcl", "error {bad start}\n");
    const char* argv[] = {"prog", script.c_str()};
    // EXPECT_EXIT runs the statement in a child process. The child must exit with status 1, and
    // its stderr must match "bad start".
    EXPECT_EXIT(TclInterp::make()->initWithArgc_argv(2, argv), testing::ExitedWithCode(1),
                "bad start");
}

TEST_F(InterpTest, EvalFormatsEvaluatesAndPrintsFailures) {
    // The format is filled in printf style before evaluation, giving "set x [expr {6 * 7}]". eval
    // answers the interpreter itself, not the result, so the result is read separately.
    EXPECT_EQ(tcl->eval("set x [expr {%d * %d}]", 6, 7), tcl);
    EXPECT_EQ(tcl->code(), 0);
    EXPECT_STREQ(tcl->result(), "42");

    // Capture must begin before the failing eval prints. GetCapturedStderr ends it and hands back
    // the text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(tcl->eval("no_such_command %s", "arg"), tcl);
    EXPECT_EQ(tcl->code(), 1);
    std::string printed = testing::internal::GetCapturedStderr();
    // rfind with start 0 can only match at position 0, so this checks that the printed text begins
    // with the Tcl error message.
    EXPECT_EQ(printed.rfind("(Tcl -eval:) invalid command name \"no_such_command\"\n", 0), 0u)
        << printed;
    // The printed command is the formatted text, with %s already replaced by "arg".
    EXPECT_NE(printed.find("\nwhile evaluating: no_such_command arg\n"), std::string::npos);

    testing::internal::CaptureStderr();
    tcl->globalEval("proc p {} { error oops }; p");
    EXPECT_EQ(tcl->code(), 1);
    printed = testing::internal::GetCapturedStderr();
    // The message is followed by Tcl's own error trace ("while executing ..."), taken from inside
    // the procedure.
    EXPECT_EQ(printed.rfind("(Tcl -eval:) oops\n    while executing\n\"error oops \"", 0), 0u)
        << printed;

    // A debug echo of every command.
    tcl->setEvalDebugPrint(true);
    testing::internal::CaptureStderr();
    tcl->eval("set y 1");
    tcl->globalEval("set y 2");
    // eval echoes the command as is, while globalEval marks its echo with "(global) ".
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "set y 1\n(global) set y 2\n");
    tcl->setEvalDebugPrint(false);

    // Commands longer than the buffers are evaluated whole.
    std::string big(TclInterp::EvalBufferSize + 100, 'a');
    // The answered length must equal big.size(), so a command 100 characters longer than
    // EvalBufferSize reaches Tcl untruncated by both eval and globalEval.
    tcl->eval("string length %s", big.c_str());
    EXPECT_EQ(std::string(tcl->result()), std::to_string(big.size()));
    tcl->globalEval("string length %s", big.c_str());
    EXPECT_EQ(std::string(tcl->result()), std::to_string(big.size()));

    // From a script, eval: takes its text as it is: "%" is no format.
    EXPECT_EQ(run("bridgeTcl eval: {set z 100%s%d}; set z"), "100%s%d");
}

TEST_F(InterpTest, EvalFileReportsItsFailures) {
    std::string good = tempScript("good.tcl", "set fromFile 5\n");
    tcl->evalFile(good.c_str());
    EXPECT_EQ(tcl->code(), 0);
    EXPECT_STREQ(tcl->globalVariableValue("fromFile"), "5");
    std::string bad = tempScript("bad.tcl", "error {in file}\n");
    testing::internal::CaptureStderr();
    tcl->evalFile(bad.c_str());
    EXPECT_EQ(tcl->code(), 1);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.rfind("(Tcl -evalFile:) in file\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("while evaluating contents of file " + bad + "\n"), std::string::npos);
}

TEST_F(InterpTest, VariablesInTheCurrentAndTheGlobalScope) {
    // At top level the current scope is the global one, so the variable is found by both checks.
    tcl->eval("set g 1");
    EXPECT_TRUE(tcl->variableExists("g"));
    EXPECT_TRUE(tcl->globalVariableExists("g"));
    EXPECT_STREQ(tcl->variableValue("g"), "1");
    // Inside a procedure the current scope is the procedure's.
    run("proc look {} { set local 2; list [bridgeTcl variableExists: local]"
        " [bridgeTcl globalVariableExists: local] [bridgeTcl variableValue: local] }");
    // The list reads: found in the current scope (1), absent from the global scope (0), value 2.
    EXPECT_EQ(run("look"), "1 0 2");
    testing::internal::CaptureStderr();
    EXPECT_EQ(tcl->variableValue("unset_one"), nullptr);
    EXPECT_EQ(tcl->globalVariableValue("unset_two"), nullptr);
    // A missing variable answers nullptr and prints one line. Both lookups print the label
    // "variableValue:", including globalVariableValue.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "(Tcl variableValue:) unset_one isn't a variable\n"
              "(Tcl variableValue:) unset_two isn't a variable\n");
}

TEST_F(InterpTest, RegistryKeepsNamesAndCommandsTogether) {
    EXPECT_STREQ(tcl->nameForObject(gauge), "gauge");
    EXPECT_TRUE(tcl->objectIsRegistered(gauge));
    EXPECT_TRUE(tcl->nameIsRegistered("gauge"));
    EXPECT_EQ(tcl->objectNamed("gauge"), gauge);
    // objectNamed also accepts the object's own Tcl name as well as its registered name.
    EXPECT_EQ(tcl->objectNamed(objectTclName(gauge)), gauge);
    EXPECT_EQ(tcl->objectNamed("nil"), nullptr);
    EXPECT_EQ(tcl->objectNamed("Gauge"), Gauge::classRecord());
    // An unknown name answers notAnObject(), which the test keeps apart from the nullptr given for
    // "nil".
    EXPECT_EQ(tcl->objectNamed("unheard_of"), notAnObject());

    // A script registers under a name that is gone once its command returns.
    run("bridgeTcl registerObject: gauge withName: [string repeat g 3]");
    run("ggg setInt: 3");
    EXPECT_EQ(gauge->i, 3);
    // nameForObject now answers the latest name, "ggg", not "gauge".
    EXPECT_STREQ(tcl->nameForObject(gauge), "ggg");

    // Another object under a used name replaces entry and command.
    Gauge* other = create<Gauge>(globalZone);
    tcl->registerObject_withName(other, "ggg");
    run("ggg setInt: 4");
    EXPECT_EQ(other->i, 4);
    EXPECT_EQ(gauge->i, 3);
    // gauge loses its registered name here. Yet "gauge" still works as a command further down, so
    // the command and the name lookup are dropped separately.
    EXPECT_EQ(tcl->nameForObject(gauge), nullptr);
    EXPECT_STREQ(tcl->nameForObject(other), "ggg");

    tcl->unregisterObject(other);
    EXPECT_FALSE(tcl->objectIsRegistered(other));
    EXPECT_FALSE(tcl->nameIsRegistered("ggg"));
    // unregisterObject removes the entry and the Tcl command alike, so the script gets Tcl's plain
    // unknown-command error.
    EXPECT_EQ(fails("ggg getInt"), "invalid command name \"ggg\"");
    // The object's first name stays until it is unregistered by name.
    run("gauge getInt");
    // Only unregistering by name removes the "gauge" command. After that, objectNamed falls back
    // to notAnObject().
    tcl->unregisterObjectNamed("gauge");
    EXPECT_EQ(fails("gauge getInt"), "invalid command name \"gauge\"");
    EXPECT_EQ(tcl->objectNamed("gauge"), notAnObject());
    // other was made by this test, so the test drops it.
    other->drop();
}

TEST_F(InterpTest, ProcessWideListOfInterpreters) {
    Class* cls = TclInterp::classRecord();
    // The count taken before includes the fixture's interpreter, which is the first in the list.
    unsigned before = TclInterp::tclCount(cls);
    EXPECT_EQ(TclInterp::firstTcl(cls), tcl);
    TclInterp* second = TclInterp::make();
    second->init();
    EXPECT_EQ(TclInterp::tclCount(cls), before + 1);
    // A new interpreter joins at the end, at index before. One past that answers nullptr rather
    // than failing.
    EXPECT_EQ(TclInterp::tclAtIndex(cls, before), second);
    EXPECT_EQ(TclInterp::tclAtIndex(cls, before + 1), nullptr);
    EXPECT_EQ(run("TclInterp tclCount"), std::to_string(before + 1));
    second->free();
    // free takes the interpreter back out of the list.
    EXPECT_EQ(TclInterp::tclCount(cls), before);
}

TEST(InterpListTest, FirstTclOfAnEmptyListSaysSo) {
    ensureFoundation();
    // No fixture runs here, so no interpreter should exist. ASSERT stops the test if one is left
    // over.
    ASSERT_EQ(TclInterp::tclCount(TclInterp::classRecord()), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(TclInterp::firstTcl(TclInterp::classRecord()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no firstTcl\n");
}

TEST_F(InterpTest, LibrarySearch) {
    std::string dir = tempPath("libsearch");
    std::string sub = dir + "/tcl8.6";
    ASSERT_EQ(std::system(("mkdir -p " + sub).c_str()), 0);
    std::ofstream(sub + "/init.tcl") << "";
    // When path/subdirectory/file exists, the answer is the directory holding the file, with a
    // trailing slash.
    EXPECT_STREQ(tcl->checkPath_subdirectory_file(dir.c_str(), "tcl8.6", "init.tcl"),
                 (sub + "/").c_str());
    EXPECT_STREQ(tcl->checkPath_subdirectory_file((sub + "/").c_str(), nullptr, "init.tcl"),
                 (sub + "/").c_str());
    // init.tcl lies only in the subdirectory, not directly in dir, so this answers nullptr.
    EXPECT_EQ(tcl->checkPath_subdirectory_file(dir.c_str(), nullptr, "init.tcl"), nullptr);
    EXPECT_EQ(tcl->checkPath_subdirectory_file(nullptr, "tcl8.6", "init.tcl"), nullptr);
    // The built-in directory comes first.
    const char* found = tcl->checkTclLibrary();
    ASSERT_NE(found, nullptr);
    // The answer ends in a slash, so appending the file name gives a readable path.
    EXPECT_EQ(access((std::string(found) + "init.tcl").c_str(), R_OK), 0);
    // trimright with no characters trims only whitespace, so dir reaches setSecondaryLibraryPath
    // unchanged.
    run("bridgeTcl setSecondaryLibraryPath: [string trimright " + dir + "]");
    EXPECT_STREQ(tcl->secondaryPath, dir.c_str());
    std::system(("rm -rf " + dir).c_str());
}

} // namespace
