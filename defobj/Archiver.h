// Forwarding header: moved to archive/Archiver.h
#include "archive/Archiver.h"
