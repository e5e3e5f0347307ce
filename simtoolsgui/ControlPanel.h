// ControlPanel: the run state a user drives from the control window, and
// the loop that runs, stops, steps and ends the top-level activity by it.
// While stopped it keeps the Tk event loop going, so the windows stay alive
// and a button press can change the state.
#pragma once

#include "objectbase/CohortObject.h"

namespace cohort {

class Activity_c;

class ControlPanel : public CohortObject {
    COHORT_CLASS(ControlPanel, CohortObject)

    Symbol_c* state = nullptr; // one of the five control-state symbols
    // Not reflected: where startInActivity: keeps the activity it drives
    // (null when none, or when a script dropped it).
    Activity_c* const* drivenSlot = nullptr;

    id createEnd() override;

    Symbol_c* getState() const { return state; }
    void setState(Symbol_c* aState) { state = aState; }

    // Runs the activity as the state says until the user quits.
    Symbol_c* startInActivity(id activity);

    id setStateRunning();
    id setStateStopped();
    id setStateStepping();
    id setStateNextTime();
    id setStateQuit();
    id setStateSave();

    // Refused while startInActivity: runs on it.
    void drop() override;

    // Whether a queued action can still be delivered: an activity is being
    // driven and has not completed.
    bool deliveriesPossible() const;
    // Processes Tk events one at a time, waiting for each, while the state
    // stays stopped. With no window left to press a button in, the state
    // becomes quit. A quit then exits the program with status 0 when
    // exitOnQuit is set.
    void waitWhileStopped(bool exitOnQuit = true);
};

// Processes every pending Tk event without waiting (nothing without Tk).
void processPendingTkEvents();

} // namespace cohort
