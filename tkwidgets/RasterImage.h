// Forwarding header: RasterImage moved to drawing/, which needs no Tk; models that
// include it here keep compiling.
#pragma once
#include "drawing/RasterImage.h"
