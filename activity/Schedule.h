// Schedules: maps from times (unsigned 32-bit ticks) to actions.
//
// All actions at one time form one entry: a single action, or an
// ActionConcurrent_c whose concurrent group holds them in insertion order.
// A schedule may repeat with a period (its repeat interval), measure its
// times from its activation (relative time) and outlive running empty
// (keep-empty). Entries stay logarithmic to find, insert and remove: the map
// is a red-black tree threaded by the list its indexes walk.
#pragma once

#include "activity/ActionCreating.h"
#include "activity/CompoundAction.h"
#include "activity/ScheduleOrder.h"
#include "collections/Map.h"

namespace cohort {

class ActionConcurrent_c;
class ScheduleIndex_c;

class Schedule_c : public Map_c {
    COHORT_CLASS(Schedule_c, Map_c)

    id activityRefs = nullptr;
    id concurrentGroupType = nullptr;
    uint32_t repeatInterval = 0;
    unsigned char keepEmptyFlag = 1;
    // Where the entries lie in time order, for walks to read ahead or take
    // without reading, and the count of entries inserted, removed or given
    // another member.
    ScheduleOrder walkOrder{};
    uint32_t entryChanges = 0;
    // A model container's activation order that its time has used up, with
    // its entry action, kept for the next time at which merge actions meet
    // (and the group type it was made of).
    ActionConcurrent_c* spareConcurrent = nullptr;
    id spareType = nullptr;

    static id create_setRepeatInterval(Class* type, id aZone, unsigned interval);

    // ---- Creating and setting ------------------------------------------------
    void setAutoDrop(bool flag);
    void setDefaultOrder(id order) { cohort::setDefaultOrder(bits, order); }
    void setRepeatInterval(unsigned interval);
    void setRelativeTime(bool flag);
    void setSingletonGroups(bool flag);
    void setConcurrentGroupType(id aType) { concurrentGroupType = aType; }
    id createEnd() override;

    // ---- Using -------------------------------------------------------------------
    unsigned getRepeatInterval() const { return repeatInterval; }
    id getConcurrentGroupType() const { return concurrentGroupType; }
    bool getRelativeTime() const { return bits & RelativeTimeBit; }
    bool getSingletonGroups() const { return bits & SingletonGroupsBit; }
    bool getAutoDrop() const { return bits & AutoDropBit; }
    id getDefaultOrder() const { return defaultOrderOf(bits); }
    id setKeepEmptyFlag(bool flag);

    COHORT_ACTION_CREATING_DECLS
    ActionCall_0* at_createActionCall(unsigned t, ActionFunction f);
    ActionCall_1* at_createActionCall_(unsigned t, ActionFunction f, id a1);
    ActionCall_2* at_createActionCall__(unsigned t, ActionFunction f, id a1, id a2);
    ActionCall_3* at_createActionCall___(unsigned t, ActionFunction f, id a1, id a2, id a3);
    ActionTo_0* at_createActionTo_message(unsigned t, id target, Sel message);
    ActionTo_1* at_createActionTo_message_(unsigned t, id target, Sel message, id a1);
    ActionTo_2* at_createActionTo_message__(unsigned t, id target, Sel message, id a1, id a2);
    ActionTo_3* at_createActionTo_message___(unsigned t, id target, Sel message, id a1, id a2,
                                             id a3);
    ActionForEach_0* at_createActionForEach_message(unsigned t, id target, Sel message);
    ActionForEach_1* at_createActionForEach_message_(unsigned t, id target, Sel message, id a1);
    ActionForEach_2* at_createActionForEach_message__(unsigned t, id target, Sel message, id a1,
                                                      id a2);
    ActionForEach_3* at_createActionForEach_message___(unsigned t, id target, Sel message, id a1,
                                                       id a2, id a3);
    ActionTo_0* at_createAction(unsigned t, id plan);
    id insertGroup(unsigned t);
    using Map_c::remove;
    id remove(id anAction) override;

    COHORT_PLAN_DECLS

    void describeForEach(id outputStream);
    void describeForEachID(id outputStream);
    // Refused while an activity runs the schedule, or one of its entries'
    // concurrent groups on its own: the drop would free that group's actions.
    const char* dropRefusal() const override;
    void drop() override;
    void mapAllocations(MapAllocations* record) override;

    // Entries change only through the schedule's own messages.
    bool at_insert(id key, id anObject);
    bool insertLoaded(id key, id anObject) override { return at_insert(key, anObject); }
    id refuseEntryChange(id key, id anObject);
    bool refuseSlots(id key, id** keySlot, id** memberSlot);
    id begin(id aZone) override;
    id removeKey(id key);
    void removeAll() override;
    void deleteAll() override;
    id atOffset_put(int offset, id anObject) override;
    using Collection_any::copy;
    id copy(id aZone) override;

    // ---- For the engine ----------------------------------------------------------
    // The insertion routine of every create message (and of merging).
    void insertAction(uint32_t t, CAction* action);
    // A new concurrent entry's action, with its group.
    ActionConcurrent_c* createConcurrentEntry();
    // Takes an entry out, first moving every index standing on it back.
    void removeEntry(MapEntry* entry);
    // Frees an entry's member, with the actions of its group.
    static void releaseMember(CAction* member);
    // The same for an entry its walk has done with (auto-drop), keeping an
    // emptied activation order for the next time.
    void recycleMember(CAction* member);
    id insertedAt(uint32_t t, CAction* action);
    // The same, answering the action as the class it was made of.
    template <class A> A* inserted(uint32_t t, CAction* action) {
        insertAction(t, action);
        return static_cast<A*>(action);
    }
    id addCreatedAction(CAction* action) { return insertedAt(0, action); }
    // The entries' state as the walk order compares it.
    WalkStamp entryStamp() const {
        const List_any* l = entries();
        return {l->count, l->unlinkCount, entryChanges};
    }

  private:
    void retimeActivities(MapEntry* entry, uint32_t t);
    bool creating() const;
};

class ConcurrentSchedule_c : public Schedule_c {
    COHORT_CLASS(ConcurrentSchedule_c, Schedule_c)

    CAction* actionConcurrent = nullptr;

    ConcurrentSchedule_c() { keepEmptyFlag = 0; }
    void _setActionConcurrent_(id anAction);
    id _getEmptyActionConcurrent_() { return count ? nullptr : actionConcurrent; }
    void addLast(id anAction);
    // Refused while a schedule entry stands for it.
    void drop() override;
};

// The concurrent group of a model container's synchronization schedule:
// the merge actions due at one time, keyed by the activation number of
// their activities (ActivationOrder.cpp).
class ActivationOrder_c : public ConcurrentSchedule_c {
    COHORT_CLASS(ActivationOrder_c, ConcurrentSchedule_c)

    // The walk of its last perform, idle until the next one (the order
    // itself is kept from time to time by its synchronization schedule).
    Activity_c* keptWalk = nullptr;

    void _performPlan_();
    // Its walk `walk` has completed: kept for the next perform (true), or
    // to be freed as usual.
    bool keep(Activity_c* walk);
    void mapAllocations(MapAllocations* record) override;
    void addLast(id anAction);
    using ConcurrentSchedule_c::remove;
    id remove(id anAction) override;
    id _getEmptyActionConcurrent_() { return nullptr; }
};

// Adds `action` to a concurrent group of any kind.
void appendToGroup(id group, CAction* action);

} // namespace cohort
