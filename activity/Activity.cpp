/*
 * Drives the activity tree: the run loop, the controls applied from outside, the queries and the
 * drop. run() makes the activity current and enters runLoop(), which repeats four steps. It runs
 * an attached sub-activity until that one ends or waits, then takes the next action from a
 * for-each walk, a schedule walk or the plain index. It then asks the break function and performs
 * the action. stop, next, step and terminate only install break functions in the leaf (terminate
 * also marks every activity on the path Terminated), and runLoop acts on them between actions.
 */
#include "activity/Activity.h"

#include <exception>

#include "activity/Action.h"
#include "activity/ActionForEach.h"
#include "activity/ActionGroup.h"
#include "activity/BreakFunctions.h"
#include "activity/Schedule.h"
#include "activity/ScheduleActivity.h"
#include "collections/CollectionsModule.h"
#include "collections/Index_any.h"

namespace cohort {

COHORT_DEFINE_CLASS(Activity_c) {
    c.method<&Activity_c::run>("run");
    c.method<&Activity_c::stop>("stop");
    c.method<&Activity_c::next>("next");
    c.method<&Activity_c::step>("step");
    c.method<&Activity_c::terminate>("terminate");
    c.method<&Activity_c::getStatus>("getStatus");
    c.method<&Activity_c::getHoldType>("getHoldType");
    c.method<&Activity_c::getActionType>("getActionType");
    c.method<&Activity_c::getAction>("getAction");
    c.method<&Activity_c::_getSubactivityAction_>("_getSubactivityAction_");
    c.method<&Activity_c::getOwnerActivity>("getOwnerActivity");
    c.method<&Activity_c::getControllingActivity>("getControllingActivity");
    c.method<&Activity_c::getTopLevelActivity>("getTopLevelActivity");
    c.method<&Activity_c::getCohortActivity>("getCohortActivity");
    c.method<&Activity_c::getScheduleActivity>("getScheduleActivity");
    c.method<&Activity_c::getSubactivities>("getSubactivities");
    c.method<&Activity_c::setOwnerActivity>("setOwnerActivity:");
    c.method<&Activity_c::setSerialMode>("setSerialMode:");
    c.method<&Activity_c::getSerialMode>("getSerialMode");
    c.method<&Activity_c::setKeepEmptyFlag>("setKeepEmptyFlag:");
    c.method<&Activity_c::getCurrentSubactivity>("getCurrentSubactivity");
    c.method<&Activity_c::describe>("describe:");
    // The links and the index stay unregistered: a probe could hand them to
    // a script, which could then move the walk under the run loop.
    c.ivar<&Activity_c::ownerActivity>("ownerActivity");
    c.ivar<&Activity_c::status>("status");
    c.ivar<&Activity_c::keepEmptyFlag>("keepEmptyFlag");
}

COHORT_DEFINE_CLASS(GroupActivity_c) {}

Activity_c* checkedActivity(id anObject, const char* message) {
    auto* activity = dynamic_cast<Activity_c*>(anObject);
    // An Activity_c without a walker is refused too, so callers can use `walker` without checking
    // it.
    if (!activity || !activity->walker)
        RAISE(InvalidArgument, "> %s needs an activity, not %s\n", message,
              anObject ? anObject->isa->name : "nil");
    return activity;
}

// ---- The run loop -------------------------------------------------------------------

Symbol_c* Activity_c::complete() {
    // Puts the index past its end, so a later nextAction finds nothing. The sub-activity pointer
    // is only cleared here, never released.
    walker->moveToEnd();
    currentSubactivity = nullptr;
    status = Completed;
    return Completed;
}

Symbol_c* Activity_c::endCheck() {
    // Completes only when a break is reported while the status is Terminated; otherwise it answers
    // the status as it stands, which nextAction may have set.
    if (breakFunction && breakFunction(this) && status == Terminated) return complete();
    return status;
}

namespace {
// Whether the completed walk `sub` stays with its plan for the next perform
// (action groups and a model container's activation orders keep theirs).
bool keptByPlan(Activity_c* sub) {
    // An activity without a walker has no plan and is never kept.
    id plan = sub->walker ? sub->walker->plan() : nullptr;
    if (auto* group = dynamic_cast<ActionGroup_c*>(plan)) return group->keep(sub);
    auto* order = dynamic_cast<ActivationOrder_c*>(plan);
    return order && order->keep(sub);
}

// Counts the loops of an activity under way, whichever way the loop ends.
struct LoopGuard {
    // loopDepth is what drop checks; the destructor lowers it even when an exception leaves the
    // loop.
    explicit LoopGuard(Activity_c* a) : activity(a) { ++activity->loopDepth; }
    ~LoopGuard() { --activity->loopDepth; }
    Activity_c* activity;
};
} // namespace

Symbol_c* Activity_c::runLoop() {
    LoopGuard guard(this);
    Symbol_c* previous = status;
    status = Running;
    CAction* action = nullptr;
    // A Released activity, or one Stopped with no sub-activity, was broken before it performed the
    // index's current action, so the loop starts by performing that action. With no current action
    // and passedRemoved() false, the plan is done.
    if (previous == Released || (previous == Stopped && !currentSubactivity)) {
        // The index still stands on the action a break kept back.
        action = walker->currentAction();
        if (!action && !walker->passedRemoved()) {
            status = Completed;
            return endCheck();
        }
    } else if (previous == Terminated) {
        if (!currentSubactivity) return complete();
        // The sub-activity completes its termination first; then this one
        // completes too, performing nothing more.
        status = Terminated;
    }
    for (;;) {
        if (!action) {
            // A sub-activity attached by the last action runs first.
            if (Activity_c* sub = currentSubactivity) {
                currentActivity = sub;
                Symbol_c* result = sub->runLoop();
                currentActivity = this;
                // A Holding sub-activity is detached and loses its owner link, because it resumes
                // from elsewhere.
                if (result == Holding) {
                    // It waits elsewhere; its owner may be gone before it runs again.
                    currentSubactivity = nullptr;
                    sub->ownerActivity = nullptr;
                } else if (result == Completed) {
                    currentSubactivity = nullptr;
                    // A for-each walk decides through its own keep; otherwise the plan decides. An
                    // activity kept by neither is released, unless keepEmptyFlag is set, in which
                    // case it is only detached.
                    if (sub->memberWalk ? sub->memberWalk->keep(sub) : keptByPlan(sub)) {
                        // Waits for its plan's next perform.
                    } else if (!sub->keepEmptyFlag)
                        sub->release();
                    else
                        sub->ownerActivity = nullptr;
                    if (status == Terminated) return complete();
                } else {
                    status = Stopped;
                    return Stopped;
                }
            }
            // A walk's actions go back to back while nothing needs this loop.
            bool stopped = false;
            // Only the plain index's nextAction writes the status, through the pointer it is
            // given.
            if (memberWalk)
                action = memberWalk->sendWhileQuiet(this, stopped);
            else if (scheduleWalk)
                action = scheduleWalk->performWhileQuiet(this, stopped);
            else
                action = walker->nextAction(&status);
            // `stopped` means the quiet walk handed control back. If the flag is set the loop
            // answers Holding; otherwise it loops again, so a sub-activity the walk attached runs
            // first.
            if (stopped) {
                if (immediateReturnFlag) {
                    immediateReturnFlag = 0;
                    return Holding;
                }
                continue;
            }
            if (!action) return endCheck();
        }
        // The break function is asked before every perform. A break leaves the action unperformed
        // as the index's current one, which is the action the Released and Stopped path picks up
        // on the next run.
        if (breakFunction && breakFunction(this)) {
            // Not performed: it stays the index's current action.
            if (status == Terminated) return complete();
            return status;
        }
        // A for-each walk sends to its current member itself; every other action is given this
        // activity.
        if (memberWalk)
            memberWalk->performMember();
        else
            action->performAction(this);
        action = nullptr;
        // The flag is cleared as the loop answers Holding, so the next run does not return at
        // once.
        if (immediateReturnFlag) {
            immediateReturnFlag = 0;
            return Holding;
        }
    }
}

// ---- Run control ----------------------------------------------------------------------

void Activity_c::auditRunRequest(const char* request) {
    // Run requests are taken only by a top-level activity that is neither running nor completed.
    if (!topLevelAction)
        RAISE(SourceMessage,
              "> can only %s a top-level activity (top-level activity will automatically\n"
              "> %s the lowest level pending activity)\n",
              request, request);
    if (status == Running)
        RAISE(SourceMessage,
              "> cannot request to %s an activity while it is already running\n"
              "> (must stop first)\n",
              request);
    if (status == Completed)
        RAISE(SourceMessage, "> cannot %s an activity that is already completed\n", request);
}

namespace {
// An error inside a run from a script ends the script's call, unwinding the
// loops: the run's context is restored and the activities it left running
// are terminated (a later run completes them; they can be dropped).
struct RunUnwindGuard {
    // `unwinding` records the exceptions already in flight. The destructor acts only when a newer
    // one is unwinding, not on a normal return.
    explicit RunUnwindGuard(Activity_c* a)
        : activity(a), saved(currentActivity), unwinding(std::uncaught_exceptions()) {}
    ~RunUnwindGuard() {
        if (std::uncaught_exceptions() <= unwinding) return;
        // Walks down the sub-activity chain and marks every Running activity Terminated.
        for (Activity_c* a = activity; a; a = a->currentSubactivity)
            if (a->status == Running) a->status = Terminated;
        currentActivity = saved;
        activity->ownerActivity = nullptr;
    }
    Activity_c* activity;
    Activity_c* saved;
    int unwinding;
};
} // namespace

Symbol_c* Activity_c::run() {
    auditRunRequest("run");
    RunUnwindGuard guard(this);
    // The caller's current activity becomes the owner for the run, so it can be restored when the
    // run ends; runLoop's result is not used, since `status` holds it.
    ownerActivity = currentActivity;
    currentActivity = this;
    runLoop();
    currentActivity = ownerActivity;
    ownerActivity = nullptr;
    return status;
}

id Activity_c::stop() {
    // The request goes down to the leaf, which is the only activity to receive stopBreak; a
    // terminated activity is left alone.
    if (status != Terminated) {
        if (currentSubactivity)
            currentSubactivity->stop();
        else
            breakFunction = &stopBreak;
    }
    return this;
}

Activity_c* Activity_c::leaf() {
    Activity_c* a = this;
    while (a->currentSubactivity)
        a = a->currentSubactivity;
    return a;
}

Symbol_c* Activity_c::next() {
    auditRunRequest("next");
    Activity_c* l = leaf();
    // When the leaf is already ending its termination, its terminateBreak stays, and its owner
    // gets stopBreak so the run stops once the leaf completes. When the leaf is this activity,
    // nothing is set.
    if (l->breakFunction == &terminateBreak) {
        if (l->ownerActivity && l != this) l->ownerActivity->breakFunction = &stopBreak;
    } else {
        l->breakFunction = &nextBreak;
    }
    return run();
}

Symbol_c* Activity_c::step() {
    auditRunRequest("step");
    Activity_c* l = leaf();
    // The same choice as in next, with stepBreak.
    if (l->breakFunction == &terminateBreak) {
        if (l->ownerActivity && l != this) l->ownerActivity->breakFunction = &stopBreak;
    } else {
        l->breakFunction = &stepBreak;
    }
    return run();
}

void Activity_c::terminate() {
    // The request goes down the chain to the leaf, which gets terminateBreak only while Running.
    // Every activity on the way is marked Terminated.
    if (currentSubactivity)
        currentSubactivity->terminate();
    else if (status == Running)
        breakFunction = &terminateBreak;
    status = Terminated;
}

// ---- Queries ----------------------------------------------------------------------------

id Activity_c::getHoldType() {
    return nullptr;
}

id Activity_c::getActionType() {
    return walker ? walker->plan() : nullptr;
}

id Activity_c::getAction() {
    // A top-level activity answers its own action; any other answers the current action of its
    // owner's walk, or nil.
    if (topLevelAction) return topLevelAction;
    if (ownerActivity && ownerActivity->walker) return ownerActivity->walker->currentAction();
    return nullptr;
}

id Activity_c::_getSubactivityAction_() {
    return walker ? walker->currentAction() : nullptr;
}

Activity_c* Activity_c::getTopLevelActivity() {
    for (Activity_c* a = this; a; a = a->ownerActivity)
        if (a->topLevelAction) return a;
    return nullptr;
}

Activity_c* Activity_c::getCohortActivity() {
    // The climb stops at the top-level activity, after checking it, so that activity itself can be
    // the answer but nothing above it.
    for (Activity_c* a = this; a; a = a->ownerActivity) {
        if (a->isCohortActivity()) return a;
        if (a->topLevelAction) break;
    }
    return nullptr;
}

Activity_c* Activity_c::getScheduleActivity() {
    for (Activity_c* a = this; a; a = a->ownerActivity) {
        // The same climb as getCohortActivity; an activity that keeps time also qualifies.
        if (a->keepsTime() || a->isCohortActivity()) return a;
        if (a->topLevelAction) break;
    }
    return nullptr;
}

id Activity_c::getSubactivities() {
    RAISE(NotImplemented, nullptr);
    return nullptr;
}

void Activity_c::setOwnerActivity(id anActivity) {
    auto* candidate = dynamic_cast<Activity_c*>(anActivity);
    // Every path raises: the checks only choose the message, and a call that passes them all ends
    // in NotImplemented.
    if (!candidate || !candidate->isCohortActivity())
        RAISE(SourceMessage, "> new owner activity is not a cohort activity\n");
    if (!ownerActivity || !ownerActivity->isCohortActivity())
        RAISE(SourceMessage,
              "> cannot reassign owner activity unless running under a cohort activity\n");
    if (status == Running)
        RAISE(SourceMessage, "> cannot change owner cohort while activity is running\n");
    RAISE(NotImplemented, nullptr);
}

void Activity_c::setSerialMode(bool serial) {
    // Only serial mode is accepted; `true` changes nothing.
    if (!serial)
        RAISE(NotImplemented,
              "> A concurrent processing mode that would allow multiple simultaneous\n"
              "> subactivities to be present has not been implemented for any type of\n"
              "> activity except a Cohort.\n");
}

id Activity_c::setKeepEmptyFlag(bool flag) {
    keepEmptyFlag = flag;
    return this;
}

Activity_c* Activity_c::getCurrentSubactivity() {
    // Raises when an index exists but no sub-activity does; otherwise answers the sub-activity or
    // nil.
    if (!currentSubactivity && currentIndex)
        RAISE(NotImplemented,
              "> creation of a subactivity to obtain reference to leaf-level action has\n"
              "> not yet been implemented\n");
    return currentSubactivity;
}

void Activity_c::attachSubactivity(Activity_c* sub) {
    if (currentSubactivity)
        RAISE(InvalidOperation,
              "> an activity can run only one sub-activity at a time: one action\n"
              "> started a second plan or for-each walk\n");
    currentSubactivity = sub;
}

// ---- Drop and description -------------------------------------------------------------

void Activity_c::drop() {
    // A loop under way would go on through freed memory.
    if (loopDepth || status == Running)
        RAISE(SourceMessage, "> cannot drop an activity while it is running\n");
    // An owned activity must be Terminated and its leaf must no longer carry terminateBreak, which
    // a run clears by completing the termination. It is then detached from its owner.
    if (ownerActivity) {
        if (status != Terminated || leaf()->breakFunction == &terminateBreak)
            RAISE(SourceMessage,
                  "> can only drop a top-level activity or a terminated activity that is not\n"
                  "> currently running\n");
        // The owner must not keep it as its sub-activity.
        if (ownerActivity->currentSubactivity == this) ownerActivity->currentSubactivity = nullptr;
    }
    release();
}

void Activity_c::release() {
    // The owner link is cleared before the base drop frees the object.
    ownerActivity = nullptr;
    Object_s::drop();
}

void Activity_c::mapAllocations(MapAllocations* record) {
    // The sub-activity goes through release, not drop. Each pointer is cleared before its object
    // is handed on, and the top-level action also loses its link back to this activity.
    if (currentSubactivity) {
        Activity_c* sub = currentSubactivity;
        currentSubactivity = nullptr;
        // Dropped with its owner: its own checks do not apply.
        sub->release();
    }
    if (currentIndex) {
        id index = currentIndex;
        currentIndex = nullptr;
        mapComponent(record, index);
    }
    if (topLevelAction) {
        CAction* action = topLevelAction;
        topLevelAction = nullptr;
        action->owner = nullptr;
        mapComponent(record, action);
    }
}

void Activity_c::describe(id outputStream) {
    Object_s::describe(outputStream);
    catC(outputStream, "> current activity status:");
    catC(outputStream, status ? status->getName() : "(none)");
    catC(outputStream, "\n> compound action being processed:");
    catObjectText(outputStream, getActionType());
    catC(outputStream, "\n> Index of activity: \n");
    // The index is described by message, since only its id is held here.
    if (currentIndex) currentIndex->perform_with(MSG("describe:"), outputStream);
    if (currentSubactivity) {
        catC(outputStream, "\n> describe of current subactivity follows:\n");
        currentSubactivity->describe(outputStream);
    } else {
        catC(outputStream, "\n> activity has no current subactivity\n");
    }
}

} // namespace cohort
