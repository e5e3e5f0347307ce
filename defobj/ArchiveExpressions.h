// Forwarding header: moved to collections/ArchiveExpressions.h
#include "collections/ArchiveExpressions.h"
