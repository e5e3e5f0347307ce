// The break functions that run control installs; run loops ask them before
// each action. They are compared by identity.
#pragma once

#include "activity/ActivityNames.h"

namespace cohort {

bool terminateBreak(Activity_c* activity);
bool stopBreak(Activity_c* activity);
bool stepBreak(Activity_c* activity);
bool nextBreak(Activity_c* activity);
bool nextStopBreak(Activity_c* activity);

} // namespace cohort
