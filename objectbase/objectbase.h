// Model objects and probes: the base classes of agents and of model
// containers, probes, probe maps and the probe library.
#pragma once

#include "objectbase/Cohort.h"
#include "objectbase/CohortObject.h"
#include "objectbase/Probe.h"
#include "objectbase/ProbeLibrary.h"
#include "objectbase/ProbeMap.h"
