// ActionCache: the control window's buttons and the queue their presses go
// into. A press becomes an ActionHolder; the cache's own schedule, merged
// into the GUI container, delivers the queue at the start of every time
// step, so a model is never interrupted in the middle of a step.
#pragma once

#include <cstdint>

#include "simtoolsgui/GUIComposite.h"

namespace cohort {

class ActionHolder;
class ButtonPanel;
class ControlPanel;
class List_any;
class Schedule_c;
class Error_c;

class ActionCache : public GUIComposite {
    COHORT_CLASS(ActionCache, GUIComposite)

    List_any* actionCache = nullptr;           // pending ActionHolders, oldest first
    Schedule_c* destinationSchedule = nullptr; // delivers the queue every step
    ControlPanel* ctrlPanel = nullptr;
    ButtonPanel* panel = nullptr; // the "ProcCtrl" window
    // Not reflected: the time the next delivery is already scheduled for.
    uint32_t nextDelivery = 0;
    bool deliveryScheduled = false;
    // Notices of the control panel's and the button window's drop.
    RefRecord* ctrlPanelRef = nullptr;
    RefRecord* panelRef = nullptr;

    // ---- Creating ------------------------------------------------------------
    void setControlPanel(ControlPanel* aPanel) { ctrlPanel = aPanel; }
    id createEnd() override;

    // ---- Using ---------------------------------------------------------------
    // Activates the cache's schedule in the model container `container`.
    id setScheduleContext(id container);
    void sendStartAction();
    void sendStopAction();
    void sendStepAction();
    void sendNextAction();
    void sendSaveAction();
    void sendQuitAction();
    void sendActionOfType_toExecute(Symbol_c* type, const char* name);
    void insertAction(ActionHolder* holder);
    void deliverActions();
    void verifyActions() {}
    ButtonPanel* getPanel() const { return panel; }
    ControlPanel* getControlPanel() const { return ctrlPanel; }
    Schedule_c* getDestinationSchedule() const { return destinationSchedule; }
    // How many presses wait for delivery.
    int getPendingCount() const;
    void waitForControlEvent();
    void doTkEvents();
    void drop() override;
    const char* unusableReason() const override;

  private:
    static void ctrlPanelDropped(id, id, void* cache);
    static void panelDropped(id, id, void* cache);
};

// Action types (made by the first ActionCache) and their errors.
extern Symbol_c *Control, *Probing, *Spatial;
extern Error_c *InvalidActionType, *ActionTypeNotImplemented;

} // namespace cohort
