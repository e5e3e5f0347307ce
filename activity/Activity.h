// Activities: action plans in execution, and the run loop that drives them.
//
// An activity holds the index over its plan, its status and the activity
// that runs it. Activities form a tree: performing a plan or a for-each
// action attaches a sub-activity, which the run loop runs to its end (or
// until it waits) before it fetches its own next action. Only the root, a
// top-level activity, is driven from outside (run, stop, next, step,
// terminate); breaks take effect in the executing leaf, between actions.
//
// One time step of a bare schedule, from the outside in: Activity_c::run()
// saves and sets currentActivity and enters runLoop(); runLoop() asks the
// index for the next action (ScheduleIndex_c::nextAction walks the
// schedule's times), checks the break function and calls the action's
// performAction() (a schedule's walk does all three itself while no break
// function is set: ScheduleIndex_c::performWhileQuiet); an ActionTo_N sends
// its message through its own method cache, and an ActionForEach_N attaches
// a ForEachActivity_c, which runLoop() runs next: its ForEachIndex_c moves
// one action from member to member and sends it (sendWhileQuiet), handing
// each member back to the loop only when a break function is to be asked
// first.
//
// In a model container the top-level activity is the container's
// CohortActivity_c, whose index walks its synchronization schedule: each
// entry is an ActionMerge_c (or, when several are due at one time, an
// activation order of them) that attaches one schedule's activity for one
// time; that activity's nextAction puts the merge back at its next time and
// answers Holding. Neither schedule walk performs while quiet there (the
// synchronization schedule auto-drops, and a merged activity waits for the
// container's clock), so each of their actions goes through nextAction;
// for-each walks below them send while quiet as anywhere. activity/README.md
// follows such a step file by file, with the caches it meets.
#pragma once

#include "activity/ActivityIndex.h"
#include "activity/ActivityNames.h"
#include "collections/MemberLinks.h"

namespace cohort {

class CAction;
class ForEachIndex_c;
class ScheduleIndex_c;

class Activity_c : public Object_s {
    COHORT_CLASS(Activity_c, Object_s)

    Activity_c* ownerActivity = nullptr;
    CAction* topLevelAction = nullptr; // set only for a top-level activity
    Symbol_c* status = nullptr;
    MemberLinks activityRefs{}; // links of the plan's activity set
    id currentIndex = nullptr;
    Activity_c* currentSubactivity = nullptr;
    unsigned char immediateReturnFlag = 0;
    BreakFunction breakFunction = nullptr;
    unsigned char keepEmptyFlag = 0;
    // The run-loop side of currentIndex, and how many run loops of this
    // activity are under way (it must not be dropped meanwhile).
    ActivityIndex* walker = nullptr;
    unsigned loopDepth = 0;
    // The same index when this is a for-each walk, whose steps the loop
    // takes without calls, or a schedule walk, which performs while quiet.
    ForEachIndex_c* memberWalk = nullptr;
    ScheduleIndex_c* scheduleWalk = nullptr;

    // ---- Run control (top-level activities) --------------------------------
    Symbol_c* run();
    id stop();
    Symbol_c* next();
    Symbol_c* step();
    virtual void terminate();

    // ---- Queries ------------------------------------------------------------
    Symbol_c* getStatus() const { return status; }
    id getHoldType();
    id getActionType();
    id getAction();
    id _getSubactivityAction_();
    Activity_c* getOwnerActivity() const { return topLevelAction ? nullptr : ownerActivity; }
    Activity_c* getControllingActivity() const { return topLevelAction ? ownerActivity : nullptr; }
    Activity_c* getTopLevelActivity();
    Activity_c* getCohortActivity();
    Activity_c* getScheduleActivity();
    id getSubactivities();
    void setOwnerActivity(id anActivity);
    void setSerialMode(bool serial);
    bool getSerialMode() const { return true; }
    id setKeepEmptyFlag(bool flag);
    Activity_c* getCurrentSubactivity();

    void drop() override;
    void describe(id outputStream) override;
    void mapAllocations(MapAllocations* record) override;

    // ---- For the engine -------------------------------------------------------
    // The run loop: runs until the plan is done, a break stops it or the
    // activity waits; answers the status it ends with.
    Symbol_c* runLoop();
    bool isTopLevel() const { return topLevelAction != nullptr; }
    // Follows currentSubactivity down to the activity that has none.
    Activity_c* leaf();
    // Whether the activity keeps time (schedule activities) or is a model
    // container's activity.
    virtual bool keepsTime() const { return false; }
    virtual bool isCohortActivity() const { return false; }
    // Attaches `sub` as the sub-activity the loop runs next; refused when
    // one is attached already (it would be lost).
    void attachSubactivity(Activity_c* sub);
    // Frees the activity with its sub-tree and index, without the checks of
    // drop (its owner's loop, or its owner's own drop, does this).
    void release();

  private:
    void auditRunRequest(const char* request);
    Symbol_c* complete();
    Symbol_c* endCheck();
};

// Activities made from action groups: registered, groups run as Activity_c.
class GroupActivity_c : public Activity_c {
    COHORT_CLASS(GroupActivity_c, Activity_c)
};

// `anObject` as an activity; anything else raises InvalidArgument naming
// the message it was given to.
Activity_c* checkedActivity(id anObject, const char* message);

} // namespace cohort
