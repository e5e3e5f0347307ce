// Forwarding header: moved to model/StepModel.h
#pragma once
#include "model/StepModel.h"
