// Forwarding header: moved to collections/LispIn.h
#include "collections/LispIn.h"
