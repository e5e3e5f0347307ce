// Tk start-up: the global interpreter with Tk and BLT, the embedded scripts,
// the event loop and pump, and cohort-wish run as a program (scripts, the
// prompt, batch mode, no display).
#include <unistd.h>

#include <cstring>

#include "TkTestSupport.h"
#include "tkwidgets/Button.h"
#include "tkwidgets/TkCommands.h"
#include "tkwidgets/TkExtra.h"
#include "tkwidgets/widgetLayerInit.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// The fixture has already started Tk, so the global interpreter must be a TkExtra; a null
// dynamic_cast result means it is some other type and the remaining checks would not apply.
TEST_F(TkTest, GuiStartUpBringsUpTkAndBltWithTheRootWindowHidden) {
    auto* tk = dynamic_cast<TkExtra*>(globalTkInterp);
    ASSERT_NE(tk, nullptr);
    // getBltVersion is sent through Tcl to the object named globalTkInterp, and newBLTp on the
    // same interpreter must then report the newer BLT interface for that version.
    EXPECT_EQ(tcl("globalTkInterp getBltVersion"), "2.5");
    EXPECT_TRUE(tk->newBLTp());
    // The root window "." is withdrawn during start-up, so only windows the program makes ever
    // appear on the screen.
    EXPECT_EQ(tcl("wm state ."), "withdrawn");
    // hideOption, hideYes and hideNo are Tcl globals set during start-up; the list shows their
    // values in that order.
    EXPECT_EQ(tcl("list $hideOption $hideYes $hideNo"), "-hide yes no");
    // BLT's commands are reachable without their namespace.
    EXPECT_EQ(tcl("llength [info commands graph]"), "1");
    // Entry widgets get the same script for Delete as for BackSpace; comparing the two bind
    // results catches either binding going missing.
    EXPECT_EQ(tcl("bind Entry <Delete>"), tcl("bind Entry <BackSpace>"));
    // Each error symbol is created during start-up, so a null pointer means its registration never
    // ran.
    for (Error_c* symbol : {WindowCreation, WindowUsage, MissingFiles, PaletteError, PixmapError,
                            WindowGeometryRecordError})
        EXPECT_NE(symbol, nullptr);
    EXPECT_STREQ(WindowGeometryRecordError->getName(), "WindowGeometryRecordError");
}

// The expected results say versions 2.3, 2.4, 2.5, 3.0 and plain 8.0 are new, 2.2 and 1.9 are old,
// 8.0 whose full string is "8.0-unoff" is old, and a null pair is false.
TEST(BltVersionTest, NewerInterfaceFromTheVersion) {
    struct Case {
        const char *version, *full;
        bool expected;
    } cases[] = {
        {"2.5", "2.5", true},  {"2.4", "2.4", true},  {"2.3", "2.3", true},
        {"2.2", "2.2", false}, {"1.9", "1.9", false}, {"8.0", "8.0-unoff", false},
        {"8.0", "8.0", true},  {"3.0", "3.0", true},  {nullptr, nullptr, false},
    };
    // Each failure prints the version, or "null" for the last case, because streaming a null char
    // pointer would be undefined.
    for (const Case& c : cases)
        EXPECT_EQ(bltHasNewInterface(c.version, c.full), c.expected)
            << (c.version ? c.version : "null");
}

TEST_F(TkTest, EmbeddedScriptsDefineBitmapsProceduresAndTheChannel) {
    struct Bitmap {
        const char* name;
        const char* bytes;
    } bitmaps[] = {
        {"hide", "00 00 00 00 04 80 08 40 90 27 60 18 60 18 90 24 10 23 10 23 90 24 60 18 60 "
                 "18 90 27 08 40 04 80"},
        {"special", "00 00 00 00 04 80 08 40 90 27 60 1b 60 1b 90 27 f0 3c f0 3c 90 27 60 1b "
                    "60 1b 90 27 08 40 04 80"},
        {"super", "00 00 00 00 7c 08 44 04 44 7e 44 44 7c 48 00 40 00 40 00 40 00 40 7c 40 44 "
                  "40 44 7e 44 00 7c 00"},
    };
    for (const Bitmap& b : bitmaps) {
        // bitmap data returns the width, the height and then the list of bytes; the first two must
        // be 16 16, and the third, joined with spaces, must equal the listed text exactly.
        EXPECT_EQ(tcl(std::string("lrange [bitmap data ") + b.name + "] 0 1"), "16 16");
        EXPECT_EQ(tcl(std::string("join [lindex [bitmap data ") + b.name + "] 2]"), b.bytes)
            << b.name;
    }
    // Each name must exist as exactly one Tcl procedure defined by the embedded scripts.
    for (const char* proc : {"send_id", "gimme", "sitecmd", "do_package", "do_package_arg", "fmtx",
                             "active_item_info", "tkbusy"})
        EXPECT_EQ(tcl(std::string("llength [info procs ") + proc + "]"), "1") << proc;
    EXPECT_EQ(tcl("fmtx 3 .w 3.14159"), "3.14");
    // gimme must return its argument unchanged: the bracketed part comes back as text and is not
    // run as a command.
    EXPECT_EQ(tcl("gimme {a [b]}"), "a [b]");
    // The channel named after the application listens on a port of its own,
    // and "send" reaches this interpreter through it.
    EXPECT_GT(std::stoi(tcl("${test_tkwidgets} self")), 0);
    // send evaluates the script in the interpreter that self names, here this one, and returns its
    // result.
    EXPECT_EQ(tcl("send [${test_tkwidgets} self] {expr {6 * 7}}"), "42");
}

TEST_F(TkTest, GraphUtilityShowsTheNearestPointWhileShiftClicked) {
    // active_item_info attaches the shift-click handling to the graph; right after that its marker
    // is hidden.
    tcl("toplevel .g; graph .g.g -width 300 -height 200; pack .g.g;"
        ".g.g element create line -xdata {0 10} -ydata {0 10}; active_item_info .g.g; update");
    EXPECT_EQ(tcl(".g.g marker cget active_info_marker -hide"), "1");
    // transform turns the data point (10, 10) into window pixels; -state 1 sets the Shift bit so
    // the Shift-click binding fires at that point.
    tcl("lassign [.g.g transform 10 10] x y;"
        "event generate .g.g <Shift-ButtonPress-1> -x $x -y $y -state 1; update");
    EXPECT_EQ(tcl(".g.g marker cget active_info_marker -text"), "10.0,10.0");
    EXPECT_EQ(tcl(".g.g marker cget active_info_marker -hide"), "0");
    EXPECT_EQ(tcl(".g.g element activate"), "line");
    // Releasing the button hides the marker again and deactivates the element.
    tcl("event generate .g.g <ButtonRelease-1> -x $x -y $y; update");
    EXPECT_EQ(tcl(".g.g marker cget active_info_marker -hide"), "1");
    EXPECT_EQ(tcl(".g.g element activate"), "");
    tcl("destroy .g");
}

// tkbusy disable takes the one button to leave alone; every other button, here a, becomes
// disabled, and tkbusy enable with no argument puts them back to normal.
TEST_F(TkTest, BusyUtilityGreysOutAllButOneButtonAndRestoresThem) {
    auto* a = create<Button>(globalZone);
    auto* b = create<Button>(globalZone);
    std::string aName = a->getWidgetName(), bName = b->getWidgetName();
    tcl("tkbusy disable " + bName);
    EXPECT_EQ(tcl(aName + " cget -state"), "disabled");
    EXPECT_EQ(tcl(bName + " cget -state"), "normal");
    tcl("tkbusy enable");
    EXPECT_EQ(tcl(aName + " cget -state"), "normal");
    a->drop();
    b->drop();
}

TEST_F(TkTest, EventPumpAndLoopProcessEventsUntilStopped) {
    // Draining until tkDoOneEventNoWait returns false leaves the queue empty, so the blocking
    // tkDoOneEvent below can only be woken by the timer queued with after 0.
    settle();
    while (tkDoOneEventNoWait()) {
    }
    EXPECT_FALSE(tkDoOneEventNoWait());
    tcl("after 0 {set ::pumped 1}");
    EXPECT_TRUE(tkDoOneEvent());
    EXPECT_EQ(tcl("set ::pumped"), "1");

    auto* tk = static_cast<TkInterp*>(globalTkInterp);
    // eventLoop returns only once globalTkInterp stop is called, here from the timer script after
    // 20 ms; without stop this call would block.
    tcl("after 20 {set ::ticks 1; globalTkInterp stop}");
    tk->eventLoop();
    EXPECT_EQ(tcl("set ::ticks"), "1");
}

// ---- cohort-wish as a program ------------------------------------------------------

TEST(CohortWishTest, ScriptGetsItsWordsAndBuildsWidgets) {
    std::string path = scriptFile("words.tcl", R"(
puts "$argv0|$argc|$argv"
set f [Frame create: globalZone]
$f setWindowTitle: {Cohort [wish]}
update
puts [wm title [$f getWidgetName]]
puts [winfo ismapped [$f getWidgetName]]
set b [Button createParent: $f]
$b setButtonTarget: $f method: withdraw
[$b getWidgetName] invoke
puts [wm state [$f getWidgetName]]
exit 0
)");
    // Words after the script path go to argv: -x and the quoted '1 2' make argc 2, and argv shows
    // the second word braced as {1 2}.
    Outcome o = runCommand(std::string(COHORT_WISH) + " " + path + " -x '1 2'");
    EXPECT_EQ(o.status, 0) << o.err;
    // The title keeps its brackets literally, the frame is mapped after update, and invoking the
    // button sends withdraw to the frame.
    EXPECT_EQ(o.out, path + "|2|-x {1 2}\nCohort [wish]\n1\nwithdrawn\n");
}

// cohort-wish handles --version and -m itself only when they come before the script path; a -b
// after the path reaches the script in argv.
TEST(CohortWishTest, TakesTheToolkitsStandardOptionsBeforeItsScript) {
    Outcome version = runCommand(std::string(COHORT_WISH) + " --version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "cohort-wish 1.4.1 (Cohort 1.4.1)\n");
    std::string path = scriptFile("mode.tcl", "puts \"[arguments getAppModeString] $argv\"\n"
                                              "exit 0\n");
    Outcome mode = runCommand(std::string(COHORT_WISH) + " -m demo " + path + " -b");
    EXPECT_EQ(mode.status, 0) << mode.err;
    EXPECT_EQ(mode.out, "demo -b\n");
}

// The first command spans two lines, so the prompt changes from "Tk% " to the continuation prompt
// "Tk> " until the command is complete; the error goes to stderr while the exit status stays 0.
TEST(CohortWishTest, PromptEvaluatesTypedCommandsWhileTkRuns) {
    Outcome o = runCommand(COHORT_WISH, "puts [expr {6 *\n7}]\nglobalTkInterp getBltVersion\n"
                                        "error oops\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(contains(o.out, "Tk% ")) << o.out;
    EXPECT_TRUE(contains(o.out, "Tk> ")) << o.out;
    EXPECT_TRUE(contains(o.out, "42\n")) << o.out;
    EXPECT_TRUE(contains(o.out, "2.5\n")) << o.out;
    EXPECT_TRUE(contains(o.err, "oops")) << o.err;
}

// With -b, guiMode is 0 and no winfo command exists; creating a Button stops the script with a
// nonzero status and the message shown, before the next puts.
TEST(CohortWishTest, BatchModeHasNoTkAndWidgetsRefuseCleanly) {
    std::string path = scriptFile("batch.tcl", "puts \"gui=$guiMode tk=[llength [info commands "
                                               "winfo]]\"\nButton create: globalZone\n"
                                               "puts unreachable\n");
    Outcome o = runCommand(std::string(COHORT_WISH) + " -b " + path);
    EXPECT_EQ(o.out.substr(0, 11), "gui=0 tk=0\n") << o.out;
    EXPECT_FALSE(contains(o.out, "unreachable"));
    EXPECT_NE(o.status, 0);
    EXPECT_TRUE(contains(o.err, "widgets need Tk running")) << o.err;
    EXPECT_FALSE(contains(o.err, "Sanitizer")) << o.err;
}

// Once "." is destroyed, a label made earlier drops without any error, but a new Label is refused.
TEST(CohortWishTest, AfterTkIsDestroyedWidgetsDropQuietlyAndRefuseToBeMade) {
    std::string path = scriptFile("gone.tcl", "set l [Label create: globalZone]\n"
                                              "destroy .\n$l drop\nputs dropped\n"
                                              "Label create: globalZone\nputs unreachable\n");
    Outcome o = runCommand(std::string(COHORT_WISH) + " " + path);
    EXPECT_EQ(o.out, "dropped\n");
    EXPECT_NE(o.status, 0);
    EXPECT_TRUE(contains(o.err, "widgets need Tk running")) << o.err;
    EXPECT_FALSE(contains(o.err, "Sanitizer")) << o.err;
}

TEST(CohortWishTest, WithoutAUsableDisplayOneLineSaysWhatToDo) {
    // Each environment leaves no usable display: DISPLAY unset, naming a server that is not
    // running, or empty.
    for (const char* env : {"env -u DISPLAY", "env DISPLAY=:4242", "env DISPLAY="}) {
        Outcome o = runCommand(std::string(env) + " " + COHORT_WISH, "puts hello\n");
        EXPECT_EQ(o.status, 1) << env;
        EXPECT_EQ(o.out, "") << env;
        ASSERT_FALSE(o.err.empty()) << env;
        // find('\n') equal to the last index means the message is exactly one line ending in a
        // newline.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << env << ": " << o.err;
        EXPECT_TRUE(contains(o.err, "set DISPLAY")) << o.err;
        EXPECT_TRUE(contains(o.err, "use -b")) << o.err;
    }
    // The message quotes the display name it tried to open.
    Outcome bogus = runCommand(std::string("env DISPLAY=:4242 ") + COHORT_WISH);
    EXPECT_TRUE(contains(bogus.err, "\":4242\"")) << bogus.err;
}

} // namespace
