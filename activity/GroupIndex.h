// The indexes that step through an action group while an activity runs it:
// in the group's order, or in a permuted order drawn for each activity.
#pragma once

#include "activity/ActivityIndex.h"
#include "collections/ListIndex.h"
#include "collections/Permutation.h"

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

class GroupPermutedIndex_c : public PermutedIndex_c, public ActivityIndex {
    COHORT_CLASS(GroupPermutedIndex_c, PermutedIndex_c)

    Activity_c* activity = nullptr;

    id getHoldType() { return nullptr; }
    CAction* nextAction(Symbol_c** status) override;
    CAction* currentAction() override;
    void moveToEnd() override { setLoc(End); }
    id plan() override;
    void setActivity(Activity_c* a) override { activity = a; }
    void drop() override;

    // The group is about to lose `member`: this walk must not reach it.
    void memberLeaving(id member);
};

} // namespace cohort
