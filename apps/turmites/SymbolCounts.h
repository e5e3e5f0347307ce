// The data a batch run writes: per model step, how many tape cells hold
// each symbol, as CSV rows "time,count_0,...,count_{k-1}" under the header
// "time,symbol_0,...,symbol_{k-1}".
#pragma once

#include <cstdio>

namespace cohort {

class TapeSpace;

// False when the file reports a write error.
bool writeSymbolCountHeader(std::FILE* file, int numSymbols);
// The cells of `tape` (the state read) holding 0 ... numSymbols - 1 (at
// most 256 symbols); cells holding anything else are not counted.
bool writeSymbolCountRow(std::FILE* file, unsigned time, TapeSpace* tape, int numSymbols);

} // namespace cohort
