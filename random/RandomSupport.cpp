/*
 * Provides the non-template helpers of the random module: printf-style output appended to a
 * stream, and the notice printed when a generator's counter reaches 2^63.
 */
#include "random/RandomSupport.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace cohort::rng {

void catf(id stream, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the full length the text needs, so any n below 256 means the whole line
    // fit into the buffer.
    if (n < static_cast<int>(sizeof line)) {
        catC(stream, line);
        return;
    }
    // The first vsnprintf consumed the argument list, so it must be restarted; n + 1 leaves room
    // for the terminator.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    catC(stream, text.c_str());
}

// Writes straight to stdout, not to a stream.
void countNotice(const char* name, const char* cycleText) {
    std::printf("\n*** \n");
    std::printf("*** NOTICE %s: generator has created 2^63 variates\n", name);
    std::fputs(cycleText, stdout);
    std::printf("*** (resetting counter)\n");
    std::printf("*** \n\n");
}

} // namespace cohort::rng
