// The create messages every action plan answers (createActionCall:,
// createActionTo:message:, createActionForEach:message:, each with 0 to 3
// arguments, and createAction:), declared once for both kinds of plan:
// each plan supplies `addCreatedAction(action)`.
#pragma once

#include "activity/ActionCall.h"
#include "activity/ActionForEach.h"

namespace cohort {

// Each answers the action it made with its C++ class (the class for its
// number of arguments), so C++ sets its order or shuffler without a cast;
// to text all of them answer an object, as before.
#define COHORT_ACTION_CREATING_DECLS                                                               \
    ActionCall_0* createActionCall(ActionFunction f);                                              \
    ActionCall_1* createActionCall_(ActionFunction f, id a1);                                      \
    ActionCall_2* createActionCall__(ActionFunction f, id a1, id a2);                              \
    ActionCall_3* createActionCall___(ActionFunction f, id a1, id a2, id a3);                      \
    ActionTo_0* createActionTo_message(id target, Sel message);                                    \
    ActionTo_1* createActionTo_message_(id target, Sel message, id a1);                            \
    ActionTo_2* createActionTo_message__(id target, Sel message, id a1, id a2);                    \
    ActionTo_3* createActionTo_message___(id target, Sel message, id a1, id a2, id a3);            \
    ActionForEach_0* createActionForEach_message(id target, Sel message);                          \
    ActionForEach_1* createActionForEach_message_(id target, Sel message, id a1);                  \
    ActionForEach_2* createActionForEach_message__(id target, Sel message, id a1, id a2);          \
    ActionForEach_3* createActionForEach_message___(id target, Sel message, id a1, id a2, id a3);  \
    ActionTo_0* createAction(id plan);

// Expanded in a plan's source to define the create methods. Each builds the action in the plan's
// zone and hands it to addCreatedAction. Message and for-each actions first pass through
// chosenByTextIfSo, so one made from a call by text is marked before the plan takes it; call
// actions skip that step. The static_cast is sound because the factories pick the class by the
// same n. For example, createActionTo_message__(t, m, a1, a2) calls newActionTo with n = 2 and
// gets an ActionTo_2. createAction is declared by the DECLS macro but not defined here.
#define COHORT_ACTION_CREATING_DEFS(Cls)                                                           \
    ActionCall_0* Cls::createActionCall(ActionFunction f) {                                        \
        return static_cast<ActionCall_0*>(                                                         \
            addCreatedAction(newActionCall(getZone(), f, 0, nullptr, nullptr, nullptr)));          \
    }                                                                                              \
    ActionCall_1* Cls::createActionCall_(ActionFunction f, id a1) {                                \
        return static_cast<ActionCall_1*>(                                                         \
            addCreatedAction(newActionCall(getZone(), f, 1, a1, nullptr, nullptr)));               \
    }                                                                                              \
    ActionCall_2* Cls::createActionCall__(ActionFunction f, id a1, id a2) {                        \
        return static_cast<ActionCall_2*>(                                                         \
            addCreatedAction(newActionCall(getZone(), f, 2, a1, a2, nullptr)));                    \
    }                                                                                              \
    ActionCall_3* Cls::createActionCall___(ActionFunction f, id a1, id a2, id a3) {                \
        return static_cast<ActionCall_3*>(                                                         \
            addCreatedAction(newActionCall(getZone(), f, 3, a1, a2, a3)));                         \
    }                                                                                              \
    ActionTo_0* Cls::createActionTo_message(id t, Sel m) {                                         \
        return static_cast<ActionTo_0*>(addCreatedAction(                                          \
            chosenByTextIfSo(newActionTo(getZone(), t, m, 0, nullptr, nullptr, nullptr))));        \
    }                                                                                              \
    ActionTo_1* Cls::createActionTo_message_(id t, Sel m, id a1) {                                 \
        return static_cast<ActionTo_1*>(addCreatedAction(                                          \
            chosenByTextIfSo(newActionTo(getZone(), t, m, 1, a1, nullptr, nullptr))));             \
    }                                                                                              \
    ActionTo_2* Cls::createActionTo_message__(id t, Sel m, id a1, id a2) {                         \
        return static_cast<ActionTo_2*>(                                                           \
            addCreatedAction(chosenByTextIfSo(newActionTo(getZone(), t, m, 2, a1, a2, nullptr)))); \
    }                                                                                              \
    ActionTo_3* Cls::createActionTo_message___(id t, Sel m, id a1, id a2, id a3) {                 \
        return static_cast<ActionTo_3*>(                                                           \
            addCreatedAction(chosenByTextIfSo(newActionTo(getZone(), t, m, 3, a1, a2, a3))));      \
    }                                                                                              \
    ActionForEach_0* Cls::createActionForEach_message(id t, Sel m) {                               \
        return static_cast<ActionForEach_0*>(addCreatedAction(                                     \
            chosenByTextIfSo(newActionForEach(getZone(), t, m, 0, nullptr, nullptr, nullptr))));   \
    }                                                                                              \
    ActionForEach_1* Cls::createActionForEach_message_(id t, Sel m, id a1) {                       \
        return static_cast<ActionForEach_1*>(addCreatedAction(                                     \
            chosenByTextIfSo(newActionForEach(getZone(), t, m, 1, a1, nullptr, nullptr))));        \
    }                                                                                              \
    ActionForEach_2* Cls::createActionForEach_message__(id t, Sel m, id a1, id a2) {               \
        return static_cast<ActionForEach_2*>(addCreatedAction(                                     \
            chosenByTextIfSo(newActionForEach(getZone(), t, m, 2, a1, a2, nullptr))));             \
    }                                                                                              \
    ActionForEach_3* Cls::createActionForEach_message___(id t, Sel m, id a1, id a2, id a3) {       \
        return static_cast<ActionForEach_3*>(                                                      \
            addCreatedAction(chosenByTextIfSo(newActionForEach(getZone(), t, m, 3, a1, a2, a3)))); \
    }

// Expanded inside a COHORT_DEFINE_CLASS body, where c is in scope. Each extra colon is one more
// argument: "createActionCall:::" takes the function and two arguments, and
// "createActionTo:message::" takes the target, the message and one argument. Text picks the arity
// by the number of colons.
#define COHORT_ACTION_CREATING_REGS(Cls)                                                           \
    c.method<&Cls::createActionCall>("createActionCall:");                                         \
    c.method<&Cls::createActionCall_>("createActionCall::");                                       \
    c.method<&Cls::createActionCall__>("createActionCall:::");                                     \
    c.method<&Cls::createActionCall___>("createActionCall::::");                                   \
    c.method<&Cls::createActionTo_message>("createActionTo:message:");                             \
    c.method<&Cls::createActionTo_message_>("createActionTo:message::");                           \
    c.method<&Cls::createActionTo_message__>("createActionTo:message:::");                         \
    c.method<&Cls::createActionTo_message___>("createActionTo:message::::");                       \
    c.method<&Cls::createActionForEach_message>("createActionForEach:message:");                   \
    c.method<&Cls::createActionForEach_message_>("createActionForEach:message::");                 \
    c.method<&Cls::createActionForEach_message__>("createActionForEach:message:::");               \
    c.method<&Cls::createActionForEach_message___>("createActionForEach:message::::");             \
    c.method<&Cls::createAction>("createAction:");

} // namespace cohort
