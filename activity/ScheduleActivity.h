// Schedule activities and the advance of time.
//
// A schedule activity's index walks the schedule's times in ascending
// order and hands the run loop one entry after another; the time of the
// entry last handed out is the activity's current time. Outside a model
// container an activity runs all its times back to back in one run
// (repeating schedules for ever, until stopped); inside one it runs one time
// per turn and then waits for the container's clock.
//
// Model containers plug in through ScheduleActivity_c::cohortActivity and
// mergeAction (set by activateUnderCohort), the wait in
// ScheduleIndex_c::nextAction, and mergeAtTime / moveMergeAction, which
// place an activity's merge action in its container's synchronization
// schedule.
#pragma once

#include "activity/Action.h"
#include "activity/Activity.h"
#include "activity/ScheduleOrder.h"
#include "collections/MapIndex.h"

namespace cohort {

class Schedule_c;

class ScheduleActivity_c : public Activity_c {
    COHORT_CLASS(ScheduleActivity_c, Activity_c)

    Activity_c* cohortActivity = nullptr;
    CAction* mergeAction = nullptr;
    CAction* mergeExternalAction = nullptr;
    int32_t activationNumber = 0;

    unsigned getCurrentTime();
    Symbol_c* stepUntil(unsigned time);
    bool keepsTime() const override { return true; }
    void mapAllocations(MapAllocations* record) override;
};

class ActionChanged_c;
class ListIndex_any;

class ScheduleIndex_c : public MapIndex_c, public ActivityIndex {
    COHORT_CLASS(ScheduleIndex_c, MapIndex_c)

    ScheduleActivity_c* activity = nullptr;
    id currentAction_ = nullptr; // ivar "currentAction"
    uint32_t currentTime = 0;
    uint32_t startTime = 0;
    // The schedule's entries as they were when currentAction_ was handed
    // out: while they stay so, its entry need not be read again.
    WalkStamp handedAt{};

    // ---- Messages ------------------------------------------------------------
    id get() override;
    unsigned getCurrentTime();
    id remove() override;
    id setCurrentTime(unsigned time);
    id getHoldType() { return nullptr; }
    id replace(id anObject);
    void describe(id outputStream) override;
    void drop() override;
    void mapAllocations(MapAllocations* record) override;

    // ---- The run loop's side ---------------------------------------------------
    CAction* nextAction(Symbol_c** status) override;
    // Performs action after action while nothing needs the run loop of
    // `a`, this index's activity: taken from the walk order without
    // reading entries, and sent without reading actions whose sends are
    // ready. Answers the next action when the loop must treat it, or null;
    // `stopped` tells that the last action left something for the loop (a
    // sub-activity, an immediate return).
    CAction* performWhileQuiet(Activity_c* a, bool& stopped);
    CAction* currentAction() override { return static_cast<CAction*>(static_cast<Object*>(get())); }
    bool passedRemoved() override;
    void moveToEnd() override;
    id plan() override { return collection; }
    void setActivity(Activity_c* a) override;

    Schedule_c* schedule() const;
    // The time of an entry at `key` of `s`, a period's offset when relative.
    uint32_t timeAt(const Schedule_c* s, uint32_t key) const;
    // The map index's next: (key and) member of the next entry.
    id nextEntry(id* key);
    // The walk order's step for the next entry when the order is exact and
    // the index stands where it says (null otherwise).
    const ScheduleOrder::Step* exactNext(Schedule_c* s, WalkStamp now);
    ListIndex_any* entryWalk() const;
    // The schedule is about to take `entry` out.
    void entryLeaving(MapEntry* entry);
    // Re-times a waiting activity onto a new entry `entry` at time `t`.
    void moveOnto(MapEntry* entry, uint32_t t);
    // Sets the index back to Start for a schedule that has a first entry
    // again (a kept activity is revived).
    void revive(uint32_t t);
};

// The action a schedule index hands out when the single action it stood on
// became a concurrent entry meanwhile.
class ActionChanged_c : public CAction {
    COHORT_CLASS(ActionChanged_c, CAction)

    CAction* actionAtIndex = nullptr;

    void performAction(Activity_c* activity) override;
    void describe(id outputStream) override;
};

// Activates `schedule` under the cohort activity `cohort`.
Activity_c* activateUnderCohort(Schedule_c* schedule, Class* activityClass, Class* indexClass,
                                Activity_c* cohort);

// Places `activity`'s merge action in its cohort's synchronization schedule
// at `t`; moves it there from `from` when it was due at another time.
void mergeAtTime(ScheduleActivity_c* activity, uint32_t t);
void moveMergeAction(ScheduleActivity_c* activity, uint32_t from, uint32_t t);

} // namespace cohort
