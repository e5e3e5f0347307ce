/*
 * Break functions that an activity's run loop calls before each action: true stops the loop, false
 * lets it go on. Step and next install a stop variant on the activity, or on its owner once the
 * activity has Completed, so that a later check stops the loop. A Holding activity never stops
 * here; the stop moves to its owner instead.
 */
#include "activity/BreakFunctions.h"

#include "activity/Activity.h"

namespace cohort {

namespace {
// The program's own break function, when one is set, still sees every check made by terminate,
// step and next.
void callDefault(Activity_c* activity) {
    if (defaultBreakFunction) defaultBreakFunction(activity);
}
} // namespace

bool terminateBreak(Activity_c* activity) {
    activity->status = Terminated;
    callDefault(activity);
    return true;
}

bool stopBreak(Activity_c* activity) {
    // One-shot: the default comes back first, and an owner waiting on the same stop is cleared
    // too, so only this activity stops.
    activity->breakFunction = defaultBreakFunction;
    Activity_c* owner = activity->ownerActivity;
    if (owner && owner->breakFunction == &stopBreak) owner->breakFunction = defaultBreakFunction;
    if (activity->status == Holding) {
        if (owner) owner->breakFunction = &stopBreak;
        return false;
    }
    activity->status = Stopped;
    return true;
}

bool stepBreak(Activity_c* activity) {
    if (activity->status != Completed)
        activity->breakFunction = &stopBreak;
    else if (activity->ownerActivity)
        activity->ownerActivity->breakFunction = &stopBreak;
    callDefault(activity);
    return false;
}

bool nextBreak(Activity_c* activity) {
    if (activity->status != Completed)
        activity->breakFunction = &nextStopBreak;
    else if (activity->ownerActivity)
        activity->ownerActivity->breakFunction = &nextStopBreak;
    callDefault(activity);
    return false;
}

bool nextStopBreak(Activity_c* activity) {
    activity->breakFunction = defaultBreakFunction;
    Activity_c* owner = activity->ownerActivity;
    // The owner still carries its own next-stop, so this activity keeps running until the owner's
    // next check.
    if (owner && owner->breakFunction == &nextStopBreak) return false;
    if (activity->status == Holding) {
        if (owner) owner->breakFunction = &stopBreak;
        return false;
    }
    activity->status = Stopped;
    return true;
}

} // namespace cohort
