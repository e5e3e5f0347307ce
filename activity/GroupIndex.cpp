/*
 * Drives an action group for an activity. GroupIndex_c steps through the group in list order, and
 * GroupPermutedIndex_c steps through an order dealt from the group's shuffler. Both set status to
 * Completed when no action is left. On drop, each clears the group's kept walk if that walk is its
 * own activity, and leaves the group's activity set, before the base index drops.
 */
#include "activity/GroupIndex.h"

#include "activity/ActionGroup.h"
#include "activity/KeptWalk.h"
#include "collections/CollectionsModule.h"

namespace cohort {

COHORT_DEFINE_CLASS(GroupIndex_c) {
    c.method<&GroupIndex_c::getHoldType>("getHoldType");
    c.ivar<&GroupIndex_c::activity>("activity");
}
COHORT_DEFINE_CLASS(GroupPermutedIndex_c) {
    c.method<&GroupPermutedIndex_c::getHoldType>("getHoldType");
    c.ivar<&GroupPermutedIndex_c::activity>("activity");
}

ActionGroup_c* GroupIndex_c::group() const {
    return static_cast<ActionGroup_c*>(collection);
}

CAction* GroupIndex_c::nextAction(Symbol_c** status) {
    ActionGroup_c* g = group();
    // Under autoDrop, once the index has stepped onto an action (position above 0), that action is
    // detached and released before the next step.
    if (g->getAutoDrop() && position > 0) {
        // The action just performed goes.
        auto* done = static_cast<CAction*>(get());
        g->detachAction(done);
        done->release();
    }
    auto* action = static_cast<CAction*>(next());
    if (!action) *status = Completed;
    return action;
}

CAction* GroupIndex_c::currentAction() {
    return static_cast<CAction*>(get());
}

void GroupIndex_c::memberLeaving(MemberLinks* links) {
    // stepIndexBack moves this index back when the member being unlinked is the one it stands on
    // or was just left behind.
    stepIndexBack(this, links);
}

void GroupIndex_c::drop() {
    // Both removals come before the base drop, while group() can still be read from the index.
    forgetKeptWalk(group()->keptWalk, activity);
    leaveActivitySet(group()->activityRefs, activity);
    ListIndex_mlinks::drop();
}

CAction* GroupPermutedIndex_c::nextAction(Symbol_c** status) {
    auto* action = static_cast<CAction*>(nextMember());
    if (!action) *status = Completed;
    return action;
}

CAction* GroupPermutedIndex_c::currentAction() {
    return static_cast<CAction*>(get());
}

void GroupPermutedIndex_c::redeal() {
    auto* g = static_cast<ActionGroup_c*>(collection);
    // Each redeal draws a fresh order from the group's shuffler, whose distribution is named "an
    // action group".
    ShuffleDraws draws(g->shuffler.distribution("an action group"));
    deal(draws);
}

void GroupPermutedIndex_c::drop() {
    // Here the collection is checked with a cast. When it is not an action group, only the base
    // drop runs.
    if (auto* g = dynamic_cast<ActionGroup_c*>(collection)) {
        forgetKeptWalk(g->keptWalk, activity);
        leaveActivitySet(g->activityRefs, activity);
    }
    ShuffledIndex_c::drop();
}

} // namespace cohort
