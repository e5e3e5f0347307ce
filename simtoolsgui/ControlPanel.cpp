/*
 * Keeps the run state set from the control window and drives a top-level activity by it. The
 * setState methods stop or terminate the running top-level activity; setStateStopped, called
 * outside a run, instead blocks in waitWhileStopped, pumping Tk events. startInActivity loops,
 * re-reading the state each time control returns to it, to run, step, advance one time unit or
 * quit. For the loop's lifetime a DrivenActivity publishes the activity through drivenSlot, which
 * drop and deliveriesPossible consult.
 */
#include "simtoolsgui/ControlPanel.h"

#include <tcl.h>
#include <tk.h>

#include <cstdlib>

#include "activity/Activity.h"
#include "activity/ActivityNames.h"
#include "activity/ScheduleActivity.h"
#include "archive/Archiver.h"
#include "defobj/ClassBuilder.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "simtoolsgui/guiInit.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(ControlPanel) {
    c.creating();
    c.method<&ControlPanel::createEnd>("createEnd");
    c.using_();
    c.method<&ControlPanel::getState>("getState");
    c.method<&ControlPanel::setState>("setState:");
    c.method<&ControlPanel::startInActivity>("startInActivity:");
    c.method<&ControlPanel::setStateRunning>("setStateRunning");
    c.method<&ControlPanel::setStateStopped>("setStateStopped");
    c.method<&ControlPanel::setStateStepping>("setStateStepping");
    c.method<&ControlPanel::setStateNextTime>("setStateNextTime");
    c.method<&ControlPanel::setStateQuit>("setStateQuit");
    c.method<&ControlPanel::setStateSave>("setStateSave");
    c.method<&ControlPanel::drop>("drop");
    c.readOnlyIvars(); // only the control-state symbols: through setState:
    c.ivar<&ControlPanel::state>("state");
}

namespace {

void setProbeDisplaysDropImmediately(bool flag) {
    // Stopping and stepping set the flag; running clears it. Nothing happens without a probe
    // display manager.
    if (probeDisplayManager) probeDisplayManager->setDropImmediatelyFlag(flag);
}

// The top-level activity of the action running now, or null.
Activity_c* runningTopLevel() {
    return currentActivity ? currentActivity->getTopLevelActivity() : nullptr;
}

bool tkRunning() {
    return globalTkInterpWithTk() != nullptr;
}

} // namespace

void processPendingTkEvents() {
    if (!tkRunning()) return;
    // With TCL_DONT_WAIT, Tcl_DoOneEvent returns 0 once the queue is empty, which ends the loop.
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
    }
}

id ControlPanel::createEnd() {
    // A new panel starts stopped, so startInActivity first waits for the user.
    state = ControlStateStopped;
    return CohortObject::createEnd();
}

id ControlPanel::setStateRunning() {
    setProbeDisplaysDropImmediately(false);
    state = ControlStateRunning;
    return this;
}

void ControlPanel::waitWhileStopped(bool exitOnQuit) {
    // Without Tk no event could ever end the wait.
    if (!tkRunning())
        RAISE(InvalidOperation, "> the control panel waits for its buttons only while Tk runs\n");
    while (state == ControlStateStopped) {
        // With every window gone no button can be pressed again: quit
        // rather than wait for ever.
        if (Tk_GetNumMainWindows() == 0) {
            state = ControlStateQuit;
            break;
        }
        // Blocks until some event arrives; a button handler that changes the state ends the loop.
        Tcl_DoOneEvent(TCL_ALL_EVENTS);
    }
    // With exitOnQuit false the caller sees the quit state and decides itself.
    if (state == ControlStateQuit && exitOnQuit) std::exit(0);
}

id ControlPanel::setStateStopped() {
    setProbeDisplaysDropImmediately(true);
    // Called from an action inside a run: stopping the activity makes its run return to
    // startInActivity's loop, which then does the waiting. Only outside a run does this method
    // wait itself.
    if (Activity_c* top = runningTopLevel()) {
        top->stop();
        state = ControlStateStopped;
        return this;
    }
    state = ControlStateStopped;
    waitWhileStopped();
    return this;
}

id ControlPanel::setStateStepping() {
    setProbeDisplaysDropImmediately(true);
    // Stopping hands control back to the loop, which performs the single step.
    if (Activity_c* top = runningTopLevel()) top->stop();
    state = ControlStateStepping;
    return this;
}

id ControlPanel::setStateNextTime() {
    if (Activity_c* top = runningTopLevel()) top->stop();
    state = ControlStateNextTime;
    return this;
}

id ControlPanel::setStateQuit() {
    // Quit terminates rather than stops the activity.
    if (Activity_c* top = runningTopLevel()) top->terminate();
    state = ControlStateQuit;
    return this;
}

id ControlPanel::setStateSave() {
    if (archiver) archiver->save();
    if (hdf5Archiver) hdf5Archiver->perform(MSG("save"));
    return this;
}

void ControlPanel::drop() {
    // drivenSlot is non-null exactly while some startInActivity call is on the stack.
    if (drivenSlot)
        RAISE(InvalidOperation, "> a control panel cannot be dropped while it drives a run\n");
    CohortObject::drop();
}

bool ControlPanel::deliveriesPossible() const {
    // The slot can be set while its activity was dropped, which leaves a null inside it, so both
    // are checked before the status is read.
    return drivenSlot && *drivenSlot && (*drivenSlot)->getStatus() != Completed;
}

namespace {

// What a run loop drives, forgotten when a script drops the activity
// meanwhile (the loop then ends instead of reading freed memory). Its end,
// also by an error unwinding a call from text, takes the notice back.
struct DrivenActivity {
    Activity_c* activity;
    ControlPanel* panel;
    Activity_c* const* outer;
    RefRecord* ref = nullptr;

    // outer saves the slot of an enclosing call, so a nested startInActivity restores it when it
    // ends.
    DrivenActivity(Activity_c* a, ControlPanel* p) : activity(a), panel(p), outer(p->drivenSlot) {
        ref = a->addRef_withArgument(&DrivenActivity::dropped, this);
        panel->drivenSlot = &activity;
    }
    ~DrivenActivity() {
        // Skipped once dropped has nulled the activity.
        if (activity) activity->removeRef(ref);
        panel->drivenSlot = outer;
    }
    DrivenActivity(const DrivenActivity&) = delete;
    DrivenActivity& operator=(const DrivenActivity&) = delete;
    static void dropped(id, id, void* self) {
        static_cast<DrivenActivity*>(self)->activity = nullptr;
    }
};

} // namespace

Symbol_c* ControlPanel::startInActivity(id anActivity) {
    Activity_c* checked = checkedActivity(anActivity, "startInActivity:");
    if (!checked->isTopLevel())
        RAISE(InvalidArgument, "> startInActivity: needs a top-level activity\n");
    DrivenActivity driven(checked, this);
    // An activity that cannot go on is not asked to: run, step and next
    // refuse a completed one.
    auto ended = [&driven] { return driven.activity->getStatus() == Completed; };
    Symbol_c* answer = Completed;
    while (driven.activity) {
        Activity_c* activity = driven.activity;
        if (state == ControlStateRunning && activity->getStatus() != Running && !ended()) {
            // After run returns, continue re-reads the state that a button set during the run.
            activity->run();
            continue;
        }
        if (state == ControlStateStopped) {
            // When nested in another run, the loop returns the status and leaves the outer loop to
            // continue.
            if (currentActivity) { // nested inside a run: that run goes on
                answer = activity->getStatus();
                break;
            }
            // Blocks here, outside any run, until a button changes the state.
            setStateStopped();
        } else if (state == ControlStateQuit) {
            break;
        } else if (state == ControlStateStepping && !ended() && !currentActivity) {
            activity->step();
            setStateStopped();
        } else if (state == ControlStateNextTime && !ended() && !currentActivity) {
            if (auto* timed = dynamic_cast<ScheduleActivity_c*>(activity))
                timed->stepUntil(timed->getCurrentTime() + 1);
            else
                activity->next();
            setStateStopped();
        } else {
            // Any other case becomes stopped, such as running a completed activity, or stepping
            // it. Inside a run, that stops the top level, and the next pass breaks out through the
            // nested branch.
            setStateStopped();
        }
    }
    // Stays Completed when the loop ends by quit or because the activity was dropped.
    return answer;
}

} // namespace cohort
