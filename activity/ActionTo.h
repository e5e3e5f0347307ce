// Message actions: a message with 0 to 3 arguments sent to one target.
//
// The action keeps the method it found for its target's class, so a
// repeated perform is a compare and an indirect call. It also watches its
// target's drop: from then on it sends nothing, rather than reach freed
// memory.
#pragma once

#include "activity/Action.h"
#include "activity/TargetWatch.h"

namespace cohort {

class ActionTo_0 : public CAction {
    COHORT_CLASS(ActionTo_0, CAction)

    id target = nullptr;
    Sel selector = nullptr;
    SendCache cache;
    TargetWatch* watch = nullptr; // learns of the target's drop

    virtual int getNArgs() const { return 0; }
    void setTarget(id aTarget);
    id getTarget() { return liveTarget(); }
    void setMessageSelector(Sel aSelector) {
        selector = aSelector;
        cache = {}; // the method found was the old message's
        noteActionEdit();
        chosenByTextIfSo(this);
    }
    Sel getMessageSelector() const { return selector; }
    virtual id argAt(int) const { return nullptr; }

    void performAction(Activity_c* activity) override;
    void describe(id outputStream) override;
    void drop() override;

    // The target, or nil once it has been dropped. (Objects outside zones,
    // a script's HashTable, tell no watch of their free: a target text gave
    // is looked up among the live objects instead.)
    id liveTarget() {
        if (watch && !watch->target) [[unlikely]] {
            unwatchTarget(watch);
            watch = nullptr;
            target = nullptr;
        } else if (!watch && bits & ChosenByTextBit && target && !isLiveObject(target))
            [[unlikely]] {
            target = nullptr;
        }
        return target;
    }

    // Sets the target and watches it for its drop.
    void watchTarget(id aTarget);

  protected:
    // " message arg..." of descriptions.
    void describeMessage(id outputStream);
    // The send of performAction, with the action's arguments.
    void sendWith(id a, id b, id c, unsigned given) {
        if (bits & ChosenByTextBit) [[unlikely]]
            sendCheckedForText(liveTarget(), selector, a, b, c, given);
        else
            sendCached(liveTarget(), selector, cache, a, b, c, given);
    }
};

COHORT_ACTION_ARG_CLASS(ActionTo_1, ActionTo_0, 1)
COHORT_ACTION_ARG_CLASS(ActionTo_2, ActionTo_1, 2)
COHORT_ACTION_ARG_CLASS(ActionTo_3, ActionTo_2, 3)

// The ActionTo_N class for `n` arguments.
Class* actionToClass(int n);

// Fills a new action of class ActionTo_N or ActionForEach_N (`n` arguments).
void fillActionTo(ActionTo_0* action, id target, Sel selector, int n, id a1, id a2, id a3);

// A new message action of `n` arguments, a component object in `zone`.
CAction* newActionTo(Zone_c* zone, id target, Sel selector, int n, id a1, id a2, id a3);

} // namespace cohort
