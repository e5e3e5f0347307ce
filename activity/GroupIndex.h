// The indexes that step through an action group while an activity runs it:
// in the group's order, or in a permuted order drawn afresh at each perform
// (the group keeps its walk from one perform to the next).
#pragma once

#include "activity/ActivityIndex.h"
#include "collections/ListIndex.h"
#include "activity/ShuffledWalk.h"
#include "collections/CollectionsModule.h"
#include "collections/Permutation.h" // for code that found permutations here

namespace cohort {

class ActionGroup_c;

class GroupIndex_c : public ListIndex_mlinks, public ActivityIndex {
    COHORT_CLASS(GroupIndex_c, ListIndex_mlinks)

    Activity_c* activity = nullptr;

    id getHoldType() { return nullptr; }
    CAction* nextAction(Symbol_c** status) override;
    CAction* currentAction() override;
    bool passedRemoved() override { return position < 0; }
    void moveToEnd() override { setLoc(End); }
    id plan() override { return collection; }
    void setActivity(Activity_c* a) override { activity = a; }
    void drop() override;

    ActionGroup_c* group() const;
    // The group is about to unlink `links`: an index standing on it, or
    // left just behind it by an earlier removal, steps back.
    void memberLeaving(MemberLinks* links);
};

// Shuffled afresh for each perform, in the one block it keeps (a group
// keeps its last walk for the next perform).
class GroupPermutedIndex_c : public ShuffledIndex_c, public ActivityIndex {
    COHORT_CLASS(GroupPermutedIndex_c, ShuffledIndex_c)

    Activity_c* activity = nullptr;

    id getHoldType() { return nullptr; }
    CAction* nextAction(Symbol_c** status) override;
    CAction* currentAction() override;
    void moveToEnd() override { setLoc(End); }
    id plan() override { return collection; }
    void setActivity(Activity_c* a) override { activity = a; }
    void drop() override;
    // Deals the group's actions in a new order, drawn from its shuffler.
    void redeal();
};
} // namespace cohort
