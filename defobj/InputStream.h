// Forwarding header: moved to archive/InputStream.h
#include "archive/InputStream.h"
