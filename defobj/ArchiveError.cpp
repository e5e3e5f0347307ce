#include "defobj/ArchiveError.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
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

} // namespace

ArchiveSourceScope::ArchiveSourceScope(const char* path) {
    current = new Source{path, 1, {}};
}

ArchiveSourceScope::~ArchiveSourceScope() {
    delete current;
    current = nullptr;
}

void noteReadingLine(int line) {
    if (current) current->line = line;
}

void noteExpressionLine(id expression, int line) {
    if (current) current->lines.emplace(expression, line);
}

void noteBuildingExpression(id expression) {
    if (!current) return;
    auto found = current->lines.find(expression);
    if (found != current->lines.end()) current->line = found->second;
}

void archiveError(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (current) {
        size_t n = std::strlen(text);
        const char* newline = n && text[n - 1] == '\n' ? "" : "\n";
        RAISE(InvalidArgument, "%s%s> in archive file %s, line %d\n", text, newline, current->path,
              current->line);
    } else
        RAISE(InvalidArgument, "%s", text);
}

} // namespace cohort
