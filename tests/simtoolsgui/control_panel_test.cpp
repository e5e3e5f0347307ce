// The control window and its queue under a real Tk: the buttons, the run
// states, presses delivered at the start of the next time step, Stop acted
// on one step after its delivery, Next as one time step, Save and Quit.
//
// A model container's merge is stood in for by one schedule: the cache's
// own, activated at the top level, into which a ticking agent puts its next
// tick each step, after the cache's next delivery (as the container orders
// them).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "../tkwidgets/TkTestSupport.h"
#include "activity/activity.h"
#include "archive/Archiver.h"
#include "defobj/Arguments.h"
#include "defobj/ClassBuilder.h"
#include "simtools/toolkitInit.h"
#include "simtoolsgui/ActionCache.h"
#include "simtoolsgui/ActionHolder.h"
#include "simtoolsgui/ControlPanel.h"
#include "simtoolsgui/guiInit.h"
#include "tclbridge/TclBridge.h"
#include "tclbridge/TclInterp.h"
#include "tkwidgets/ButtonPanel.h"

namespace cohort::test {

// Ticks once per time step, presses a button by its Tcl command at a
// chosen time, and puts its next tick into the schedule.
class Ticker : public CreateDrop {
    COHORT_CLASS(Ticker, CreateDrop)

    Schedule_c* schedule = nullptr;
    unsigned ticks = 0;
    unsigned lastTime = 0;
    unsigned pressAt = ~0u;
    const char* press = nullptr; // a Tcl script run at pressAt

    void tick() {
        lastTime = getCurrentTime();
        ++ticks;
        if (lastTime == pressAt && press) globalTkInterp->evalText(press);
        schedule->at_createActionTo_message(lastTime + 1, this, MSG("tick"));
    }
};

COHORT_DEFINE_CLASS(Ticker) {
    c.method<&Ticker::tick>("tick");
}

namespace {

class ControlPanelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (globalTkInterp) return;
        setenv("COHORT_INHIBIT_ARCHIVER_LOAD", "1", 1);
        std::string home = ::testing::TempDir() + "panel_home_" + std::to_string(getpid());
        mkdir(home.c_str(), 0700);
        setenv("HOME", home.c_str(), 1);
        const char* argv[] = {"test_simtoolsgui", nullptr};
        toolkitInit(2 - 1, argv);
    }

    ControlPanel* panel = nullptr;
    ActionCache* cache = nullptr;
    Ticker* ticker = nullptr;
    Activity_c* activity = nullptr;

    void SetUp() override {
        panel = create<ControlPanel>(globalZone);
        auto* c = createBegin<ActionCache>(globalZone);
        c->setControlPanel(panel);
        cache = createEnd(c);
        ticker = create<Ticker>(globalZone);
        ticker->schedule = cache->getDestinationSchedule();
        ticker->schedule->at_createActionTo_message(0, ticker, MSG("tick"));
        activity = ticker->schedule->activate();
    }

    // The Tcl command that presses the button with this text.
    std::string button(const std::string& text) {
        std::string path = cache->getPanel()->getWidgetName();
        std::string children = tcl("winfo children " + path);
        std::string found;
        size_t at = 0;
        while (at < children.size()) {
            size_t end = children.find(' ', at);
            std::string b = children.substr(at, end == std::string::npos ? end : end - at);
            if (tcl(b + " cget -text") == text) found = b;
            if (end == std::string::npos) break;
            at = end + 1;
        }
        EXPECT_FALSE(found.empty()) << text;
        return found + " invoke";
    }
};

TEST_F(ControlPanelTest, TheControlWindowHasItsButtonsTitleAndSize) {
    std::string path = cache->getPanel()->getWidgetName();
    std::string children = tcl("winfo children " + path);
    tcl("set texts {}; foreach b {" + children + "} {lappend texts [$b cget -text]}");
    EXPECT_EQ(tcl("set texts"), "Start Stop Next Save Quit");
    tcl("update");
    EXPECT_EQ(tcl("wm title [winfo toplevel " + path + "]"), "ProcCtrl");
    EXPECT_EQ(tcl("lindex [split [wm geometry [winfo toplevel " + path + "]] +] 0"), "120x180");
    EXPECT_EQ(panel->getState(), ControlStateStopped);
}

TEST_F(ControlPanelTest, PressesWhileStoppedQueueAndOnlySomeWakeThePanel) {
    tcl(button("Stop"));
    tcl(button("Save"));
    EXPECT_EQ(panel->getState(), ControlStateStopped); // Stop and Save do not wake it
    EXPECT_EQ(cache->getPendingCount(), 2);
    tcl(button("Start"));
    EXPECT_EQ(panel->getState(), ControlStateRunning);
    EXPECT_EQ(cache->getPendingCount(), 3);
    tcl(button("Start")); // twice: both queued, both harmless
    EXPECT_EQ(cache->getPendingCount(), 4);
}

TEST_F(ControlPanelTest, StopPressedAtTimeFiveStopsTheModelAtSevenQuitEndsTheRun) {
    // Start now; at time 5 press Stop, and a little later (in the stopped
    // wait) Quit.
    std::string quit = button("Quit");
    std::string script = button("Stop") + "; after 100 {" + quit + "}";
    ticker->pressAt = 5;
    ticker->press = script.c_str();
    tcl(button("Start"));
    EXPECT_EQ(panel->startInActivity(activity), Completed);
    // Ticks 0 to 6: the Stop delivered at 6 stopped the model at the start
    // of 7, before its tick; Quit ran it on to the delivery that was next,
    // which terminated it before the tick.
    EXPECT_EQ(ticker->lastTime, 6u);
    EXPECT_EQ(ticker->ticks, 7u);
    EXPECT_EQ(panel->getState(), ControlStateQuit);
    EXPECT_EQ(activity->getStatus(), Completed); // terminated, so complete
}

TEST_F(ControlPanelTest, NextWhileStoppedRunsOneTimeStep) {
    // Stopped from the start: Next, then Quit, pressed in the wait.
    std::string script = "after 50 {" + button("Next") + "}; after 300 {" + button("Quit") + "}";
    tcl(script);
    EXPECT_EQ(panel->startInActivity(activity), Completed);
    // Next woke the run, was delivered at 0 and finished time 0 (one
    // tick); Quit then ran up to its delivery at 1, which ended the run.
    EXPECT_EQ(ticker->ticks, 1u);
    EXPECT_EQ(ticker->lastTime, 0u);
}

TEST_F(ControlPanelTest, ShowCurrentTimeTitlesTheWindowWithTheTime) {
    arguments->showCurrentTimeFlag = true;
    ticker->pressAt = 3;
    std::string script = button("Quit");
    ticker->press = script.c_str();
    tcl(button("Start"));
    panel->startInActivity(activity);
    arguments->showCurrentTimeFlag = false;
    std::string path = cache->getPanel()->getWidgetName();
    EXPECT_EQ(tcl("wm title [winfo toplevel " + path + "]"), "4");
}

TEST_F(ControlPanelTest, SaveWritesTheArchiveFile) {
    // Into a scratch file, whoever started the toolkit in this process.
    std::string kept = archiver->getPath() ? archiver->getPath() : "";
    std::string file = ::testing::TempDir() + "panel_save_" + std::to_string(getpid());
    std::remove(file.c_str());
    archiver->setPath(file.c_str());
    std::string script = button("Save") + "; " + button("Quit");
    ticker->pressAt = 2;
    ticker->press = script.c_str();
    tcl(button("Start"));
    panel->startInActivity(activity);
    archiver->setPath(kept.empty() ? nullptr : kept.c_str());
    struct stat st {};
    EXPECT_EQ(stat(file.c_str(), &st), 0) << file;
}

TEST_F(ControlPanelTest, BadActionRequestsAreRefusedBeforeTheStateChanges) {
    EXPECT_DEATH(cache->sendActionOfType_toExecute(Control, "Launch"),
                 "Control Action Name: \\[Launch\\] not recognized in insertAction");
    EXPECT_DEATH(cache->sendActionOfType_toExecute(Probing, "Start"),
                 "Action type not yet implemented");
    auto* holder = create<ActionHolder>(globalZone);
    holder->setActionName("Start");
    holder->setType(Spatial);
    EXPECT_DEATH(cache->insertAction(holder), "Action type not yet implemented");
    holder->setType(ControlStateRunning);
    EXPECT_DEATH(cache->insertAction(holder), "The ActionType Symbol embedded in action 0x");
    // From a script the refusal is a Tcl error and nothing changed.
    std::string control = objectTclName(Control); // the name's text is reused by the next call
    std::string call = std::string("catch {") + objectTclName(cache) +
                       " sendActionOfType: " + control + " toExecute: Launch} message; set message";
    std::string message = tcl(call);
    EXPECT_NE(message.find("Control Action Name: [Launch] not recognized"), std::string::npos)
        << message;
    EXPECT_EQ(panel->getState(), ControlStateStopped);
    EXPECT_EQ(cache->getPendingCount(), 0);
}

TEST_F(ControlPanelTest, QuitInTheStoppedWaitExitsWithStatusZero) {
    // A quit that reaches the stopped wait directly: the program's end.
    EXPECT_EXIT(
        {
            tcl("after 20 {" + button("Quit") + "}");
            panel->setStateStopped();
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace cohort::test
