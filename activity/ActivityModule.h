// The scheduling module: its type handles, symbols and globals, and the
// context queries that code running inside an action asks.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

class Activity_c;

// Type handles.
extern id ProcessType, ActionType, AutoDrop, CompoundAction, ActionCreatingCall, ActionCreatingTo,
    ActionCreatingForEach, ActionCreating, ActionGroup, RelativeTime, RepeatInterval,
    ConcurrentGroupType, SingletonGroups, Schedule, SynchronizationType, CohortProcess, Action,
    ActionArgs, ActionCall, ActionTo, ActionForEach, Activity, ForEachActivity, ScheduleActivity,
    CohortActivity, GetSubactivityAction, ConcurrentGroup, ConcurrentSchedule, ActivationOrder;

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
