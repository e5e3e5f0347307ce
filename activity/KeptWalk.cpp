/*
 * Keeps one walk per plan in a single slot. keepWalk moves a completed walk out of the plan's set
 * and into the slot. restartKeptWalk empties the slot, then either reattaches the walk to a new
 * owner, reset to its first action, or releases it. releaseKeptWalk empties the slot and releases
 * whatever it held.
 */
#include "activity/KeptWalk.h"

#include "activity/Activity.h"
#include "activity/CompoundAction.h"
#include "activity/GroupIndex.h"
#include "activity/ScheduleActivity.h"
#include "collections/CollectionsModule.h"
#include "collections/Index_any.h"
#include "collections/OrderedSet.h"

namespace cohort {

bool restartKeptWalk(Activity_c*& kept, id activityRefs, Activity_c* owner) {
    Activity_c* walk = kept;
    if (!walk) return false;
    auto* shuffled = dynamic_cast<GroupPermutedIndex_c*>(walk->currentIndex);
    // Drawn while the walk is still kept: a refused shuffler leaves it there.
    if (shuffled && activityRefs && walk->getZone() == owner->getZone()) shuffled->redeal();
    kept = nullptr;
    // A walk whose zone differs from the owner's, or a plan that has no set, cannot be reused, so
    // the walk is released and the caller makes a new one.
    if (!activityRefs || walk->getZone() != owner->getZone()) {
        walk->release();
        return false;
    }
    // At the first action, as a new walk starts.
    if (shuffled) {
        // Dealt already.
    } else if (auto* s = dynamic_cast<ScheduleIndex_c*>(walk->currentIndex)) {
        // A schedule index is reset to its start with no current action and both times at 0, as a
        // new walk would begin.
        s->setLoc(Start);
        s->currentAction_ = nullptr;
        s->currentTime = s->startTime = 0;
    } else {
        static_cast<Index_any*>(walk->currentIndex)->setLoc(Start);
    }
    // Rejoining the set makes the plan refuse drop again while this walk runs. The break function
    // is taken from the owner, which is the running activity when this is called from performPlan.
    static_cast<OrderedSet_c*>(activityRefs)->addLast(walk);
    walk->ownerActivity = owner;
    walk->status = Initialized;
    walk->immediateReturnFlag = 0;
    walk->breakFunction = owner->breakFunction;
    owner->attachSubactivity(walk);
    return true;
}

bool keepWalk(Activity_c*& kept, id activityRefs, Activity_c* walk, Class* activityClass,
              Class* indexClass) {
    // Classes are compared by exact identity. A walk made by _activateIn_::: with a subclass is
    // therefore never kept, and neither is a second walk while the slot is full.
    if (kept || !activityRefs || walk->keepEmptyFlag || walk->isa != activityClass ||
        walk->currentIndex->isa != indexClass)
        return false;
    // Leaving the set lets the plan be dropped while the walk is kept, and clearing the owner
    // detaches the walk from its last performer.
    leaveActivitySet(activityRefs, walk);
    walk->ownerActivity = nullptr;
    kept = walk;
    return true;
}

void releaseKeptWalk(Activity_c*& kept) {
    if (Activity_c* walk = kept) {
        // The slot is cleared before the release, so a lookup of the slot during the release finds
        // it empty.
        kept = nullptr;
        walk->release();
    }
}

} // namespace cohort
