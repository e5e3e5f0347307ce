// Probe displays used as a user would: open one on an object, edit a value
// and press Return, press a method button, right-click object fields, close
// windows, and watch the values follow the object.
#include <unistd.h>

#include "ProbeDisplayTestSupport.h"
#include "activity/activity.h"
#include "objectbase/Probe.h"
#include "objectbase/ProbeLibrary.h"
#include "simtoolsgui/ClassDisplayWidget.h"
#include "simtoolsgui/CompleteProbeDisplay.h"
#include "simtoolsgui/MessageProbeWidget.h"
#include "simtoolsgui/ProbeDisplay.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "simtoolsgui/SimpleProbeDisplay.h"
#include "simtoolsgui/VarProbeWidget.h"
#include "space/ProbeDisplayHook.h"
#include "tclbridge/TclBridge.h"
#include "tclbridge/TclInterp.h"
#include "simtoolsgui/ClassDisplayHideButton.h"
#include "simtoolsgui/CompleteProbeDisplayLabel.h"
#include "tkwidgets/Frame.h"
#include "tkwidgets/Label.h"
#include "simtoolsgui/SuperButton.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// Opens a simple display on a fresh Critter and checks its title, the initial energy of 5 and the
// addTo:times: row, then that a manager update picks up values written straight into the object.
TEST_F(ProbeDisplayTest, ShowsEveryVariableAndMethodAndFollowsTheObject) {
    auto* critter = create<Critter>(globalZone);
    SimpleProbeDisplay* display = openSimple(critter);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(probeDisplayManager->getCount(), 1);
    EXPECT_EQ(tcl(std::string("wm title ") + display->getTopLevel()->getWidgetName()),
              critter->getIdName());
    EXPECT_EQ(fieldText(valueField(varRow(display, "energy"))), "5");
    EXPECT_NE(messageRow(display, "addTo:times:"), nullptr);

    // The model changes the object; the next refresh shows it.
    critter->energy = 9;
    critter->speed = 0.25;
    probeDisplayManager->update();
    EXPECT_EQ(fieldText(valueField(varRow(display, "energy"))), "9");
    EXPECT_EQ(fieldText(valueField(varRow(display, "speed"))), "0.25");
    // Dropping the display removes it from the manager at once, before the object itself is
    // dropped.
    display->drop();
    EXPECT_EQ(probeDisplayManager->getCount(), 0);
    critter->drop();
}

TEST_F(ProbeDisplayTest, ReturnStoresTheTypedValueThroughTheProbe) {
    auto* critter = create<Critter>(globalZone);
    SimpleProbeDisplay* display = openSimple(critter);
    std::string energy = valueField(varRow(display, "energy"));
    // Return hands the field's text to the probe, which scans "42" into the int ivar; the field
    // then shows the stored value.
    typeAndReturn(energy, "42");
    EXPECT_EQ(critter->energy, 42);
    EXPECT_EQ(fieldText(energy), "42");
    // Text fields take what is typed as it stands: nothing is run.
    std::string label = valueField(varRow(display, "label"));
    // Brackets, a dollar sign and an open brace, each special to Tcl, must reach the char* ivar
    // verbatim.
    typeAndReturn(label, "[exit 3] $x {");
    ASSERT_NE(critter->label, nullptr);
    EXPECT_STREQ(critter->label, "[exit 3] $x {");
    free(critter->label); // the probe's copy is the object's to free
    display->drop();
    critter->drop();
}

TEST_F(ProbeDisplayTest, TextThatDoesNotScanIsRefusedAndTheOldValueShown) {
    auto* critter = create<Critter>(globalZone);
    SimpleProbeDisplay* display = openSimple(critter);
    std::string energy = valueField(varRow(display, "energy"));
    // Each text fails to scan as an int: letters, Tcl syntax, a lone quote or brace, the empty
    // string, and 100000 brackets.
    for (std::string text : std::initializer_list<std::string>{"x", "[exit 3]", "$x", "{", "\"",
                                                               ";", "", std::string(100000, '[')}) {
        // Stderr is captured per case so each refusal's message is checked on its own.
        testing::internal::CaptureStderr();
        typeAndReturn(energy, text);
        std::string err = testing::internal::GetCapturedStderr();
        // The refused text leaves energy at 5 and the field shows 5 again; failure output is cut
        // to 20 characters so the long case stays readable.
        EXPECT_EQ(critter->energy, 5) << text.substr(0, 20);
        EXPECT_EQ(fieldText(energy), "5") << text.substr(0, 20);
        EXPECT_NE(err.find("Error scanning for value in string"), std::string::npos) << err;
    }
    display->drop();
    critter->drop();
}

TEST_F(ProbeDisplayTest, MethodButtonCallsWithTheTypedArgumentsAndShowsTheResult) {
    auto* critter = create<Critter>(globalZone);
    SimpleProbeDisplay* display = openSimple(critter);
    MessageProbeWidget* add = messageRow(display, "addTo:times:");
    // The button is labelled with the selector's first keyword only.
    EXPECT_EQ(tcl(callButton(add) + " cget -text"), "addTo:");

    // An empty or blank argument only rings the bell.
    typeAndReturn(argField(add, 0), "1");
    // Argument 1 holds only spaces, so the invoke below must not call addTo:times: and the result
    // field stays empty.
    typeAndReturn(argField(add, 1), "  ");
    tcl(callButton(add) + " invoke");
    EXPECT_EQ(critter->calls, 0);
    EXPECT_EQ(fieldText(argField(add, -1)), "");

    // With energy 5 the result is (1 + 5) * 2 = 12, and calls counts the one call.
    typeAndReturn(argField(add, 1), "2");
    tcl(callButton(add) + " invoke");
    settle();
    EXPECT_EQ(critter->calls, 1);
    EXPECT_EQ(fieldText(argField(add, -1)), "12");
    // The result field is shown but cannot be edited.
    EXPECT_EQ(tcl(argField(add, -1) + " cget -state"), "disabled");

    // Arguments are parsed by the probe, never evaluated.
    testing::internal::CaptureStderr();
    // "[exit 3]" does not scan as an int, so the call is refused and calls stays at 1; the error
    // text on stderr is discarded.
    typeAndReturn(argField(add, 1), "[exit 3]");
    tcl(callButton(add) + " invoke");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(critter->calls, 1);

    struct Case {
        const char* message;
        const char* shown;
    };
    // The result is formatted by return type: isHungry is true since 5 < 10, rest returns nothing,
    // and getBuddy returns the null buddy.
    for (Case c : {Case{"isHungry", "1 (YES)"}, Case{"rest", "none"}, Case{"getBuddy", "nil"}}) {
        MessageProbeWidget* row = messageRow(display, c.message);
        tcl(callButton(row) + " invoke");
        EXPECT_EQ(fieldText(argField(row, -1)), c.shown) << c.message;
    }
    display->drop();
    critter->drop();
}

TEST_F(ProbeDisplayTest, CallingAMethodRefreshesEveryOpenDisplay) {
    auto* critter = create<Critter>(globalZone);
    auto* other = create<Critter>(globalZone);
    SimpleProbeDisplay* display = openSimple(critter);
    SimpleProbeDisplay* otherDisplay = openSimple(other);
    // Written directly with no update, so only the refresh that follows a method call on the other
    // display can show 77.
    other->energy = 77;
    tcl(callButton(messageRow(display, "rest")) + " invoke");
    EXPECT_EQ(fieldText(valueField(varRow(otherDisplay, "energy"))), "77");
    display->drop();
    otherDisplay->drop();
    critter->drop();
    other->drop();
}

TEST_F(ProbeDisplayTest, ClosedWindowsAreDroppedAtOnceWhileStoppedAndOneByOneWhileRunning) {
    auto* critter = create<Critter>(globalZone);
    // With drop-immediately on, as SetUp leaves it, closing the window drops the display within
    // the close.
    closeWindow(openSimple(critter));
    EXPECT_EQ(probeDisplayManager->getCount(), 0);

    // While the model runs, closes wait for the display step.
    probeDisplayManager->setDropImmediatelyFlag(false);
    SimpleProbeDisplay* first = openSimple(critter);
    SimpleProbeDisplay* second = openSimple(critter);
    // Both the window close and markForDrop only mark their display, so the count stays at 2 until
    // updates run.
    closeWindow(first);
    second->markForDrop();
    EXPECT_EQ(probeDisplayManager->getCount(), 2);
    EXPECT_TRUE(first->getMarkedForDropFlag());
    // Each update drops one marked display: 2 to 1, then 1 to 0.
    probeDisplayManager->update();
    EXPECT_EQ(probeDisplayManager->getCount(), 1);
    probeDisplayManager->update();
    EXPECT_EQ(probeDisplayManager->getCount(), 0);
    critter->drop();
}

TEST_F(ProbeDisplayTest, WhileRunningRefreshesAreSpacedAndTheStopShowsTheLastValues) {
    auto* critter = create<Critter>(globalZone);
    SimpleProbeDisplay* display = openSimple(critter);
    std::string energy = valueField(varRow(display, "energy"));
    probeDisplayManager->setDropImmediatelyFlag(false);
    probeDisplayManager->update(); // the first update of a run refreshes
    critter->energy = 6;
    probeDisplayManager->update(); // too soon after the last one
    // The second update came too soon, so the field still shows 5 though energy is 6.
    EXPECT_EQ(fieldText(energy), "5");
    // Stopping shows the object as it is.
    probeDisplayManager->setDropImmediatelyFlag(true);
    EXPECT_EQ(fieldText(energy), "6");
    // A run a period long refreshes again.
    probeDisplayManager->setDropImmediatelyFlag(false);
    probeDisplayManager->update();
    critter->energy = 7;
    // Sleeping 40 ms spaces this update far enough from the last for it to refresh, showing 7.
    usleep(40000);
    probeDisplayManager->update();
    EXPECT_EQ(fieldText(energy), "7");
    // Back to the mode SetUp set, so the drop below and TearDown act at once.
    probeDisplayManager->setDropImmediatelyFlag(true);
    display->drop();
    critter->drop();
}

TEST_F(ProbeDisplayTest, DroppingTheObjectClosesItsDisplaysEvenFromItsOwnButton) {
    auto* critter = create<Critter>(globalZone);
    openSimple(critter);
    // A simple and a complete display on one object; dropping the object must close both.
    createCompleteProbeDisplay(critter);
    EXPECT_EQ(probeDisplayManager->getCount(), 2);
    critter->drop();
    EXPECT_EQ(probeDisplayManager->getCount(), 0);

    // The method drops the object under the row that called it.
    auto* doomed = create<Critter>(globalZone);
    SimpleProbeDisplay* display = openSimple(doomed);
    openSimple(doomed);
    // die drops the Critter from inside its own button's handler; both of its displays, including
    // the one owning that button, are gone after settling.
    tcl(callButton(messageRow(display, "die")) + " invoke");
    settle();
    EXPECT_EQ(probeDisplayManager->getCount(), 0);
}

TEST_F(ProbeDisplayTest, TheClickHookOpensLiveObjectsAndIgnoresTheRest) {
    EXPECT_EQ(openProbeDisplayFor(nullptr), nullptr);
    auto* critter = create<Critter>(globalZone);
    id display = openProbeDisplayFor(critter);
    EXPECT_NE(display, nullptr);
    EXPECT_EQ(probeDisplayManager->getCount(), 1);
    critter->drop(); // closes the display
    // The pointer now names a dropped object, which the hook refuses: no display, and the count
    // stays 0.
    EXPECT_EQ(openProbeDisplayFor(critter), nullptr);
    EXPECT_EQ(probeDisplayManager->getCount(), 0);
}

TEST_F(ProbeDisplayTest, ADefaultMapIsRegisteredOnceForAClassWithoutOne) {
    auto* critter = create<Hunter>(globalZone);
    Class* c = critter->getClass();
    // SetUp built a map for Critter only, so Hunter starts without one.
    ASSERT_FALSE(probeLibrary->isProbeMapDefinedFor(c));
    SimpleProbeDisplay* first = openSimple(critter);
    EXPECT_TRUE(probeLibrary->isProbeMapDefinedFor(c));
    SimpleProbeDisplay* second = openSimple(critter);
    // The map registered by the first open is reused by the second rather than built again.
    EXPECT_EQ(first->getProbeMap(), second->getProbeMap());
    EXPECT_EQ(first->getProbeMap()->getClass()->name, std::string("DefaultProbeMap"));
    EXPECT_EQ(first->rowCount, 1); // the class's own variables only: prey
    first->drop();
    second->drop();
    critter->drop();
}

TEST_F(ProbeDisplayTest, RightClickOpensTheObjectAnObjectFieldHolds) {
    auto* critter = create<Critter>(globalZone);
    SimpleProbeDisplay* display = openSimple(critter);
    std::string buddy = valueField(varRow(display, "buddy"));
    // Object fields are read-only; right-clicking a nil one opens nothing.
    EXPECT_EQ(tcl(buddy + " cget -state"), "disabled");
    rightClick(buddy); // nil: the bell only
    EXPECT_EQ(probeDisplayManager->getCount(), 1);

    auto* friendly = create<Critter>(globalZone);
    // Once the update shows friendly in the field, a right-click opens a display of it: count 1 to
    // 2.
    critter->buddy = friendly;
    probeDisplayManager->update();
    rightClick(buddy);
    EXPECT_EQ(probeDisplayManager->getCount(), 2);
    // A pointer to an object that has gone opens nothing.
    probeDisplayManager->dropProbeDisplaysFor(friendly);
    friendly->drop();
    probeDisplayManager->update();
    EXPECT_EQ(fieldText(buddy), "(dropped)"); // shown, never read through
    // Right-clicking the dropped object's field opens nothing; only the original display remains.
    rightClick(buddy);
    EXPECT_EQ(probeDisplayManager->getCount(), 1);
    critter->buddy = nullptr;

    // The title opens a complete display of the same object.
    rightClick(display->title->getWidgetName());
    // The complete display joins the simple one; dropping critter below closes it.
    EXPECT_EQ(probeDisplayManager->getCount(), 2);
    display->drop();
    critter->drop();
}

TEST_F(ProbeDisplayTest, DropsStoreOnlyLiveObjectsOfTheVariablesClass) {
    auto* critter = create<Critter>(globalZone);
    auto* other = create<Critter>(globalZone);
    SimpleProbeDisplay* display = openSimple(critter);
    VarProbeWidget* buddy = varRow(display, "buddy");
    // Acts like a drag and drop: DDOBJ carries the dropped object's Tcl name, idReceive stores it
    // into buddy, and whatever a refusal writes to stderr is returned.
    auto drop = [&](const std::string& name) {
        globalTkInterp->eval("set DDOBJ %s", name.c_str());
        testing::internal::CaptureStderr();
        buddy->idReceive(valueField(buddy).c_str());
        return testing::internal::GetCapturedStderr();
    };
    // A name that matches no live object is refused.
    EXPECT_NE(drop("Critter@0x0x1234").find("names no live object"), std::string::npos);
    // A live object of the wrong class (the display itself) is refused, so buddy is still null.
    EXPECT_NE(drop(objectTclName(display)).find("must hold Critter"), std::string::npos);
    EXPECT_EQ(critter->buddy, nullptr);
    // Another Critter is accepted with nothing on stderr, stored in buddy and shown by its id
    // name.
    EXPECT_EQ(drop(objectTclName(other)), "");
    EXPECT_EQ(critter->buddy, other);
    EXPECT_EQ(fieldText(valueField(buddy)), other->getIdName());

    // An object argument takes a dropped object the same way.
    MessageProbeWidget* set = messageRow(display, "setBuddy:");
    globalTkInterp->eval("set DDOBJ %s", objectTclName(critter));
    // The dropped name fills argument 0 of setBuddy:, and the invoke calls it with critter itself.
    set->idReceive_arg(argField(set, 0).c_str(), 0);
    tcl(callButton(set) + " invoke");
    EXPECT_EQ(critter->buddy, critter);
    critter->buddy = nullptr;
    display->drop();

    // An action's target is set by setTarget:, which watches for its drop;
    // its variable takes no dropped object (the action would go on sending
    // to it once it was freed).
    auto* schedule = static_cast<Schedule_c*>(createWith(Schedule, globalZone));
    auto* action =
        static_cast<ActionTo_0*>(schedule->at_createActionTo_message(0, critter, MSG("getBuddy")));
    display = openSimple(action);
    buddy = varRow(display, "target");
    // The drop is refused with the class's own message, and the action still targets critter.
    EXPECT_NE(drop(objectTclName(other)).find("target is kept by its class"), std::string::npos);
    EXPECT_EQ(action->getTarget(), critter);
    display->drop();
    // The actions are deleted before their schedule is dropped.
    schedule->deleteAll();
    schedule->drop();
    critter->drop();
    other->drop();
}

TEST_F(ProbeDisplayTest, CompleteDisplayRevealsSuperclassPanelsOneAtATime) {
    auto* hunter = create<Hunter>(globalZone);
    auto* display = dynamic_cast<CompleteProbeDisplay*>(
        probeDisplayManager->createCompleteProbeDisplayFor(hunter));
    ASSERT_NE(display, nullptr);
    settle();
    int n = display->getPanelCount();
    // At least the root, Critter and Hunter panels; index 0 is the root and the last is the
    // object's own class.
    ASSERT_GE(n, 3);
    ClassDisplayWidget* own = display->getPanel(n - 1);
    ClassDisplayWidget* critter = display->getPanel(n - 2);
    ClassDisplayWidget* root = display->getPanel(0);
    EXPECT_EQ(own->theClass->name, std::string("Hunter"));
    auto mapped = [](ClassDisplayWidget* p) {
        return tcl(std::string("winfo ismapped ") + p->getWidgetName());
    };
    // Only the own class's panel is shown at first, and the root's super button is disabled.
    EXPECT_EQ(mapped(own), "1");
    EXPECT_EQ(mapped(critter), "0");
    EXPECT_EQ(tcl(std::string(root->superB->getWidgetName()) + " cget -state"), "disabled");

    // The super button reveals the Critter panel and then disables itself; hiding that panel
    // unmaps it and enables the button again.
    tcl(std::string(own->superB->getWidgetName()) + " invoke");
    settle();
    EXPECT_EQ(mapped(critter), "1");
    EXPECT_EQ(tcl(std::string(own->superB->getWidgetName()) + " cget -state"), "disabled");
    tcl(std::string(critter->hideB->getWidgetName()) + " invoke");
    settle();
    EXPECT_EQ(mapped(critter), "0");
    EXPECT_EQ(tcl(std::string(own->superB->getWidgetName()) + " cget -state"), "normal");

    // The values follow the object in every panel.
    hunter->energy = 31;
    probeDisplayManager->update();
    // The own panel's hide button has a distinct bitmap, and invoking it closes the whole display.
    EXPECT_EQ(tcl(std::string(own->hideB->getWidgetName()) + " cget -bitmap"), "special");
    tcl(std::string(own->hideB->getWidgetName()) + " invoke");
    settle();
    EXPECT_EQ(probeDisplayManager->getCount(), 0);
    hunter->drop();
}

// The superclass button answers wherever the window is: off the screen,
// 1x1, or covered by another window (refitting used to wait for the
// contents to become visible, for ever).
TEST_F(ProbeDisplayTest, TheSuperclassButtonAnswersOnAWindowOffScreenCoveredOrTiny) {
    auto* hunter = create<Hunter>(globalZone);
    // Three placements: far off the screen, shrunk to 1x1, and under a 3000x3000 top-level raised
    // above it.
    for (const char* place : {"+5000+5000", "1x1", "covered"}) {
        SCOPED_TRACE(place);
        auto* display = dynamic_cast<CompleteProbeDisplay*>(
            probeDisplayManager->createCompleteProbeDisplayFor(hunter));
        ASSERT_NE(display, nullptr);
        settle();
        const std::string top = display->getTopLevel()->getWidgetName();
        if (std::string(place) == "covered")
            tcl("toplevel .cover; wm geometry .cover 3000x3000+0+0; raise .cover");
        else
            tcl("wm geometry " + top + " " + place);
        settle();
        int n = display->getPanelCount();
        ASSERT_GE(n, 2);
        tcl(std::string(display->getPanel(n - 1)->superB->getWidgetName()) + " invoke");
        settle();
        // winfo manager reports pack once the panel is packed, whether or not any of it can be
        // seen.
        EXPECT_EQ(tcl(std::string("winfo manager ") + display->getPanel(n - 2)->getWidgetName()),
                  "pack");
        tcl(std::string(display->getPanel(n - 2)->hideB->getWidgetName()) + " invoke");
        settle();
        if (std::string(place) == "covered") tcl("destroy .cover");
        // Each round closes its display, so the count is 0 after the loop.
        closeWindow(display);
    }
    EXPECT_EQ(probeDisplayManager->getCount(), 0);
    hunter->drop();
}

TEST_F(ProbeDisplayTest, AnObjectWithNothingToShowSaysSo) {
    // A plain CohortObject has nothing to list, so the display shows only its empty label.
    auto* bare = create<CohortObject>(globalZone);
    SimpleProbeDisplay* display = openSimple(bare);
    ASSERT_NE(display->emptyLabel, nullptr);
    EXPECT_EQ(tcl(std::string(display->emptyLabel->getWidgetName()) + " cget -text"),
              "No Instance Variables or Messages.");
    display->drop();
    bare->drop();
}

TEST_F(ProbeDisplayTest, ScriptsCannotDropADisplaysPartsOrMisuseTheBuilder) {
    auto* critter = create<Critter>(globalZone);
    SimpleProbeDisplay* display = openSimple(critter);
    std::string row = objectTclName(varRow(display, "energy"));
    // catch returning 1 means the script's drop raised an error: neither a row nor the top-level
    // can be dropped from Tcl.
    EXPECT_EQ(tcl("catch {" + row + " drop}"), "1");
    EXPECT_EQ(tcl("catch {" + std::string(objectTclName(display->getTopLevel())) + " drop}"), "1");
    // Creating a ProbeDisplay with no probed object set fails with this message.
    EXPECT_NE(tcl("catch {ProbeDisplay create: [probeDisplayManager getZone]} m; set m")
                  .find("ProbeDisplay object was not properly initialized"),
              std::string::npos);
    // A whole display may be dropped by a script: every manager forgets it.
    std::string other = tcl("set m [ProbeDisplayManager create: [probeDisplayManager getZone]]");
    tcl(other + " addProbeDisplay: " + objectTclName(display));
    tcl(std::string(objectTclName(display)) + " drop");
    EXPECT_EQ(probeDisplayManager->getCount(), 0);
    // After the script drops the display, neither manager counts it, and updating the second finds
    // nothing to refresh.
    EXPECT_EQ(tcl(other + " update; " + other + " getCount"), "0");
    tcl(other + " drop");
    critter->drop();
}

// A made display keeps what it was made for: text that gives it another
// object, map, class or owner is refused (its rows and its drop watch are
// the first object's), and closing its window afterwards is sound.
TEST_F(ProbeDisplayTest, AMadeDisplayRefusesAnotherObjectAndClosesSoundly) {
    auto* hunter = create<Hunter>(globalZone);
    auto* other = create<Critter>(globalZone);
    const std::string otherName = objectTclName(other);
    auto* complete = dynamic_cast<CompleteProbeDisplay*>(
        probeDisplayManager->createCompleteProbeDisplayFor(hunter));
    ASSERT_NE(complete, nullptr);
    SimpleProbeDisplay* simple = openSimple(hunter);
    settle();
    const std::string panel = objectTclName(complete->getPanel(0));
    // Critter's map, built in SetUp, differs from the map Hunter's displays were made with.
    const std::string map = objectTclName(probeLibrary->getProbeMapFor(Critter::classRecord()));
    const struct {
        std::string script, report;
    } table[] = {
        {std::string(objectTclName(simple)) + " setProbedObject: " + otherName,
         "keeps the object it was made for"},
        {std::string(objectTclName(complete)) + " setProbedObject: " + otherName,
         "keeps the object it was made for"},
        {std::string(objectTclName(simple)) + " setProbeMap: " + map,
         "keeps the probe map it was made with"},
        {panel + " setProbedObject: " + otherName, "a class panel keeps the object"},
        {panel + " setClassToDisplay: Critter", "a class panel keeps the class"},
        {panel + " setOwner: " + objectTclName(complete), "a class panel keeps the display"},
        {panel + " setParent: " + objectTclName(simple->getTopLevel()),
         "a class panel keeps the parent"},
    };
    // Each script must fail under catch with its own report in the message.
    for (const auto& row : table) {
        SCOPED_TRACE(row.script);
        EXPECT_EQ(tcl("catch {" + row.script + "} m"), "1");
        EXPECT_NE(tcl("set m").find(row.report), std::string::npos) << tcl("set m");
    }
    EXPECT_EQ(simple->getProbedObject(), hunter);
    closeWindow(simple);
    closeWindow(complete);
    settle();
    // Closing both windows after the refusals leaves no display.
    EXPECT_EQ(probeDisplayManager->getCount(), 0);
    other->drop();
    hunter->drop();
}

using ProbeDisplayDeathTest = ProbeDisplayTest;

TEST_F(ProbeDisplayDeathTest, TheBuilderIsSetOnce) {
    auto* critter = create<Critter>(globalZone);
    auto* builder = createBegin<ProbeDisplay>(globalZone);
    // The builder takes the object once; a second set aborts with this message.
    builder->setProbedObject(critter);
    EXPECT_DEATH(builder->setProbedObject(critter),
                 "It is an error to reset the object when building a ProbeDisplay");
}

} // namespace
