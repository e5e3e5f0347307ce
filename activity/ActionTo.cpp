/*
 * Registers the message-action classes and gives them their shared behaviour: setting and watching
 * the target, sending with 0 to 3 arguments, describing and building new actions. newActionTo
 * allocates the ActionTo_N class that actionToClass picks for the argument count, and fillActionTo
 * sets its message, arguments and watched target. From then on every perform goes through sendWith
 * with the arguments its class holds.
 */
#include "activity/ActionTo.h"

#include <cstdio>

namespace cohort {

COHORT_DEFINE_CLASS(ActionTo_0) {
    c.method<&ActionTo_0::getNArgs>("getNArgs");
    c.method<&ActionTo_0::setTarget>("setTarget:");
    c.method<&ActionTo_0::getTarget>("getTarget");
    c.method<&ActionTo_0::setMessageSelector>("setMessageSelector:");
    c.method<&ActionTo_0::getMessageSelector>("getMessageSelector");
    c.readOnlyIvars(); // set through setTarget:, which watches the target's drop
    c.ivar<&ActionTo_0::target>("target");
}
COHORT_ACTION_ARG_REGS(ActionTo_1, 1)
COHORT_ACTION_ARG_REGS(ActionTo_2, 2)
COHORT_ACTION_ARG_REGS(ActionTo_3, 3)

void ActionTo_0::watchTarget(id aTarget) {
    noteActionEdit();
    // The old target's watch is given up before a new one is made, so the action holds at most one
    // watch.
    unwatchTarget(watch);
    watch = cohort::watchTarget(aTarget);
    target = aTarget;
}

void ActionTo_0::setTarget(id aTarget) {
    watchTarget(aTarget);
    chosenByTextIfSo(this);
}

void ActionTo_0::drop() {
    // While the action is still in a plan its watch is kept; only an action outside any plan gives
    // the watch up here.
    if (!inPlan() && watch) {
        unwatchTarget(watch);
        watch = nullptr;
    }
    CAction::drop();
}

void ActionTo_0::performAction(Activity_c*) {
    sendWith(nullptr, nullptr, nullptr, 0);
}
void ActionTo_1::performAction(Activity_c*) {
    sendWith(arg1, nullptr, nullptr, 1);
}
void ActionTo_2::performAction(Activity_c*) {
    sendWith(arg1, arg2, nullptr, 2);
}
void ActionTo_3::performAction(Activity_c*) {
    sendWith(arg1, arg2, arg3, 3);
}

void ActionTo_0::describeMessage(id outputStream) {
    char text[160];
    std::snprintf(text, sizeof text, " %s", messageName(selector));
    catC(outputStream, text);
    // getNArgs and argAt are virtual, so this base method prints the arguments of ActionTo_1 to
    // ActionTo_3 as well, each as a pointer.
    for (int i = 0; i < getNArgs(); ++i) {
        std::snprintf(text, sizeof text, " %p", static_cast<void*>(argAt(i)));
        catC(outputStream, text);
    }
}

void ActionTo_0::describe(id outputStream) {
    catC(outputStream, "[");
    catObjectText(outputStream, liveTarget());
    describeMessage(outputStream);
    catC(outputStream, "]\n");
}

Class* actionToClass(int n) {
    Class* classes[] = {ActionTo_0::classRecord(), ActionTo_1::classRecord(),
                        ActionTo_2::classRecord(), ActionTo_3::classRecord()};
    // Indexed directly by `n`, so `n` must be 0 to 3.
    return classes[n];
}

void fillActionTo(ActionTo_0* action, id target, Sel selector, int n, id a1, id a2, id a3) {
    action->selector = selector;
    // Each class derives from the one with one argument fewer. For n = 2, arg1 and arg2 are set
    // and arg3 is left alone.
    if (n >= 1) static_cast<ActionTo_1*>(action)->arg1 = a1;
    if (n >= 2) static_cast<ActionTo_2*>(action)->arg2 = a2;
    if (n >= 3) static_cast<ActionTo_3*>(action)->arg3 = a3;
    action->watchTarget(target);
}

CAction* newActionTo(Zone_c* zone, id target, Sel selector, int n, id a1, id a2, id a3) {
    // The class chosen by `n` sets the object's size, so the casts in fillActionTo reach fields
    // that exist.
    auto* action = static_cast<ActionTo_0*>(zone->allocIVarsComponent(actionToClass(n)));
    fillActionTo(action, target, selector, n, a1, a2, a3);
    return action;
}

} // namespace cohort
