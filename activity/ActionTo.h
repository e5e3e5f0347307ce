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
    void setMessageSelector(Sel aSelector) { selector = aSelector; }
    Sel getMessageSelector() const { return selector; }
    virtual id argAt(int) const { return nullptr; }

    void performAction(Activity_c* activity) override;
    void describe(id outputStream) override;
    void drop() override;

    // The target, or nil once it has been dropped.
    id liveTarget() {
        if (watch && !watch->target) [[unlikely]] {
            unwatchTarget(watch);
            watch = nullptr;
            target = nullptr;
        }
        return target;
    }

    // Sets the target without a drop notification (a for-each walk's
    // per-member action changes it for every member).
    void setTargetUnwatched(id aTarget) { target = aTarget; }
    // Sets the target and watches it for its drop.
    void watchTarget(id aTarget);

  protected:
    // " message arg..." of descriptions.
    void describeMessage(id outputStream);
};

class ActionTo_1 : public ActionTo_0 {
    COHORT_CLASS(ActionTo_1, ActionTo_0)
    id arg1 = nullptr;
    int getNArgs() const override { return 1; }
    void setArg1(id a) { arg1 = a; }
    id getArg1() const { return arg1; }
    id argAt(int i) const override { return i == 0 ? arg1 : nullptr; }
    void performAction(Activity_c* activity) override;
};

class ActionTo_2 : public ActionTo_1 {
    COHORT_CLASS(ActionTo_2, ActionTo_1)
    id arg2 = nullptr;
    int getNArgs() const override { return 2; }
    void setArg2(id a) { arg2 = a; }
    id getArg2() const { return arg2; }
    id argAt(int i) const override { return i == 1 ? arg2 : ActionTo_1::argAt(i); }
    void performAction(Activity_c* activity) override;
};

class ActionTo_3 : public ActionTo_2 {
    COHORT_CLASS(ActionTo_3, ActionTo_2)
    id arg3 = nullptr;
    int getNArgs() const override { return 3; }
    void setArg3(id a) { arg3 = a; }
    id getArg3() const { return arg3; }
    id argAt(int i) const override { return i == 2 ? arg3 : ActionTo_2::argAt(i); }
    void performAction(Activity_c* activity) override;
};

// The ActionTo_N class for `n` arguments.
Class* actionToClass(int n);

// Fills a new action of class ActionTo_N or ActionForEach_N (`n` arguments).
void fillActionTo(ActionTo_0* action, id target, Sel selector, int n, id a1, id a2, id a3);

// A new message action of `n` arguments, a component object in `zone`.
CAction* newActionTo(Zone_c* zone, id target, Sel selector, int n, id a1, id a2, id a3);

} // namespace cohort
