/*
 * Registers the symbol, event-type, warning and error classes with their messages and instance
 * variables, makes named symbol constants, and raises warnings and errors. A symbol is made
 * directly in its using phase, and its name is copied into its zone until drop. Raising goes
 * through Warning_c: vraiseEvent and vraiseAt pass to report, which writes to standard error and
 * then goes on for a warning or aborts for an error. Inside a call from text (textCallDepth not
 * 0), an error is instead built as a string and thrown to that call's boundary. The context
 * function set by setErrorContext is shared by every error report printed to standard error.
 */
#include "defobj/Symbol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "defobj/ClassBuilder.h"
#include "defobj/Module.h"
#include "defobj/TextCall.h"
#include "defobj/Zone.h"

namespace cohort {

namespace {
// A free function taking the receiver first, so registration can bind it as the "raiseEvent"
// message.
void raiseEventNoDetails(EventType_c* self) { self->raiseEvent(); }
void raiseEventWithFormat(EventType_c* self, const char* format) {
    // The text is passed as the argument of "%s", so any percent signs in it are printed
    // literally; a null text gives a null format, which Warning_c::vraiseEvent turns into
    // raiseEvent.
    self->raiseEvent_(format ? "%s" : nullptr, format);
}
} // namespace

COHORT_DEFINE_CLASS(Symbol_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&Symbol_c::create_setName>("create:setName:");
    c.creating();
    c.method<&Symbol_c::createEnd>("createEnd");
    c.using_();
    c.method<&Symbol_c::getName>("getName");
    c.method<&Symbol_c::describe>("describe:");
    c.ivar<&Symbol_c::name_>("name");
}

COHORT_DEFINE_CLASS(EventType_c) {
    c.using_();
    c.method<&raiseEventNoDetails>("raiseEvent");
    c.method<&raiseEventWithFormat>("raiseEvent:");
}

COHORT_DEFINE_CLASS(Warning_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.using_();
    // The text is referenced, not copied, and is a format: not for text.
    c.method<&Warning_c::setMessageString>("setMessageString:").internal();
    c.method<&Warning_c::getMessageString>("getMessageString");
    c.ivar<&Warning_c::messageString>("messageString");
}

COHORT_DEFINE_CLASS(Error_c) {}

// ---- Symbols ------------------------------------------------------------------------

id Symbol_c::create_setName(Class* type, id aZone, const char* aName) {
    // Straight into the using phase.
    Class* usingClass = type;
    // create:setName: is sent to the creating-phase class; allocating as its next phase yields a
    // finished using-phase object, so no createEnd is needed.
    if (type->info & ClassIsCreatingPhase) usingClass = type->nextPhase;
    Zone_c* zone = fullZoneOf(aZone);
    auto* symbol = static_cast<Symbol_c*>(zone->allocIVars(usingClass));
    // A null name becomes an empty name, so strlen and strcpy always get text.
    const char* text = aName ? aName : "";
    // One byte more for the terminator; the copy lives in the symbol's own zone and drop frees it
    // there.
    symbol->name_ = static_cast<char*>(zone->alloc(std::strlen(text) + 1));
    std::strcpy(symbol->name_, text);
    return symbol;
}

id Symbol_c::createEnd() {
    // SourceMessage is an error, so this raise ends the program or the current call from text and
    // the return is not reached.
    RAISE(SourceMessage, "> must use create:setName: to create a new symbol constant\n");
    return this;
}

void Symbol_c::drop() {
    // The name came from this zone in create_setName, so it goes back there before the base drop.
    if (name_) getZone()->free(name_);
    name_ = nullptr;
    CreateDrop_s::drop();
}

void Symbol_c::describe(id outputStream) {
    describeObjectLine(this, outputStream);
    catC(outputStream, ">symbol name: ");
    catC(outputStream, name_);
    catC(outputStream, "\n");
}

void Warning_c::describe(id outputStream) {
    Symbol_c::describe(outputStream);
    // The default message is printed as it stands, not used as a format.
    if (messageString) {
        catC(outputStream, "> default message:\n");
        catC(outputStream, messageString);
    } else {
        catC(outputStream, "> (no default message)\n");
    }
}

// ---- Raising ------------------------------------------------------------------------

void EventType_c::raiseEvent() {}

// Packs the variable arguments for the virtual vraiseEvent; in this base class both raise methods
// do nothing.
void EventType_c::raiseEvent_(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vraiseEvent(format, args);
    va_end(args);
}

void EventType_c::vraiseEvent(const char*, va_list) {}

namespace {
const char* (*errorContext)() = nullptr;
} // namespace


// Answers the replaced function so a caller can put it back after a nested job; null means no
// context is printed.
const char* (*setErrorContext(const char* (*context)()))() {
    auto* previous = errorContext;
    errorContext = context;
    return previous;
}

namespace {

// printf into a string.
void appendFormatted(std::string& out, const char* format, va_list args) {
    // The sizing call reads the arguments, so it gets a copy and the original list stays unread
    // for the real write.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // An empty result or an encoding failure appends nothing.
    if (n <= 0) return;
    size_t at = out.size();
    // Room for the terminator vsnprintf always writes; for "%d" with 42, n is 2, the string grows
    // by 3, and pop_back then drops the terminator.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, args);
    out.pop_back();
}

void appendText(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    appendFormatted(out, format, args);
    va_end(args);
}

// An error inside a call from text: the same report ends that call.
[[noreturn]] void unwindToText(const char* symbolName, const char* messageString,
                               const char* function, const char* file, int line, const char* format,
                               va_list args) {
    std::string text;
    appendText(text, "*** event raised for error: %s\n", symbolName);
    if (function)
        appendText(text, "*** function: %s(), file: %s, line: %d\n", function,
                   file ? file : "(null)", line);
    // A caller's format wins over the default message, which is used as a format with the same
    // arguments.
    if (format)
        appendFormatted(text, format, args);
    else if (messageString)
        appendFormatted(text, messageString, args);
    throwTextCallError(std::move(text));
}

// The one routine every report goes through.
void report(bool isError, const char* symbolName, const char* messageString,
            const char* function, const char* file, int line, const char* format, va_list args) {
    // Only errors unwind to text; warnings raised inside a call from text are still printed and
    // execution goes on.
    if (isError && textCallDepth)
        unwindToText(symbolName, messageString, function, file, line, format, args);
    // Flushes standard output first so earlier output is not printed after the report.
    std::fflush(stdout);
    std::fprintf(stderr, "*** event raised for %s: %s\n", isError ? "error" : "warning",
                 symbolName);
    if (function)
        std::fprintf(stderr, "*** function: %s(), file: %s, line: %d\n", function,
                     file ? file : "(null)", line);
    const char* text = format ? format : messageString;
    if (text) std::vfprintf(stderr, text, args);
    if (isError && errorContext) {
        size_t n = text ? std::strlen(text) : 0;
        // Starts the context on its own line; only the format text is checked, so "bad" gets a
        // newline added and "bad\n" does not.
        if (n && text[n - 1] != '\n') std::fputc('\n', stderr);
        std::fputs(errorContext(), stderr);
    }
    if (isError) {
        std::fputs("*** execution terminating due to error\n", stderr);
        std::fflush(stderr);
        std::abort();
    }
    std::fputs("*** execution continuing...\n", stderr);
    std::fflush(stderr);
}

} // namespace

// With no format, the default message is written literally with fputs, and no error context is
// appended.
void Warning_c::raiseEvent() {
    if (isError() && textCallDepth) {
        std::string text =
            std::string("*** event raised for error: ") + (name_ ? name_ : "") + "\n";
        if (messageString) text += messageString;
        throwTextCallError(std::move(text));
    }
    std::fflush(stdout);
    std::fprintf(stderr, "*** event raised for %s: %s\n", isError() ? "error" : "warning",
                 name_);
    if (messageString) std::fputs(messageString, stderr);
    if (isError()) {
        std::fputs("*** execution terminating due to error\n", stderr);
        std::fflush(stderr);
        std::abort();
    }
    std::fputs("*** execution continuing...\n", stderr);
}

void Warning_c::vraiseEvent(const char* format, va_list args) {
    if (!format) {
        raiseEvent();
        return;
    }
    if (format[0] == '\r') {
        const char* function = format + 1;
        const char* file = va_arg(args, const char*);
        int line = va_arg(args, int);
        const char* detail = va_arg(args, const char*);
        report(isError(), name_, messageString, function, file, line, detail, args);
        return;
    }
    report(isError(), name_, messageString, nullptr, nullptr, 0, format, args);
}

void Warning_c::raiseAt(const char* function, const char* file, int line, const char* format,
                        ...) {
    va_list args;
    va_start(args, format);
    vraiseAt(function, file, line, format, args);
    va_end(args);
}

void Warning_c::vraiseAt(const char* function, const char* file, int line, const char* format,
                         va_list args) {
    report(isError(), name_, messageString, function, file, line, format, args);
}

// symbolName is the spelled-out name RAISE passes; it is used only when the symbol does not exist
// yet.
void raiseEventAt(Warning_c* symbol, const char* symbolName, const char* function,
                  const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (symbol) {
        symbol->vraiseAt(function, file, line, format, args);
    } else {
        // Raised before the foundation made its symbols: report as an error.
        report(true, symbolName, nullptr, function, file, line, format, args);
    }
    va_end(args);
}

} // namespace cohort
