/*
 * Queues control requests from the ProcCtrl buttons or from scripts and hands them to the control
 * panel from inside the running schedule. Each request becomes an ActionHolder in a list.
 * deliverActions empties that list and performs each request's control-panel message; createEnd
 * places it at time 0 on an auto-dropping schedule, and it then reschedules itself once per time
 * step while an activity runs. setScheduleContext activates that schedule in a container. Both
 * panels are watched through references, so dropping either clears the pointer here.
 */
#include "simtoolsgui/ActionCache.h"

#include <cstdio>
#include <cstring>

#include "activity/Activity.h"
#include "activity/ActivityNames.h"
#include "activity/Schedule.h"
#include "collections/List.h"
#include "defobj/Arguments.h"
#include "defobj/ClassBuilder.h"
#include "defobj/LiveObjects.h"
#include "defobj/PermanentObjects.h"
#include "defobj/Zone.h"
#include "simtoolsgui/ActionHolder.h"
#include "simtoolsgui/ControlPanel.h"
#include "simtoolsgui/guiInit.h"
#include "tkwidgets/ButtonPanel.h"

namespace cohort {

// These action type symbols and errors are made once, by makeActionTypes, and kept for the whole
// run.
Symbol_c *Control, *Probing, *Spatial;
Error_c *InvalidActionType, *ActionTypeNotImplemented;

// setControlPanel: is registered among the creating messages and the rest among the using ones;
// after readOnlyIvars only ctrlPanel and panel are listed as variables.
COHORT_DEFINE_CLASS(ActionCache) {
    c.creating();
    c.method<&ActionCache::setControlPanel>("setControlPanel:");
    c.method<&ActionCache::createEnd>("createEnd");
    c.using_();
    c.method<&ActionCache::setScheduleContext>("setScheduleContext:");
    c.method<&ActionCache::sendStartAction>("sendStartAction");
    c.method<&ActionCache::sendStopAction>("sendStopAction");
    c.method<&ActionCache::sendStepAction>("sendStepAction");
    c.method<&ActionCache::sendNextAction>("sendNextAction");
    c.method<&ActionCache::sendSaveAction>("sendSaveAction");
    c.method<&ActionCache::sendQuitAction>("sendQuitAction");
    c.method<&ActionCache::sendActionOfType_toExecute>("sendActionOfType:toExecute:");
    c.method<&ActionCache::insertAction>("insertAction:");
    c.method<&ActionCache::deliverActions>("deliverActions");
    c.method<&ActionCache::verifyActions>("verifyActions");
    c.method<&ActionCache::getPanel>("getPanel");
    c.method<&ActionCache::getControlPanel>("getControlPanel");
    c.method<&ActionCache::getPendingCount>("getPendingCount");
    c.method<&ActionCache::waitForControlEvent>("waitForControlEvent");
    c.method<&ActionCache::doTkEvents>("doTkEvents");
    c.method<&ActionCache::drop>("drop");
    // The queue and the schedule are the cache's plumbing: not shown, so
    // no script can drop them under it.
    c.readOnlyIvars();
    c.ivar<&ActionCache::ctrlPanel>("ctrlPanel");
    c.ivar<&ActionCache::panel>("panel");
}

namespace {

// Control action names and the control-panel message each becomes.
struct ControlAction {
    const char* name;
    const char* message;
};
// Only these six names are valid Control actions, matched exactly, case included.
constexpr ControlAction controlActions[] = {
    {"Start", "setStateRunning"}, {"Stop", "setStateStopped"}, {"Step", "setStateStepping"},
    {"Next", "setStateNextTime"}, {"Save", "setStateSave"},    {"Quit", "setStateQuit"},
};

Sel controlMessage(const char* name) {
    for (const ControlAction& a : controlActions)
        if (name && std::strcmp(name, a.name) == 0) return internMessage(a.message);
    return nullptr;
}

Symbol_c* permanentSymbol(Class* cls, const char* name) {
    auto* symbol = static_cast<Symbol_c*>(Symbol_c::create_setName(cls, globalZone, name));
    keepForRun(symbol);
    return symbol;
}

void makeActionTypes() {
    // Control doubles as the made-once flag: the symbols and errors are created only on the first
    // call.
    if (Control) return;
    Control = permanentSymbol(Symbol_c::classRecord(), "Control");
    Probing = permanentSymbol(Symbol_c::classRecord(), "Probing");
    Spatial = permanentSymbol(Symbol_c::classRecord(), "Spatial");
    InvalidActionType =
        static_cast<Error_c*>(permanentSymbol(Error_c::classRecord(), "InvalidActionType"));
    InvalidActionType->setMessageString("Action Name not recognized.\n");
    ActionTypeNotImplemented =
        static_cast<Error_c*>(permanentSymbol(Error_c::classRecord(), "ActionTypeNotImplemented"));
    ActionTypeNotImplemented->setMessageString("Action type not yet implemented.\n");
}

} // namespace

id ActionCache::createEnd() {
    // setControlPanel: must have been sent during creation; nothing below works without the panel.
    if (!ctrlPanel) RAISE(InvalidCombination, "> ActionCache needs a control panel\n");
    GUIComposite::createEnd();
    // The reference calls ctrlPanelDropped when the panel is dropped, so the pointer is cleared
    // rather than left dangling.
    ctrlPanelRef = ctrlPanel->addRef_withArgument(&ActionCache::ctrlPanelDropped, this);
    makeActionTypes();
    actionCache = static_cast<List_any*>(cohort::create<List_any>(getZone()));

    auto* schedule = cohort::createBegin<Schedule_c>(getZone());
    schedule->setAutoDrop(true); // executed deliveries are dropped
    destinationSchedule = static_cast<Schedule_c*>(cohort::createEnd(schedule));
    // The first delivery goes at time 0, before any activity has run the schedule.
    destinationSchedule->at_createActionTo_message(0, this, MSG("deliverActions"));
    deliveryScheduled = true;

    auto* buttons = cohort::createBegin<ButtonPanel>(getZone());
    // The geometry record name is set on the half-made panel and again on the object createEnd
    // returns.
    setWindowGeometryRecordNameForComponent_widget("panelWidget", buttons);
    buttons->setButtonTarget(this);
    panel = static_cast<ButtonPanel*>(cohort::createEnd(buttons));
    setWindowGeometryRecordNameForComponent_widget("panelWidget", panel);
    panelRef = panel->addRef_withArgument(&ActionCache::panelDropped, this);
    panel->addButtonName_method("Start", MSG("sendStartAction"));
    panel->addButtonName_method("Stop", MSG("sendStopAction"));
    panel->addButtonName_method("Next", MSG("sendNextAction"));
    panel->addButtonName_method("Save", MSG("sendSaveAction"));
    panel->addButtonName_method("Quit", MSG("sendQuitAction"));
    panel->setWindowTitle("ProcCtrl");
    panel->setWindowGeometry("120x180");
    return this;
}

void ActionCache::ctrlPanelDropped(id, id, void* cache) {
    auto* self = static_cast<ActionCache*>(cache);
    self->ctrlPanel = nullptr;
    self->ctrlPanelRef = nullptr;
}

void ActionCache::panelDropped(id, id, void* cache) {
    auto* self = static_cast<ActionCache*>(cache);
    self->panel = nullptr;
    self->panelRef = nullptr;
}

// The reasons are checked in order: a lost control panel (counted only once createEnd made the
// queue), then a missing schedule, then the composite's own checks.
const char* ActionCache::unusableReason() const {
    if (actionCache && !ctrlPanel) return "its control panel was dropped";
    // Made before createEnd finished, or taken apart: nothing to deliver to.
    if (!destinationSchedule) return "has no delivery schedule (it was not completed)";
    return GUIComposite::unusableReason();
}

id ActionCache::setScheduleContext(id container) {
    // The delivery schedule runs only once it is activated in a container; until then, queued
    // actions wait.
    return destinationSchedule->activateIn(container);
}

void ActionCache::sendStartAction() {
    sendActionOfType_toExecute(Control, "Start");
}
void ActionCache::sendStopAction() {
    sendActionOfType_toExecute(Control, "Stop");
}
void ActionCache::sendStepAction() {
    sendActionOfType_toExecute(Control, "Step");
}
void ActionCache::sendNextAction() {
    sendActionOfType_toExecute(Control, "Next");
}
void ActionCache::sendSaveAction() {
    sendActionOfType_toExecute(Control, "Save");
}
void ActionCache::sendQuitAction() {
    sendActionOfType_toExecute(Control, "Quit");
}

// Each check below throws, so only a Control type with one of the six names, and never a null
// name, reaches the panel.
void ActionCache::sendActionOfType_toExecute(Symbol_c* type, const char* name) {
    // Refused before anything changes: a bad request must not wake the panel.
    if (type == Control && !controlMessage(name))
        RAISE(InvalidActionType, "Control Action Name: [%s] not recognized in insertAction",
              name ? name : "(null)");
    if (type == Probing || type == Spatial) RAISE(ActionTypeNotImplemented, nullptr);
    if (type != Control)
        RAISE(InvalidActionType, "The ActionType Symbol embedded in action 0x%lx was not found.\n",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(type)));
    if (!ctrlPanel) RAISE(InvalidOperation, "> the action cache's control panel was dropped\n");
    bool quitting = std::strcmp(name, "Quit") == 0;
    // While the panel is stopped, any request but Stop or Save also sets it running. For example,
    // Next while stopped sets the panel running and then queues setStateNextTime for delivery.
    if (ctrlPanel->getState() == ControlStateStopped) {
        // No activity left to deliver a queued Quit: quit now, or the
        // window could never be closed from its button.
        if (quitting && !ctrlPanel->deliveriesPossible()) {
            ctrlPanel->setStateQuit();
            return;
        }
        if (std::strcmp(name, "Stop") != 0 && std::strcmp(name, "Save") != 0)
            ctrlPanel->setStateRunning(); // ends the stopped wait
    }
    // insertAction fills in the holder's target and selector, not this code.
    auto* holder = cohort::create<ActionHolder>(getZone());
    holder->setActionName(name);
    holder->setType(type);
    insertAction(holder);
}

void ActionCache::insertAction(ActionHolder* holder) {
    Symbol_c* type = holder->getType();
    if (!ctrlPanel) RAISE(InvalidOperation, "> the action cache's control panel was dropped\n");
    // Only Control holders are queued, with the control panel as target and the selector from the
    // table.
    if (type == Control) {
        Sel message = controlMessage(holder->getActionName());
        if (!message)
            RAISE(InvalidActionType, "Control Action Name: [%s] not recognized in insertAction",
                  holder->getActionName());
        holder->setActionTarget(ctrlPanel);
        holder->setSelector(message);
        actionCache->addLast(holder);
    } else if (type && (type == Probing || type == Spatial)) {
        RAISE(ActionTypeNotImplemented, nullptr);
    } else {
        // This message shows the holder's address, where sendActionOfType_toExecute shows the
        // type's.
        RAISE(InvalidActionType, "The ActionType Symbol embedded in action 0x%lx was not found.\n",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(holder)));
    }
}

int ActionCache::getPendingCount() const {
    return actionCache->getCount();
}

void ActionCache::deliverActions() {
    // A null currentActivity means no activity is running this call, so Stop is performed at once
    // and no further delivery is scheduled.
    bool running = currentActivity != nullptr;
    if (!ctrlPanel) RAISE(InvalidOperation, "> the action cache's control panel was dropped\n");
    // With the show-current-time argument, the button panel's title shows the current time, for
    // example "42".
    if (running && panel && arguments && arguments->getShowCurrentTimeFlag()) {
        char title[32];
        std::snprintf(title, sizeof title, "%lu", static_cast<unsigned long>(getCurrentTime()));
        panel->setWindowTitle(title);
    }
    while (actionCache->getCount() > 0) {
        auto* holder = static_cast<ActionHolder*>(actionCache->removeFirst());
        // A holder a script dropped meanwhile is forgotten, not read.
        if (!liveObjectSet.contains(reinterpret_cast<uintptr_t>(holder))) continue;
        if (holder->getType() == Control) {
            // The message is taken from the name again: the holder's own
            // fields are open to scripts, the control panel's messages are not.
            const char* name = holder->getActionName();
            Sel message = controlMessage(name);
            if (!message)
                RAISE(InvalidActionType,
                      "Control Action Name: [%s] not recognized in deliverActions", name);
            // Stop during a run is postponed: it is placed on the schedule for the next time, sent
            // straight to the control panel, and its holder is dropped below.
            if (running && std::strcmp(name, "Stop") == 0) {
                destinationSchedule->at_createActionTo_message(getCurrentTime() + 1, ctrlPanel,
                                                               message);
            } else {
                // The holder is dropped and cleared before the message runs, so the drop at the
                // end of the loop skips it.
                holder->drop();
                holder = nullptr;
                ctrlPanel->perform(message);
            }
        }
        // Holders whose type is no longer Control also end here, dropped without any message.
        if (holder) holder->drop();
    }
    if (running) {
        // Once per time step: another delivery for the next one, unless
        // one is waiting there already.
        uint32_t next = getCurrentTime() + 1;
        // When deliveryScheduled is set and nextDelivery equals next, a delivery already waits
        // there; for example, two calls at time 7 place only one delivery at 8.
        if (!deliveryScheduled || nextDelivery != next) {
            destinationSchedule->at_createActionTo_message(next, this, MSG("deliverActions"));
            nextDelivery = next;
            deliveryScheduled = true;
        }
    }
}

void ActionCache::waitForControlEvent() {
    if (!ctrlPanel) RAISE(InvalidOperation, "> the action cache's control panel was dropped\n");
    // Sets the panel stopped, then waits while it stays stopped.
    ctrlPanel->setState(ControlStateStopped);
    ctrlPanel->waitWhileStopped(false);
}

void ActionCache::doTkEvents() {
    processPendingTkEvents();
}

void ActionCache::drop() {
    // The control panel is only released, while the button panel, which createEnd made, is dropped
    // as well.
    if (ctrlPanelRef) ctrlPanel->removeRef(ctrlPanelRef);
    ctrlPanel = nullptr;
    if (panel) {
        panel->removeRef(panelRef);
        panel->drop();
    }
    panel = nullptr;
    if (actionCache) {
        while (actionCache->getCount() > 0) {
            auto* holder = static_cast<ActionHolder*>(actionCache->removeFirst());
            // Only holders still live are dropped; ones a script already dropped are skipped.
            if (liveObjectSet.contains(reinterpret_cast<uintptr_t>(holder))) holder->drop();
        }
        actionCache->drop();
        actionCache = nullptr;
    }
    // An activated schedule belongs to its activity until that ends.
    if (destinationSchedule &&
        !(destinationSchedule->activityRefs &&
          static_cast<Collection_any*>(destinationSchedule->activityRefs)->count))
        destinationSchedule->drop();
    // When activityRefs still counts an activity, the schedule was not dropped above and only the
    // pointer is let go.
    destinationSchedule = nullptr;
    GUIComposite::drop();
}

} // namespace cohort
