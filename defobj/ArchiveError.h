// Reports of malformed archive text. While an archive file is read and built
// (ArchiveSourceScope), every error report, whoever raises it, also names the
// file and the line where reading failed, so that the user can mend or
// remove the file.
#pragma once

#include <string>

#include "defobj/Object.h"

namespace cohort {

// Raises InvalidArgument with the formatted text.
void archiveError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Expressions nested deeper than this are refused, when read and when built
// or written, so that no input can exhaust the stack.
constexpr int archiveDepthLimit = 200;

class ArchiveSourceScope {
  public:
    explicit ArchiveSourceScope(const char* path);
    ~ArchiveSourceScope();
    ArchiveSourceScope(const ArchiveSourceScope&) = delete;
    ArchiveSourceScope& operator=(const ArchiveSourceScope&) = delete;
};

// The reader notes where each list starts and where it is reading; the
// builder names the list it is building. Nothing is kept outside a scope.
void noteReadingLine(int line);
void noteExpressionLine(id expression, int line);
void noteBuildingExpression(id expression);

// "archive file PATH, line N" where reading or building is, inside a scope;
// "archive" outside any.
std::string archiveSourcePlace();

} // namespace cohort
