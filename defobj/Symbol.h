// Symbols, event types, warnings and errors.
//
// Symbols are unique named constants compared by identity. Warnings and
// errors can be raised: a report goes to standard error, then a warning lets
// the program go on and an error ends it abnormally.
#pragma once

#include <cstdarg>

#include "defobj/Create.h"

namespace cohort {

class Symbol_c : public CreateDrop_s {
    COHORT_CLASS(Symbol_c, CreateDrop_s)

    char* name_ = nullptr; // ivar "name": copied into the symbol's zone

    static id create_setName(Class* type, id aZone, const char* aName);
    id createEnd() override;
    const char* getName() const { return name_; }
    void describe(id outputStream) override;
    void drop() override; // the name goes with the symbol
};

class EventType_c : public Symbol_c {
    COHORT_CLASS(EventType_c, Symbol_c)

    virtual void raiseEvent();
    // A printf-style format and its arguments, or a location marker: "\r"
    // and the function name, then file, line, format and its arguments.
    void raiseEvent_(const char* format, ...);
    virtual void vraiseEvent(const char* format, va_list args);
};

class Warning_c : public EventType_c {
    COHORT_CLASS(Warning_c, EventType_c)

    const char* messageString = nullptr; // referenced, not copied

    void setMessageString(const char* aString) { messageString = aString; }
    const char* getMessageString() const { return messageString; }
    void describe(id outputStream) override;
    void raiseEvent() override;
    void vraiseEvent(const char* format, va_list args) override;

    // The report with the reporting location; what RAISE uses.
    void raiseAt(const char* function, const char* file, int line, const char* format, ...);
    void vraiseAt(const char* function, const char* file, int line, const char* format,
                  va_list args);

  protected:
    virtual bool isError() const { return false; }
};

class Error_c : public Warning_c {
    COHORT_CLASS(Error_c, Warning_c)

  protected:
    bool isError() const override { return true; }
};

// ---- Symbols of the object foundation ----------------------------------------

extern Warning_c *WarningMessage, *ResourceAvailability, *LibraryUsage, *DefaultAssumed,
    *ObsoleteFeature, *ObsoleteMessage;
extern Error_c *SourceMessage, *NotImplemented, *SubclassMustImplement, *InvalidCombination,
    *InvalidOperation, *InvalidArgument, *CreateSubclassing, *CreateUsage, *OutOfMemory,
    *InvalidAllocSize, *InternalError, *BlockedObjectAlloc, *BlockedObjectUsage,
    *ProtocolViolation, *LoadError, *SaveError;
extern Symbol_c *ReclaimImmediate, *ReclaimDeferred, *ReclaimFrontierInternal, *ReclaimInternal,
    *ReclaimFrontier, *t_ByteArray, *t_LeafObject, *t_PopulationObject;

// While set, the report of every error ends with the text this answers
// (lines ending in a newline) saying what was being done, such as the file
// and line being read. Answers the context it replaces.
const char* (*setErrorContext(const char* (*context)()))();

// Raises `symbol` with the reporting function, file and line, then a
// printf-style format (or null for the symbol's default message).
void raiseEventAt(Warning_c* symbol, const char* symbolName, const char* function,
                  const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

} // namespace cohort

// RAISE(InvalidArgument, "> bad value %d\n", v): the report of an event with
// this location. Errors do not return.
#define RAISE(symbol, ...)                                                                         \
    ::cohort::raiseEventAt(symbol, #symbol, __func__, __FILE__, __LINE__, __VA_ARGS__)
