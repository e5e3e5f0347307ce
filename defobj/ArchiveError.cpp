/*
 * Tracks where an archive file is being read or built, and puts that place into every error report
 * raised meanwhile. ArchiveSourceScope creates the one Source record and installs sourceContext as
 * the error context, restoring the earlier context when it ends. The reader's and builder's note
 * calls move the record's line, and archiveSourcePlace formats path and line.
 */
#include "defobj/ArchiveError.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "defobj/Symbol.h"

namespace cohort {

namespace {

struct Source {
    const char* path = nullptr;
    int line = 0;
    std::unordered_map<id, int> lines; // where each list started
};

Source* current = nullptr;
const char* (*outerContext)() = nullptr;

// What every error report says while an archive file is read and built.
const char* sourceContext() {
    // Static so the returned pointer stays valid after the call; each call overwrites it, so a
    // report must use the text before the next one is made.
    static std::string text;
    text = "> in " + archiveSourcePlace() + "\n";
    return text.c_str();
}

} // namespace

ArchiveSourceScope::ArchiveSourceScope(const char* path) {
    current = new Source{path, 1, {}};
    outerContext = setErrorContext(&sourceContext);
}

ArchiveSourceScope::~ArchiveSourceScope() {
    setErrorContext(outerContext);
    delete current;
    current = nullptr;
}

void noteReadingLine(int line) {
    if (current) current->line = line;
}

void noteExpressionLine(id expression, int line) {
    // emplace leaves an existing entry alone, so an expression noted twice keeps its first line.
    if (current) current->lines.emplace(expression, line);
}

void noteBuildingExpression(id expression) {
    if (!current) return;
    auto found = current->lines.find(expression);
    if (found != current->lines.end()) current->line = found->second;
}

std::string archiveSourcePlace() {
    if (!current) return "archive";
    return "archive file " + std::string(current->path) + ", line " + std::to_string(current->line);
}

void archiveError(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    RAISE(InvalidArgument, "%s", text);
}

} // namespace cohort
