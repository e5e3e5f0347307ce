// Text of typed values, by type code: the one place where the archive
// writer and the probes turn numbers into text, with what differs between
// them as options.
#pragma once

#include <cstddef>
#include <string>

namespace cohort {

// The integer at `at` of code s S i I l L q Q, with the conversion of its
// code ("%hd", "%hu", "%d", "%u", "%ld", "%lu", "%lld", "%llu"), into
// `buffer`. Answers false (and writes nothing) for any other code.
bool formatInteger(char code, const void* at, char* buffer, size_t size);

// How a floating-point value reads as text.
enum class DecimalStyle {
    Archive,   // "%f", with more decimals only when six would change the value, then
               // "F0" or "D0"; NaN and infinities as the strings "nan", "inf", "-inf"
    Precision, // "%.*g" with the given number of significant digits
};

// The value of code f or d at `at` as text in `style`.
std::string formatDecimal(char code, const void* at, DecimalStyle style, int precision = 6);

} // namespace cohort
