// Everything a probe display registers is reachable from scripts: random
// messages with odd words, sent to displays, class panels, rows and their
// widgets while they are open, end in Tcl errors at worst, never in a
// crash, a hang or freed memory (the sanitizers watch).
#include <random>
#include <vector>

#include "ProbeDisplayTestSupport.h"
#include "simtoolsgui/ClassDisplayWidget.h"
#include "simtoolsgui/CompleteProbeDisplay.h"
#include "simtoolsgui/MessageProbeWidget.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "simtoolsgui/SimpleProbeDisplay.h"
#include "simtoolsgui/VarProbeWidget.h"
#include "tclbridge/TclBridge.h"
#include "simtoolsgui/MessageProbeEntry.h"
#include "simtoolsgui/VarProbeEntry.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// The Tcl names of a display and of everything in it.
void collect(id display, std::vector<std::string>& names) {
    // The display's own name comes first, then its rows; for a complete display each class panel's
    // name precedes that panel's rows, so every object a script can address is listed.
    names.push_back(objectTclName(display));
    auto rows = [&](CohortObject** widgets, int count) {
        for (int i = 0; i < count; ++i) {
            names.push_back(objectTclName(widgets[i]));
            // A variable row's entry has its own Tcl name, so it is listed right after its row.
            if (auto* v = dynamic_cast<VarProbeWidget*>(widgets[i]))
                names.push_back(objectTclName(v->myEntry));
            // A message row keeps argCount + 1 widget slots, indices 0 through argCount inclusive;
            // empty slots are skipped. With argCount 2, slots 0, 1 and 2 are visited.
            if (auto* m = dynamic_cast<MessageProbeWidget*>(widgets[i]))
                for (int k = 0; k <= m->argCount; ++k)
                    if (m->myWidgets[k]) names.push_back(objectTclName(m->myWidgets[k]));
        }
    };
    if (auto* simple = dynamic_cast<SimpleProbeDisplay*>(display))
        rows(simple->widgets, simple->rowCount);
    if (auto* complete = dynamic_cast<CompleteProbeDisplay*>(display))
        for (int i = 0; i < complete->getPanelCount(); ++i) {
            ClassDisplayWidget* panel = complete->getPanel(i);
            names.push_back(objectTclName(panel));
            rows(panel->widgets, panel->rowCount);
        }
}

TEST_F(ProbeDisplayTest, RandomSendsFromTextLeaveEveryDisplaySound) {
    const char* messages[] = {"update",
                              "markForDrop",
                              "install",
                              "do_resize",
                              "drop",
                              "getProbedObject",
                              "getProbeMap",
                              "getId: x",
                              "package: x",
                              "getPanel: 0",
                              "getPanel: -1",
                              "armSuperButton",
                              "pack",
                              "dynamic",
                              "setVariableValue: x",
                              "Spawn: x",
                              "idReceive: x",
                              "argSpawn: x arg: 0",
                              "argSpawn: x arg: 9",
                              "idReceive: x arg: -1",
                              "package: x arg: 0",
                              "getId: x arg: 5",
                              "setMySubclass: nil",
                              "windowDestroyed: nil",
                              "setValue: {[exit 3]}",
                              "getValue",
                              "setActiveFlag: 0",
                              "getTopLevel",
                              "setWindowTitle: $x"};
    // A fixed seed repeats the same targets and messages on every run, so a failure reproduces
    // exactly.
    std::mt19937 random(19);
    // The sends may drop the objects themselves (their drop buttons):
    // each round shows live ones.
    Critter* critter = nullptr;
    Hunter* hunter = nullptr;
    uint64_t critterId = 0, hunterId = 0;
    for (int round = 0; round < 8; ++round) {
        // A pointer alone cannot show whether a drop button freed the object, so the identity
        // taken at creation is compared before the object is reused.
        if (!critter || !isSameLiveObject(critter, critterId)) {
            critter = create<Critter>(globalZone);
            critterId = liveIdentity(critter);
        }
        if (!hunter || !isSameLiveObject(hunter, hunterId)) {
            hunter = create<Hunter>(globalZone);
            hunterId = liveIdentity(hunter);
        }
        critter->buddy = hunter;
        std::vector<std::string> names;
        collect(probeDisplayManager->createProbeDisplayFor(critter), names);
        collect(probeDisplayManager->createCompleteProbeDisplayFor(hunter), names);
        settle();
        tcl("set DDOBJ " + std::string(objectTclName(critter)));
        for (int send = 0; send < 60; ++send) {
            // Names are gathered once per round, before any send, so a send that drops an object
            // leaves its name in the list and later sends may name a command that no longer
            // exists.
            const std::string& target = names[random() % names.size()];
            const char* message = messages[random() % std::size(messages)];
            // catch swallows every Tcl error, whether an unknown command, a bad argument or a
            // refused message, so only a crash, a hang or a sanitizer report fails the test.
            tcl("catch {" + target + " " + message + "}");
        }
        // Each round's displays are brought up to date and settled before fresh ones open for the
        // next round.
        probeDisplayManager->update();
        settle();
    }
    // The objects may already have been dropped by a send, so each is dropped only if it is still
    // the one created.
    if (isSameLiveObject(critter, critterId)) critter->drop();
    if (isSameLiveObject(hunter, hunterId)) hunter->drop();
    // Zero displays left shows that dropping a probed object also removes the displays that showed
    // it.
    EXPECT_EQ(probeDisplayManager->getCount(), 0);
}

} // namespace
