// The scheduling module: its names (ActivityNames.h) and the classes its
// typed handles answer, complete, so that createWith(Schedule, zone) converts
// to `id` wherever the handle is known.
#pragma once

#include "activity/ActivityNames.h"
#include "activity/ActionGroup.h"
#include "activity/CohortProcess.h"
#include "activity/Schedule.h"
