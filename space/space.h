// Space: two-dimensional discrete lattices.
#pragma once

#include "space/Ca2d.h"
#include "space/DblBuffer2d.h"
#include "space/Discrete2d.h"
#include "space/Grid2d.h"
