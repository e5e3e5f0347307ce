// Forwarding header: moved to archive/Application.h
#include "archive/Application.h"
