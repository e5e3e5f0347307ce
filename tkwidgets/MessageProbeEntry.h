// Forwarding header: MessageProbeEntry moved to simtoolsgui/ with the probe displays it is
// a part of; models that include it here keep compiling.
#pragma once
#include "simtoolsgui/MessageProbeEntry.h"
