// Calls made from text: a script's message send, a probe set from text.
//
// Text is untrusted, so a toolkit error raised inside such a call ends the
// call, not the program: the error's report unwinds to the call's boundary,
// which hands it back as text (a Tcl error, a probe's refusal). C++ callers
// outside any boundary keep report-and-end. The unwinding is a private C++
// exception that never leaves the boundary; a boundary is set only around
// code that leaves no state half-changed when a precondition fails.
//
// Before such a call, checkTextCall applies what the registration knows:
// internal methods are out of reach, object arguments must be of the C++
// class the method takes and not nil unless the method takes nil, and an
// object still being created answers only creating-phase messages, and
// createEnd finishes only an object that text began and has not finished.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "defobj/Object.h"

namespace cohort {

struct Method;

// What a raise inside a call from text throws (caught by callFromText only).
struct TextCallError {
    std::string report;
};

// How many calls from text are under way; errors unwind when it is not 0.
extern unsigned textCallDepth;

// Runs `call` as a call from text. Answers true when it ran to its end;
// false, with the error's report in `report`, when an error ended it.
template <class F> bool callFromText(F&& call, std::string* report) {
    ++textCallDepth;
    try {
        std::forward<F>(call)();
    } catch (TextCallError& e) {
        --textCallDepth;
        if (report) *report = std::move(e.report);
        return false;
    }
    --textCallDepth;
    return true;
}

// Ends the current call from text with `report` (errors only: the caller
// checked textCallDepth).
[[noreturn]] void throwTextCallError(std::string report);

// Whether `receiver` may be sent `method` with `args` (their type codes as
// the method's) from text. Empty when it may; otherwise the reason.
std::string checkTextCall(id receiver, const Method* method, const TypedValue* args);

// Tells the text-call checks what a call from text that ran to its end made
// or finished: an object begun by createBegin: may then be sent createEnd
// once. Every place that answers a call from text with its result calls it.
void noteTextCallDone(id receiver, const Method* method, const TypedValue& result);

// checkTextCall for a send that passes object words, as forEach: and
// actions do: `given` objects in `args` to `method` (null: the receiver does
// not answer `message`, which raises by itself). The method must take
// objects for all its arguments, and no more than are given.
std::string checkTextSend(id receiver, const Method* method, Sel message, const id* args,
                          unsigned given);

// Work counts a script may ask for in one call (draws, steps): beyond them a
// call from text would run for minutes.
constexpr uint64_t MaxCountFromText = uint64_t{1} << 26;

// Raises InvalidArgument when a call from text asks for more than `limit`
// of `what`; C++ callers are not limited.
void checkCountFromText(uint64_t count, uint64_t limit, const char* what);

} // namespace cohort
