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

COHORT_ACTION_ARG_CLASS(ActionCall_1, ActionCall_0, 1)
COHORT_ACTION_ARG_CLASS(ActionCall_2, ActionCall_1, 2)
COHORT_ACTION_ARG_CLASS(ActionCall_3, ActionCall_2, 3)

// A new call action of `n` arguments, a component object in `zone`.
CAction* newActionCall(Zone_c* zone, ActionFunction f, int n, id a1, id a2, id a3);

} // namespace cohort
