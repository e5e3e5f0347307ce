// The scheduling engine: actions, action groups, schedules and activities.
#pragma once

#include "activity/Action.h"
#include "activity/ActionCall.h"
#include "activity/ActionConcurrent.h"
#include "activity/ActionForEach.h"
#include "activity/ActionGroup.h"
#include "activity/ActionTo.h"
#include "activity/Activity.h"
#include "activity/ActivityModule.h"
#include "activity/BreakFunctions.h"
#include "activity/CompoundAction.h"
#include "activity/GroupIndex.h"
#include "activity/Schedule.h"
#include "activity/ScheduleActivity.h"
