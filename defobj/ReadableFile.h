// Opening a file that text named (a script, a probe, the archive's path):
// whatever it names, the open never blocks the process.
#pragma once

#include <cstdio>

namespace cohort {

// Opens `path` for reading with `mode` ("r" or "rb"). A pipe with no writer
// no longer stops the process at open: its reads see the end instead. With
// `notRegular` given, only a regular file is opened: for anything else
// (directory, device, pipe) the answer is null and *notRegular is set.
FILE* openForReading(const char* path, const char* mode, bool* notRegular = nullptr);

} // namespace cohort
