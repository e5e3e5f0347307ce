// The create messages every action plan answers (createActionCall:,
// createActionTo:message:, createActionForEach:message:, each with 0 to 3
// arguments, and createAction:), declared once for both kinds of plan:
// each plan supplies `addCreatedAction(action)`.
#pragma once

#include "activity/ActionCall.h"
#include "activity/ActionForEach.h"

namespace cohort {

#define COHORT_ACTION_CREATING_DECLS                                                               \
    id createActionCall(ActionFunction f);                                                         \
    id createActionCall_(ActionFunction f, id a1);                                                 \
    id createActionCall__(ActionFunction f, id a1, id a2);                                         \
    id createActionCall___(ActionFunction f, id a1, id a2, id a3);                                 \
    id createActionTo_message(id target, Sel message);                                             \
    id createActionTo_message_(id target, Sel message, id a1);                                     \
    id createActionTo_message__(id target, Sel message, id a1, id a2);                             \
    id createActionTo_message___(id target, Sel message, id a1, id a2, id a3);                     \
    id createActionForEach_message(id target, Sel message);                                        \
    id createActionForEach_message_(id target, Sel message, id a1);                                \
    id createActionForEach_message__(id target, Sel message, id a1, id a2);                        \
    id createActionForEach_message___(id target, Sel message, id a1, id a2, id a3);                \
    id createAction(id plan);

#define COHORT_ACTION_CREATING_DEFS(Cls)                                                           \
    id Cls::createActionCall(ActionFunction f) {                                                   \
        return addCreatedAction(newActionCall(getZone(), f, 0, nullptr, nullptr, nullptr));        \
    }                                                                                              \
    id Cls::createActionCall_(ActionFunction f, id a1) {                                           \
        return addCreatedAction(newActionCall(getZone(), f, 1, a1, nullptr, nullptr));             \
    }                                                                                              \
    id Cls::createActionCall__(ActionFunction f, id a1, id a2) {                                   \
        return addCreatedAction(newActionCall(getZone(), f, 2, a1, a2, nullptr));                  \
    }                                                                                              \
    id Cls::createActionCall___(ActionFunction f, id a1, id a2, id a3) {                           \
        return addCreatedAction(newActionCall(getZone(), f, 3, a1, a2, a3));                       \
    }                                                                                              \
    id Cls::createActionTo_message(id t, Sel m) {                                                  \
        return addCreatedAction(                                                                   \
            chosenByTextIfSo(newActionTo(getZone(), t, m, 0, nullptr, nullptr, nullptr)));         \
    }                                                                                              \
    id Cls::createActionTo_message_(id t, Sel m, id a1) {                                          \
        return addCreatedAction(                                                                   \
            chosenByTextIfSo(newActionTo(getZone(), t, m, 1, a1, nullptr, nullptr)));              \
    }                                                                                              \
    id Cls::createActionTo_message__(id t, Sel m, id a1, id a2) {                                  \
        return addCreatedAction(                                                                   \
            chosenByTextIfSo(newActionTo(getZone(), t, m, 2, a1, a2, nullptr)));                   \
    }                                                                                              \
    id Cls::createActionTo_message___(id t, Sel m, id a1, id a2, id a3) {                          \
        return addCreatedAction(chosenByTextIfSo(newActionTo(getZone(), t, m, 3, a1, a2, a3)));    \
    }                                                                                              \
    id Cls::createActionForEach_message(id t, Sel m) {                                             \
        return addCreatedAction(                                                                   \
            chosenByTextIfSo(newActionForEach(getZone(), t, m, 0, nullptr, nullptr, nullptr)));    \
    }                                                                                              \
    id Cls::createActionForEach_message_(id t, Sel m, id a1) {                                     \
        return addCreatedAction(                                                                   \
            chosenByTextIfSo(newActionForEach(getZone(), t, m, 1, a1, nullptr, nullptr)));         \
    }                                                                                              \
    id Cls::createActionForEach_message__(id t, Sel m, id a1, id a2) {                             \
        return addCreatedAction(                                                                   \
            chosenByTextIfSo(newActionForEach(getZone(), t, m, 2, a1, a2, nullptr)));              \
    }                                                                                              \
    id Cls::createActionForEach_message___(id t, Sel m, id a1, id a2, id a3) {                     \
        return addCreatedAction(                                                                   \
            chosenByTextIfSo(newActionForEach(getZone(), t, m, 3, a1, a2, a3)));                   \
    }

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
