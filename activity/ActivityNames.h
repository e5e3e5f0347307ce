// The scheduling module's names: its type handles, symbols and globals, and
// the context queries that code running inside an action asks. The engine's
// headers include this; programs include ActivityModule.h, which also makes
// the classes the typed handles name complete.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

class Activity_c;
class ActionGroup_c;
class ConcurrentGroup_c;
class Schedule_c;
class ConcurrentSchedule_c;
class CCohortProcess;

// Type handles. Those of the plans and containers a model makes name their
// class for C++ (createWith(Schedule, zone) is a Schedule_c*).
extern id ProcessType, ActionType, AutoDrop, CompoundAction, ActionCreatingCall, ActionCreatingTo,
    ActionCreatingForEach, ActionCreating, RelativeTime, RepeatInterval, ConcurrentGroupType,
    SingletonGroups, SynchronizationType, Action, ActionArgs, ActionCall, ActionTo, ActionForEach,
    Activity, ForEachActivity, ScheduleActivity, CohortActivity, GetSubactivityAction,
    ActivationOrder;
extern TypeHandle<ActionGroup_c> ActionGroup;
extern TypeHandle<ConcurrentGroup_c> ConcurrentGroup;
extern TypeHandle<Schedule_c> Schedule;
extern TypeHandle<ConcurrentSchedule_c> ConcurrentSchedule;
extern TypeHandle<CCohortProcess> CohortProcess;

// Orders, status values and hold types.
extern Symbol_c *Concurrent, *Sequential, *Randomized;
extern Symbol_c *Initialized, *Running, *Holding, *Released, *Stopped, *Terminated, *Completed;
extern Symbol_c *HoldStart, *HoldEnd;
extern Error_c* InvalidCohortZone;

// Asked by a run loop before each action and at the end of its plan; true
// stops the loop.
using BreakFunction = bool (*)(Activity_c* activity);

// The activity executing an action right now; null outside every run.
extern Activity_c* currentActivity;
// Given to activities made while nothing runs; null unless a program sets it.
extern BreakFunction defaultBreakFunction;
// Where top-level activities (and wrapper schedules) are made.
extern Zone_c* activityZone;
// The ordered-set type of the plans' activity sets, linked through
// Activity_c::activityRefs.
extern id activityRefsType;
// The schedule type of a model container's synchronization schedule.
extern id defaultSyncScheduleType;

// Context queries: only inside an action run by an activity.
unsigned getCurrentTime();
Activity_c* getTopLevelActivity();
[[noreturn]] void _activity_context_error(const char* query);

// Registers the module (and so brings the object foundation up).
void initActivityModule();

} // namespace cohort
