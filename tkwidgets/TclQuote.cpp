/*
 * Quotes arbitrary text as exactly one Tcl word using Tcl's list-element routines. tclQuoteWords
 * splits a Tcl list and requotes each element, so the options a caller gives stay separate words
 * but none is evaluated.
 */
#include "tkwidgets/TclQuote.h"

#include <tcl.h>

namespace cohort {

std::string tclQuote(const char* text) {
    if (!text) text = "";
    int flags = 0;
    // Tcl_ScanElement gives an upper bound on the quoted length and sets the flags that
    // Tcl_ConvertElement needs. The extra byte is room for the terminator.
    int length = Tcl_ScanElement(text, &flags);
    std::string word(static_cast<size_t>(length) + 1, '\0');
    // A leading "#" is braced too: the word may start a command.
    word.resize(static_cast<size_t>(Tcl_ConvertElement(text, word.data(), flags)));
    return word;
}

bool tclQuoteWords(const char* list, std::string& out) {
    int count = 0;
    const char** words = nullptr;
    // With no interpreter no error message is left anywhere. On a malformed list `out` is left as
    // it was.
    if (Tcl_SplitList(nullptr, list ? list : "", &count, &words) != TCL_OK) return false;
    std::string joined;
    for (int i = 0; i < count; ++i) {
        if (i) joined += ' ';
        joined += tclQuote(words[i]);
    }
    // The element array from Tcl_SplitList is one Tcl allocation, released with Tcl_Free.
    Tcl_Free(reinterpret_cast<char*>(words));
    out = std::move(joined);
    return true;
}

} // namespace cohort
