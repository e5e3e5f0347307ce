#include "SymbolCounts.h"

#include <cstdint>

#include "space/Discrete2d.h"

namespace cohort {

bool writeSymbolCountHeader(std::FILE* file, int numSymbols) {
    std::fputs("time", file);
    for (int s = 0; s < numSymbols; ++s)
        std::fprintf(file, ",symbol_%d", s);
    std::fputc('\n', file);
    return !std::ferror(file);
}

bool writeSymbolCountRow(std::FILE* file, unsigned time, const Discrete2d* tape, int numSymbols) {
    unsigned long counts[256] = {};
    unsigned limit = numSymbols < 0     ? 0u
                     : numSymbols > 256 ? 256u
                                        : static_cast<unsigned>(numSymbols);
    const id* cells = tape->getLattice();
    size_t n = static_cast<size_t>(tape->getSizeX()) * tape->getSizeY();
    for (size_t i = 0; i < n; ++i) {
        auto v = static_cast<uintptr_t>(reinterpret_cast<intptr_t>(cells[i]));
        if (v < limit) ++counts[v];
    }
    std::fprintf(file, "%u", time);
    for (unsigned s = 0; s < limit; ++s)
        std::fprintf(file, ",%lu", counts[s]);
    std::fputc('\n', file);
    return !std::ferror(file);
}

} // namespace cohort
