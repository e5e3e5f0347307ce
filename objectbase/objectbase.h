// Model objects and probes: the base class of agents, probes, probe maps
// and the probe library.
#pragma once

#include "objectbase/CohortObject.h"
#include "objectbase/Probe.h"
#include "objectbase/ProbeLibrary.h"
#include "objectbase/ProbeMap.h"
