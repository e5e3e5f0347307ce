#include "SymbolCounts.h"

#include <cinttypes>
#include <cstdint>

#include "TapeSpace.h"

namespace cohort {

bool writeSymbolCountHeader(std::FILE* file, int numSymbols) {
    std::fputs("time", file);
    for (int s = 0; s < numSymbols; ++s)
        std::fprintf(file, ",symbol_%d", s);
    std::fputc('\n', file);
    return !std::ferror(file);
}

bool writeSymbolCountRow(std::FILE* file, unsigned time, TapeSpace* tape, int numSymbols) {
    unsigned limit = numSymbols < 0     ? 0u
                     : numSymbols > 256 ? 256u
                                        : static_cast<unsigned>(numSymbols);
    const uint64_t* counts = tape->symbolCounts();
    std::fprintf(file, "%u", time);
    for (unsigned s = 0; s < limit; ++s)
        std::fprintf(file, ",%" PRIu64, counts[s]);
    std::fputc('\n', file);
    return !std::ferror(file);
}

} // namespace cohort
