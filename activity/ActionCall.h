// Call actions: a plain function called with 0 to 3 word arguments.
#pragma once

#include "activity/Action.h"

namespace cohort {

// The stored function; it is called with as many words as the action has
// arguments.
using ActionFunction = void (*)();

class ActionCall_0 : public CAction {
    COHORT_CLASS(ActionCall_0, CAction)

    ActionFunction funcPtr = nullptr;

    virtual int getNArgs() const { return 0; }
    void setFunctionPointer(ActionFunction f) { funcPtr = f; }
    ActionFunction getFunctionPointer() const { return funcPtr; }
    virtual id argAt(int) const { return nullptr; }

    void performAction(Activity_c* activity) override;
    void describe(id outputStream) override;
};

class ActionCall_1 : public ActionCall_0 {
    COHORT_CLASS(ActionCall_1, ActionCall_0)
    id arg1 = nullptr;
    int getNArgs() const override { return 1; }
    void setArg1(id a) { arg1 = a; }
    id getArg1() const { return arg1; }
    id argAt(int i) const override { return i == 0 ? arg1 : nullptr; }
    void performAction(Activity_c* activity) override;
};

class ActionCall_2 : public ActionCall_1 {
    COHORT_CLASS(ActionCall_2, ActionCall_1)
    id arg2 = nullptr;
    int getNArgs() const override { return 2; }
    void setArg2(id a) { arg2 = a; }
    id getArg2() const { return arg2; }
    id argAt(int i) const override { return i == 1 ? arg2 : ActionCall_1::argAt(i); }
    void performAction(Activity_c* activity) override;
};

class ActionCall_3 : public ActionCall_2 {
    COHORT_CLASS(ActionCall_3, ActionCall_2)
    id arg3 = nullptr;
    int getNArgs() const override { return 3; }
    void setArg3(id a) { arg3 = a; }
    id getArg3() const { return arg3; }
    id argAt(int i) const override { return i == 2 ? arg3 : ActionCall_2::argAt(i); }
    void performAction(Activity_c* activity) override;
};

// A new call action of `n` arguments, a component object in `zone`.
CAction* newActionCall(Zone_c* zone, ActionFunction f, int n, id a1, id a2, id a3);

} // namespace cohort
