// CAction: the base of every action, the smallest unit of scheduled work.
//
// Actions live inside exactly one plan (an action group or a schedule),
// which makes them as component objects in its own zone. An activity
// executes one by calling performAction(); `_performAction_:` is the same
// by message.
#pragma once

#include <cstdint>

#include "collections/MemberLinks.h"
#include "defobj/defobj.h"

namespace cohort {

class Activity_c;

// Bits of CAction::bits and of the compound actions' bits word.
enum ActionBits : uint32_t {
    OrderConcurrentBit = 0x100,
    OrderRandomizedBit = 0x200,
    AutoDropBit = 0x400,
    RelativeTimeBit = 0x1000,
    RelativeTimeGivenBit = 0x2000,
    SingletonGroupsBit = 0x8000,
    // Target, message or arguments given by text (a script's create or set
    // message): each send is checked as the script's own would be.
    ChosenByTextBit = 0x10000,
};

// Applies an order symbol (Concurrent, Sequential, Randomized) to a bits
// word; any other object raises InvalidArgument.
void setDefaultOrder(uint32_t& bits, id order);
// The order symbol a bits word reports.
id defaultOrderOf(uint32_t bits);

class CAction : public Object_s {
    COHORT_CLASS(CAction, Object_s)

    id owner = nullptr;         // the schedule, or the concurrent group, that holds it
    MemberLinks ownerActions{}; // links of the action group that holds it
    uint32_t bits = 0;
    // The time a schedule keeps the action at (so removal finds its entry
    // by key).
    uint32_t scheduleKey = 0;

    id getOwner() const { return owner; }

    // Executes the action for `activity`; a bare CAction does nothing.
    virtual void performAction(Activity_c* activity);
    // The same by message: the argument must be an activity.
    void _performAction_(id activity);

    void describe(id outputStream) override;
    // Refused while a plan still holds the action (it would keep a dangling
    // member): the plan's remove: hands it over first.
    void drop() override;
    // Drops the action as its plan does: whatever holds it lets go first.
    void release();
    // Whether a plan links or keys the action.
    bool inPlan() const { return owner || ownerActions.next; }
};

// The action class of family Base with N arguments: Base's arguments and
// argument N, answered by setArgN: and getArgN.
#define COHORT_ACTION_ARG_CLASS(Cls, Base, N)                                                      \
    class Cls : public Base {                                                                      \
        COHORT_CLASS(Cls, Base)                                                                    \
        id arg##N = nullptr;                                                                       \
        int getNArgs() const override { return N; }                                                \
        void setArg##N(id a) {                                                                     \
            arg##N = a;                                                                            \
            noteActionEdit();                                                                      \
            chosenByTextIfSo(this);                                                                \
        }                                                                                          \
        id getArg##N() const { return arg##N; }                                                    \
        id argAt(int i) const override { return i == N - 1 ? arg##N : Base::argAt(i); }            \
        void performAction(Activity_c* activity) override;                                         \
    };
#define COHORT_ACTION_ARG_REGS(Cls, N)                                                             \
    COHORT_DEFINE_CLASS(Cls) {                                                                     \
        c.method<&Cls::setArg##N>("setArg" #N ":");                                                \
        c.method<&Cls::getArg##N>("getArg" #N);                                                    \
    }

// Counts the edits of message actions (target, message, arguments, the
// mark of sends chosen by text) and the drops of watched targets: a copy of
// an action's send (a schedule's ReadySend) is good while neither this nor
// the dispatch generation has moved since it was made.
inline uint64_t actionEditCount = 0;
inline void noteActionEdit() {
    ++actionEditCount;
}
inline uint64_t sendEpoch() {
    return actionEditCount + currentDispatchGeneration();
}

// The byte offset of the ownerActions links inside every action.
int ownerActionsLocation();

// "%p: %.64s" for an object: the object text of descriptions.
void catObjectText(id outputStream, id object);

// A call site's own cache of the method last found for a receiver's class.
struct SendCache {
    const Class* cls = nullptr;
    const Method* method = nullptr;
    uint32_t generation = 0;
};

// Sends `message` with `given` arguments (of a, b, c) to `target` through
// `cache`; a nil target receives nothing.
void sendSlow(id target, Sel message, SendCache& cache, id a, id b, id c, unsigned given);
// Inside a call from text, marks `action` as chosen by text; answers it.
CAction* chosenByTextIfSo(CAction* action);

// sendSlow for an action chosen by text: what the script could not send
// itself (a drop of a start-up object, an internal message, arguments that
// are not objects) raises InvalidArgument instead; a target no longer live
// (dropped, or freed outside zones) receives nothing. Nothing is cached.
void sendCheckedForText(id target, Sel message, id a, id b, id c, unsigned given);

inline void sendCached(id target, Sel message, SendCache& cache, id a, id b, id c, unsigned given) {
    if (target && cache.cls == target->isa && cache.generation == currentDispatchGeneration())
        [[likely]] {
        cache.method->performEntry(target, message, a, b, c);
        return;
    }
    sendSlow(target, message, cache, a, b, c, given);
}

} // namespace cohort
