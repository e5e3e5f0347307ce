// Space: two-dimensional discrete lattices, lattices of agents and the
// neighbourhood queries on them.
#pragma once

#include "space/AgentGrid.h"
#include "space/Ca2d.h"
#include "space/DblBuffer2d.h"
#include "space/Discrete2d.h"
#include "space/Grid2d.h"
#include "space/Neighbourhood.h"
