// The GUI layer's start-up, run last by toolkit start-up in GUI mode.
#pragma once

#include "defobj/Symbol.h"

namespace cohort {

void guiInit();

// The control panel's run states, made by guiInit (null in batch mode).
extern Symbol_c *ControlStateRunning, *ControlStateStopped, *ControlStateStepping,
    *ControlStateQuit, *ControlStateNextTime;

} // namespace cohort
