// The scheduling module: types, symbols and classes, registered first by
// toolkit start-up (which brings the object foundation up on the way).
#include "activity/ActivityModule.h"

#include <cstring>

#include "activity/ActionCall.h"
#include "activity/ActionConcurrent.h"
#include "activity/ActionForEach.h"
#include "activity/ActionGroup.h"
#include "activity/ActionMerge.h"
#include "activity/CohortActivity.h"
#include "activity/CohortProcess.h"
#include "activity/GroupIndex.h"
#include "activity/PlanIndexes.h"
#include "activity/Schedule.h"
#include "activity/ScheduleActivity.h"
#include "collections/CollectionsModule.h"
#include "defobj/PermanentObjects.h"

namespace cohort {

// activityTypes hands registration the address of each of these handles; until then each is a null
// pointer, as zero-initialized globals are.
id ProcessType, ActionType, AutoDrop, CompoundAction, ActionCreatingCall, ActionCreatingTo,
    ActionCreatingForEach, ActionCreating, RelativeTime, RepeatInterval, ConcurrentGroupType,
    SingletonGroups, SynchronizationType, Action, ActionArgs, ActionCall, ActionTo, ActionForEach,
    Activity, ForEachActivity, ScheduleActivity, CohortActivity, GetSubactivityAction,
    ActivationOrder;
// The type table stores the address of each typed handle's `handle` member, and activityImplement
// binds each creatable one to its class.
TypeHandle<ActionGroup_c> ActionGroup;
TypeHandle<ConcurrentGroup_c> ConcurrentGroup;
TypeHandle<Schedule_c> Schedule;
TypeHandle<ConcurrentSchedule_c> ConcurrentSchedule;
TypeHandle<CCohortProcess> CohortProcess;

// All are declared in activitySymbols; activityInitialize later replaces Concurrent, Sequential
// and Randomized with new objects.
Symbol_c *Concurrent, *Sequential, *Randomized;
Symbol_c *Initialized, *Running, *Holding, *Released, *Stopped, *Terminated, *Completed;
Symbol_c *HoldStart, *HoldEnd;
Error_c* InvalidCohortZone;

Activity_c* currentActivity;
BreakFunction defaultBreakFunction;
Zone_c* activityZone;
id activityRefsType;
id defaultSyncScheduleType;

namespace {

// Each entry gives a type name, the handle to fill, and a space-separated list of the types it
// builds on; the six entries that include CREATABLE are the six that activityImplement binds to
// classes.
const TypeDecl activityTypes[] = {
    {"ProcessType", &ProcessType, ""},
    {"ActionType", &ActionType, ""},
    {"AutoDrop", &AutoDrop, ""},
    {"CompoundAction", &CompoundAction, "ActionType Collection AutoDrop"},
    {"ActionCreatingCall", &ActionCreatingCall, ""},
    {"ActionCreatingTo", &ActionCreatingTo, ""},
    {"ActionCreatingForEach", &ActionCreatingForEach, ""},
    {"ActionCreating", &ActionCreating,
     "ActionCreatingCall ActionCreatingTo ActionCreatingForEach"},
    {"ActionGroup", &ActionGroup.handle, "CompoundAction ActionCreating CREATABLE"},
    {"RelativeTime", &RelativeTime, ""},
    {"RepeatInterval", &RepeatInterval, ""},
    {"ConcurrentGroupType", &ConcurrentGroupType, ""},
    {"SingletonGroups", &SingletonGroups, ""},
    {"Schedule", &Schedule.handle,
     "CompoundAction ActionCreating CREATABLE RelativeTime RepeatInterval ConcurrentGroupType "
     "SingletonGroups"},
    {"SynchronizationType", &SynchronizationType, ""},
    {"CohortProcess", &CohortProcess.handle, "ActionType Zone CREATABLE SynchronizationType"},
    {"Action", &Action, "GetOwner"},
    {"ActionArgs", &ActionArgs, "Action"},
    {"ActionCall", &ActionCall, "ActionArgs"},
    {"ActionTo", &ActionTo, "ActionArgs"},
    {"ActionForEach", &ActionForEach, "ActionTo"},
    {"Activity", &Activity, ""},
    {"ForEachActivity", &ForEachActivity, "Activity"},
    {"ScheduleActivity", &ScheduleActivity, "Activity"},
    {"CohortActivity", &CohortActivity, "ScheduleActivity"},
    {"GetSubactivityAction", &GetSubactivityAction, ""},
    {"ConcurrentGroup", &ConcurrentGroup.handle, "ActionGroup CREATABLE"},
    {"ConcurrentSchedule", &ConcurrentSchedule.handle, "ActionGroup CREATABLE"},
    {"ActivationOrder", &ActivationOrder, "ActionGroup CREATABLE"},
};

// The Symbol_c values come after the 'S' mark and InvalidCohortZone, an Error_c, after the 'E'
// mark.
const SymbolDecl activitySymbols[] = {
    COHORT_SYMBOL_MARK('S'),   COHORT_SYMBOL(Concurrent),  COHORT_SYMBOL(Sequential),
    COHORT_SYMBOL(Randomized), COHORT_SYMBOL(Initialized), COHORT_SYMBOL(Running),
    COHORT_SYMBOL(Holding),    COHORT_SYMBOL(Released),    COHORT_SYMBOL(Stopped),
    COHORT_SYMBOL(Terminated), COHORT_SYMBOL(Completed),   COHORT_SYMBOL(HoldStart),
    COHORT_SYMBOL(HoldEnd),    COHORT_SYMBOL_MARK('E'),    COHORT_SYMBOL(InvalidCohortZone),
};

// In registration order.
Class* (*const activityClasses[])() = {
    &CAction::classRecord,
    &ActionCall_0::classRecord,
    &ActionCall_1::classRecord,
    &ActionCall_2::classRecord,
    &ActionCall_3::classRecord,
    &ActionTo_0::classRecord,
    &ActionTo_1::classRecord,
    &ActionTo_2::classRecord,
    &ActionTo_3::classRecord,
    &ActionForEach_0::classRecord,
    &ActionForEach_1::classRecord,
    &ActionForEach_2::classRecord,
    &ActionForEach_3::classRecord,
    &ActionGroup_c::classRecord,
    &ConcurrentGroup_c::classRecord,
    &GroupActivity_c::classRecord,
    &ShuffledIndex_c::classRecord,
    &GroupIndex_c::classRecord,
    &GroupPermutedIndex_c::classRecord,
    &ForEachActivity_c::classRecord,
    &ForEachIndex_c::classRecord,
    &ActionType_c::classRecord,
    &CompoundAction_c::classRecord,
    &Schedule_c::classRecord,
    &ActionConcurrent_c::classRecord,
    &ConcurrentSchedule_c::classRecord,
    &ActivationOrder_c::classRecord,
    &ScheduleActivity_c::classRecord,
    &ScheduleIndex_c::classRecord,
    &ActionChanged_c::classRecord,
    &CCohortProcess::classRecord,
    &CohortActivity_c::classRecord,
    &ActionMerge_c::classRecord,
    &Activity_c::classRecord,
    &GroupReadIndex_c::classRecord,
    &ScheduleReadIndex_c::classRecord,
};

void activityImplement() {
    // Brings up the collections module before binding any class, since activityInitialize goes on
    // to customize OrderedSet.
    _obj_initModule(collectionsModule);
    setTypeImplemented(ActionGroup_c::classRecord(), ActionGroup);
    setTypeImplemented(Schedule_c::classRecord(), Schedule);
    setTypeImplemented(CCohortProcess::classRecord(), CohortProcess);
    setTypeImplemented(ConcurrentGroup_c::classRecord(), ConcurrentGroup);
    setTypeImplemented(ConcurrentSchedule_c::classRecord(), ConcurrentSchedule);
    setTypeImplemented(ActivationOrder_c::classRecord(), ActivationOrder);
}

int activityRefsLocation() {
    // A data-member pointer is read out byte by byte as the byte offset of activityRefs inside
    // Activity_c; the static_assert checks only that the two sizes match.
    auto p = &Activity_c::activityRefs;
    ptrdiff_t offset;
    static_assert(sizeof p == sizeof offset);
    std::memcpy(&offset, &p, sizeof offset);
    return static_cast<int>(offset);
}

// Makes an order symbol again where start-up objects live, and lets the
// module's list of symbols (what shells register by name) name the new one.
Symbol_c* remakeOrder(Symbol_c* old, const char* name) {
    // Symbol is used as the class to make a fresh named symbol in globalZone.
    auto* fresh = static_cast<Symbol_c*>(
        Symbol_c::create_setName(static_cast<Class*>(Symbol), globalZone, name));
    // Each entry in every module's symbol list that held the old pointer now holds the fresh one,
    // so lookup by name finds it; the old symbol is not dropped here.
    for (ProgramModule_c* module : allModules())
        for (Symbol_c*& s : *module->symbols)
            if (s == old) s = fresh;
    return fresh;
}

void activityInitialize() {
    activityZone = globalZone;

    // Options sent between customizeBegin: and customizeEnd shape the type that customizeEnd
    // returns.
    id refs = OrderedSet->perform_with(MSG("customizeBegin:"), globalZone);
    // The member offset travels as an integer cast to id, since perform_with takes only an id.
    refs->perform_with(MSG("setIndexFromMemberLoc:"),
                       reinterpret_cast<id>(static_cast<intptr_t>(activityRefsLocation())));
    activityRefsType = refs->perform(MSG("customizeEnd"));

    id sync = Schedule->perform_with(MSG("customizeBegin:"), globalZone);
    sync->perform_with(MSG("setConcurrentGroupType:"), ActivationOrder);
    // A true flag passed as an integer cast to id, the same way as the offset above.
    sync->perform_with(MSG("setAutoDrop:"), reinterpret_cast<id>(intptr_t{1}));
    // makeSyncSchedule in the container code requires ActivationOrder groups of every
    // synchronization type; this default has them.
    defaultSyncScheduleType = sync->perform(MSG("customizeEnd"));
    // Every container and ordered set made later creates through them.
    keepForRun(activityRefsType);
    keepForRun(defaultSyncScheduleType);

    InvalidCohortZone->setMessageString(
        "> zone message invalid because cohort was created with no internal zone\n");

    // Each global is reassigned, so code that reads it from now on gets the globalZone object that
    // remakeOrder also wrote into the module lists.
    Randomized = remakeOrder(Randomized, "Randomized");
    Sequential = remakeOrder(Sequential, "Sequential");
    Concurrent = remakeOrder(Concurrent, "Concurrent");
}

// Each table is passed with its own std::size, so adding an entry needs no count changed here.
ModuleDescriptor activityDescriptor = {
    false,
    "activity",
    &activityImplement,
    &activityInitialize,
    activityTypes,
    std::size(activityTypes),
    activitySymbols,
    std::size(activitySymbols),
    activityClasses,
    std::size(activityClasses),
};

// Toolkit start-up registers the module through this pointer.
[[maybe_unused]] const bool hookedUp = (activityModule = &activityDescriptor, true);

} // namespace

void initActivityModule() {
    // Explicit registration, for programs that do not rely on toolkit start-up reaching the
    // descriptor through activityModule.
    _obj_initModule(&activityDescriptor);
}

// ---- Context queries -------------------------------------------------------------------

void _activity_context_error(const char* query) {
    // Without any running activity, the long message is raised; with a running activity but no
    // schedule context above it, the shorter one is.
    if (!currentActivity)
        RAISE(InvalidOperation,
              "> %s(): there is no currently running activity from which\n"
              "> to obtain requested activity context information.\n"
              "> The context query macros are available only within a"
              "> compiled action being executed under a running activity.\n"
              "> They are not available when the activity is stopped\n"
              "> or otherwise inactive.\n"
              "> This includes any external probe request.\n",
              query);
    RAISE(InvalidOperation,
          "> %s(): an Cohort or Schedule does not exist in the current>activity context from "
          "which to obtain the requested value.\n",
          query);
    // Both branches raise, so control never reaches the end of a function declared [[noreturn]].
    __builtin_unreachable();
}

unsigned getCurrentTime() {
    if (!currentActivity) _activity_context_error("getCurrentTime");
    // The time comes from the schedule activity above the running one; with no schedule in the
    // chain, the query raises instead of returning a time.
    auto* clock = static_cast<ScheduleActivity_c*>(currentActivity->getScheduleActivity());
    if (!clock) _activity_context_error("getCurrentTime");
    return clock->getCurrentTime();
}

Activity_c* getTopLevelActivity() {
    if (!currentActivity) _activity_context_error("getTopLevelActivity");
    // The top-level activity is found by walking up from the activity running now.
    return currentActivity->getTopLevelActivity();
}

} // namespace cohort
