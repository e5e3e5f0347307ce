// InFile: a reader over an open text file, answering words, numbers,
// characters and lines. It is what lattice loading reads grey maps with.
//
// Words and lines go into the caller's buffer, whose size comes along with
// it: a read never writes past the buffer. What does not fit stays in the
// file for the next read.
#pragma once

#include <cstddef>
#include <cstdio>

#include "objectbase/CohortObject.h"

namespace cohort {

class InFile : public CohortObject {
    COHORT_CLASS(InFile, CohortObject)

    FILE* theFile = nullptr;
    const char* unusableReason() const override {
        return theFile ? Superclass::unusableReason() : "has no file to read from";
    }

    // The object in aZone over the file at aPath opened for reading, or null
    // (and nothing created) when it cannot be opened.
    static id create_withName(Class* type, id aZone, const char* aPath);

    // A whitespace-separated word into buffer (at most size - 1 characters
    // and the NUL); false at end of file.
    bool getWord_size(char* buffer, size_t size);
    template <size_t N> bool getWord(char (&buffer)[N]) { return getWord_size(buffer, N); }

    // One number each; false only when end of file came before a value. Text
    // that is not a number leaves the variable unchanged.
    bool getInt(int* value);
    bool getUnsigned(unsigned* value);
    bool getLong(long* value);
    bool getUnsignedLong(unsigned long* value);
    bool getDouble(double* value);
    bool getFloat(float* value);

    bool getChar(char* value);
    bool unGetChar(char value);

    // Skips leading blanks and tabs, then copies the line, without its line
    // end, into buffer; the line end stays in the file. True unless end of
    // file came before a line end (buffer then holds the last partial line).
    // A line longer than size - 1 characters is cut there and the rest
    // stays in the file.
    bool getLine_size(char* buffer, size_t size);
    template <size_t N> bool getLine(char (&buffer)[N]) { return getLine_size(buffer, N); }

    // Reads up to and including the next line end; false at end of file.
    bool skipLine();

    void drop() override;

  private:
    void checkBuffer(const char* buffer, size_t size) const;
};

} // namespace cohort
