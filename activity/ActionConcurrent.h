// ActionConcurrent_c: the member of a schedule entry that holds several
// actions; performing it runs its concurrent group as a sub-activity.
#pragma once

#include "activity/Action.h"

namespace cohort {

class ActionConcurrent_c : public CAction {
    COHORT_CLASS(ActionConcurrent_c, CAction)

    id concurrentGroup = nullptr;
    SendCache cache;

    id getConcurrentGroup() const { return concurrentGroup; }
    void performAction(Activity_c* activity) override;
    void describe(id outputStream) override;
    void mapAllocations(MapAllocations* record) override;
    // Its group's: dropping the entry drops the group.
    const char* dropRefusal() const override;
};

// Refuses to drop `group` while the entry `actionConcurrent` stands for it
// (the entry would run a freed group); the entry's own release lets go first.
void refuseDropOfEntryGroup(CAction* actionConcurrent, id group);

} // namespace cohort
