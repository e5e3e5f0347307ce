// The archive reader: turns the text of an open C file into expression
// objects (lists, strings, keywords, values, arrays, pairs) made in the
// stream's zone.
#pragma once

#include <cstdio>
#include <string>

#include "defobj/ArchiveWords.h"
#include "defobj/Create.h"

namespace cohort {

class InputStream_c : public CreateDrop_s {
    COHORT_CLASS(InputStream_c, CreateDrop_s)

    FILE* fileStream = nullptr; // not owned: the caller opens and closes it

    static id create_setFileStream(Class* type, id aZone, FILE* file);
    void setFileStream(FILE* file) { fileStream = file; }
    FILE* getFileStream() const { return fileStream; }

    // The next expression, or null at the end of the text.
    id getExpr();
    // The line being read, counting from 1.
    int getLine() const { return line; }

  private:
    int line = 1;
    int depth = 0;

    int next();
    void back(int c);
    id readExpr();
    id readList();
    id readString();
    id readHashForm();
    id readWord(int first);
    id readCharacter();
    // The characters of a word after `first`, up to white space or a paren.
    void readWordText(int first, std::string& word);
};

} // namespace cohort
