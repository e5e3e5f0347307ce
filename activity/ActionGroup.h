// Action groups: ordered sets of actions performed one after another in a
// single step (sequentially, or in a fresh random order per activation);
// and the concurrent group a schedule keeps for the actions of one time.
#pragma once

#include "activity/ActionCreating.h"
#include "activity/CompoundAction.h"
#include "activity/ShuffledWalk.h"
#include "collections/OrderedSet.h"

namespace cohort {

class ActionGroup_c : public OrderedSet_c {
    COHORT_CLASS(ActionGroup_c, OrderedSet_c)

    id activityRefs = nullptr;
    // The walk of its last perform, idle until the next one.
    Activity_c* keptWalk = nullptr;
    // Orders its walks when it is randomized.
    ShufflerChoice shuffler;

    // ---- Creating ------------------------------------------------------------
    void setAutoDrop(bool flag);
    void setDefaultOrder(id order) { cohort::setDefaultOrder(bits, order); }
    id createEnd() override;

    // ---- Using -----------------------------------------------------------------
    bool getAutoDrop() const { return bits & AutoDropBit; }
    id getDefaultOrder() const { return defaultOrderOf(bits); }
    void setShuffler(id aShuffler) { shuffler.set(aShuffler, "an action group"); }
    id getShuffler() { return shuffler.get(); }
    COHORT_ACTION_CREATING_DECLS
    COHORT_PLAN_DECLS
    id _createPermutedIndex_(id aZone);
    void describeForEach(id outputStream);
    Class* indexClass() override;
    const char* dropRefusal() const override { return planDropRefusal(activityRefs); }
    void drop() override;
    void mapAllocations(MapAllocations* record) override;

    // Members come and go through these alone: only free actions may join,
    // and an action that leaves is first stepped over by every running walk.
    void addFirst(id anObject);
    void addLast(id anObject);
    id add(id anObject);
    id atOffset_put(int offset, id anObject) override;
    using OrderedSet_c::remove;
    id remove(id anObject) override;
    id removeFirst();
    id removeLast();
    void removeAll() override;
    void deleteAll() override;

    // ---- For the engine ----------------------------------------------------------
    // Its walk `walk` has completed: kept for the next perform (true), or
    // to be freed as usual.
    bool keep(Activity_c* walk);
    // Appends an action made by a create message.
    id addCreatedAction(CAction* action);
    // Unlinks `action`, first moving every index standing on it back.
    void detachAction(CAction* action);
};

// A schedule that holds one releases its actions first; one made on its
// own (from a script) releases them itself, as any group.
class ConcurrentGroup_c : public ActionGroup_c {
    COHORT_CLASS(ConcurrentGroup_c, ActionGroup_c)

    CAction* actionConcurrent = nullptr;

    void _setActionConcurrent_(id anAction);
    id _getEmptyActionConcurrent_() { return count ? nullptr : actionConcurrent; }
    // Refused while a schedule entry stands for it.
    void drop() override;
};

// `anObject` as an action that no plan holds, made in the zone of `plan`
// (which takes it); anything else raises.
CAction* checkedFreeAction(id plan, id anObject, const char* message);

} // namespace cohort
