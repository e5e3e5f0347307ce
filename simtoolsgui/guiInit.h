// The GUI layer's start-up, run last by toolkit start-up in GUI mode.
#pragma once

#include "defobj/Symbol.h"

namespace cohort {

void guiInit();

// The control panel's run states, made by guiInit (null in batch mode).
extern Symbol_c *ControlStateRunning, *ControlStateStopped, *ControlStateStepping,
    *ControlStateQuit, *ControlStateNextTime;

// The probe display manager: made by guiInit once its class is part of the
// library; nil until then (messages to it are skipped).
extern id probeDisplayManager;

} // namespace cohort
