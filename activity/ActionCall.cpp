/*
 * Registers the call-action classes and implements how they perform and describe themselves. Each
 * perform casts the stored void(*)() back to a function that takes as many ids as its class has
 * arguments and calls it with them. newActionCall picks the class by argument count and writes the
 * fields directly. Because it bypasses setArgN:, building an action this way notes no edit and
 * sets no text mark.
 */
#include "activity/ActionCall.h"

#include <cstdio>

namespace cohort {

COHORT_DEFINE_CLASS(ActionCall_0) {
    c.method<&ActionCall_0::getNArgs>("getNArgs");
    c.method<&ActionCall_0::setFunctionPointer>("setFunctionPointer:");
    c.method<&ActionCall_0::getFunctionPointer>("getFunctionPointer");
}
COHORT_ACTION_ARG_REGS(ActionCall_1, 1)
COHORT_ACTION_ARG_REGS(ActionCall_2, 2)
COHORT_ACTION_ARG_REGS(ActionCall_3, 3)

namespace {

// A call action without a function does nothing rather than jump to 0.
template <class F> F functionOf(const ActionCall_0* action) {
    return reinterpret_cast<F>(action->funcPtr);
}

} // namespace

// A null funcPtr makes the perform a no-op; each arity checks it before casting.
void ActionCall_0::performAction(Activity_c*) {
    if (funcPtr) functionOf<void (*)()>(this)();
}
void ActionCall_1::performAction(Activity_c*) {
    if (funcPtr) functionOf<void (*)(id)>(this)(arg1);
}
void ActionCall_2::performAction(Activity_c*) {
    if (funcPtr) functionOf<void (*)(id, id)>(this)(arg1, arg2);
}
void ActionCall_3::performAction(Activity_c*) {
    if (funcPtr) functionOf<void (*)(id, id, id)>(this)(arg1, arg2, arg3);
}

// The 64-byte buffer is reused for the head and for each argument, and a ", " goes before all but
// the first. For two arguments the text is "(function at P)(A1, A2)" and a newline.
void ActionCall_0::describe(id outputStream) {
    char text[64];
    std::snprintf(text, sizeof text, "(function at %p)(", reinterpret_cast<void*>(funcPtr));
    catC(outputStream, text);
    for (int i = 0; i < getNArgs(); ++i) {
        std::snprintf(text, sizeof text, i ? ", %p" : "%p", static_cast<void*>(argAt(i)));
        catC(outputStream, text);
    }
    catC(outputStream, ")\n");
}

// n indexes the class table, so it must be 0 to 3. Each argument is stored only when n makes the
// object of a class that has that field; for n = 2, arg3 is never written.
CAction* newActionCall(Zone_c* zone, ActionFunction f, int n, id a1, id a2, id a3) {
    Class* classes[] = {ActionCall_0::classRecord(), ActionCall_1::classRecord(),
                        ActionCall_2::classRecord(), ActionCall_3::classRecord()};
    auto* action = static_cast<ActionCall_0*>(zone->allocIVarsComponent(classes[n]));
    action->funcPtr = f;
    if (n >= 1) static_cast<ActionCall_1*>(action)->arg1 = a1;
    if (n >= 2) static_cast<ActionCall_2*>(action)->arg2 = a2;
    if (n >= 3) static_cast<ActionCall_3*>(action)->arg3 = a3;
    return action;
}

} // namespace cohort
