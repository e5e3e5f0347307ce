// The GUI layer's start-up, run last by toolkit start-up in GUI mode.
#pragma once

namespace cohort {

void guiInit();

} // namespace cohort
