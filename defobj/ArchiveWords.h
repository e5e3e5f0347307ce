// How the archive reader takes a bare word: the writer asks the same
// question to know whether a word reads back as itself.
#pragma once

#include <string>

namespace cohort {

// How the reader takes a word: as a number when each character is a digit, a
// leading "-", a ".", or "F"/"D" as the second-to-last character.
enum class NumberKind { None, Integer, Float, Double };
NumberKind numberKind(const std::string& word);

} // namespace cohort
