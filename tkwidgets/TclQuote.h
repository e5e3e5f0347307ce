// Quoting of text substituted into Tcl command templates: each piece becomes
// exactly one word of the command, whatever characters it holds, so names,
// titles and texts from users or models are shown, never run.
#pragma once

#include <string>

namespace cohort {

// `text` as one Tcl list element ("" for null).
std::string tclQuote(const char* text);

// The words of `list` (a Tcl list) each quoted, joined by blanks: the caller's
// options stay separate words but none is evaluated. False, with `out`
// untouched, when `list` is not a well-formed list.
bool tclQuoteWords(const char* list, std::string& out);

} // namespace cohort
