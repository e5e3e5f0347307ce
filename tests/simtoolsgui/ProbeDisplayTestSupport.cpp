/*
 * Registers Critter's and Hunter's messages and variables with the class builder, and gives probe
 * display tests a fixture plus helpers that act on windows through Tcl. SetUp makes closed
 * displays drop at once and, once per process, builds Critter's probe map. TearDown drops whatever
 * displays remain. The helpers find a display's rows by probed name, then read, type into, click
 * or close the Tk widgets those rows own, calling settle() after each action before returning.
 */
#include "ProbeDisplayTestSupport.h"

#include <tcl.h>

#include <cstring>

#include "defobj/ClassBuilder.h"
#include "objectbase/Probe.h"
#include "simtoolsgui/MessageProbeWidget.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "simtoolsgui/SimpleProbeDisplay.h"
#include "simtoolsgui/VarProbeWidget.h"
#include "tclbridge/TclInterp.h"
#include "tkwidgets/Button.h"
#include "tkwidgets/Frame.h"
#include "simtoolsgui/MessageProbeEntry.h"
#include "simtoolsgui/VarProbeEntry.h"

namespace cohort::test {

COHORT_DEFINE_CLASS(Critter) {
    c.method<&Critter::addTo_times>("addTo:times:");
    c.method<&Critter::isHungry>("isHungry");
    c.method<&Critter::rest>("rest");
    c.method<&Critter::getBuddy>("getBuddy");
    // Only setBuddy: is marked nilOk(), and it is the one message here whose argument is an
    // object.
    c.method<&Critter::setBuddy>("setBuddy:").nilOk();
    c.method<&Critter::die>("die");
    c.ivar<&Critter::energy>("energy");
    c.ivar<&Critter::speed>("speed");
    c.ivar<&Critter::label>("label");
    c.ivar<&Critter::buddy>("buddy");
}

COHORT_DEFINE_CLASS(Hunter) {
    c.ivar<&Hunter::prey>("prey");
}

namespace {
// Namespace-scope, so it outlives each test: the warm-up below runs in the first SetUp only.
bool cached = false;
} // namespace

void ProbeDisplayTest::SetUp() {
    TkTest::SetUp();
    probeDisplayManager->setDropImmediatelyFlag(true);
    // Critters show their methods too: their class has the library's map.
    if (!cached) {
        auto* critter = create<Critter>(globalZone);
        critter->getProbeMap();
        critter->drop();
        cached = true;
    }
}

void ProbeDisplayTest::TearDown() {
    // Every test leaves no window behind.
    while (probeDisplayManager->getCount() > 0) {
        // Always index 0: the loop ends only because each drop takes the display out of the
        // manager's count.
        probeDisplayManager->displays[0]->drop();
    }
    settle();
}

SimpleProbeDisplay* openSimple(id anObject) {
    auto* display =
        dynamic_cast<SimpleProbeDisplay*>(probeDisplayManager->createProbeDisplayFor(anObject));
    // A non-fatal check, so nullptr can still be returned; callers that go on to use the display
    // ASSERT on it first.
    EXPECT_NE(display, nullptr);
    settle();
    return display;
}

VarProbeWidget* varRow(SimpleProbeDisplay* display, const char* variable) {
    // Scans widgets[0..rowCount), skipping rows that are not variable rows, and returns the first
    // whose probe names this variable; with no match it records a failure and returns nullptr.
    for (int i = 0; i < display->rowCount; ++i)
        if (auto* row = dynamic_cast<VarProbeWidget*>(display->widgets[i]))
            if (std::strcmp(row->myProbe->getProbedVariable(), variable) == 0) return row;
    ADD_FAILURE() << "no row for " << variable;
    return nullptr;
}

MessageProbeWidget* messageRow(SimpleProbeDisplay* display, const char* message) {
    for (int i = 0; i < display->rowCount; ++i)
        if (auto* row = dynamic_cast<MessageProbeWidget*>(display->widgets[i]))
            if (std::strcmp(row->myProbe->getProbedMessage(), message) == 0) return row;
    ADD_FAILURE() << "no row for " << message;
    return nullptr;
}

std::string fieldText(const std::string& widget) {
    return tcl(widget + " get");
}

void typeAndReturn(const std::string& widget, const std::string& text) {
    globalTkInterp->eval("%s delete 0 end", widget.c_str());
    // The text goes in as data (a list element), as keys typed would.
    Tcl_Obj* command = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(command);
    for (const char* word : {widget.c_str(), "insert", "0", text.c_str()})
        Tcl_ListObjAppendElement(nullptr, command, Tcl_NewStringObj(word, -1));
    Tcl_EvalObjEx(globalTkInterp->interp(), command, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(command);
    tcl("focus -force " + widget + "; event generate " + widget + " <KeyPress-Return>; " +
        "event generate " + widget + " <KeyRelease-Return>");
    settle();
}

std::string valueField(VarProbeWidget* row) {
    return row->myEntry->getWidgetName();
}

std::string argField(MessageProbeWidget* row, int arg) {
    if (arg < 0) return row->resultMessageProbeEntry->getWidgetName();
    // Argument fields sit at even indices from 2: argument 0 at 2, argument 1 at 4.
    return row->myWidgets[2 + 2 * arg]->getWidgetName();
}

std::string callButton(MessageProbeWidget* row) {
    return row->myWidgets[0]->getWidgetName();
}

void rightClick(const std::string& widget) {
    tcl("event generate " + widget + " <ButtonPress-3>; event generate " + widget +
        " <ButtonRelease-3>");
    settle();
}

void closeWindow(CommonProbeDisplay* display) {
    tcl(std::string("destroy ") + display->getTopLevel()->getWidgetName());
    settle();
}

} // namespace cohort::test
