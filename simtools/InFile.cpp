/*
 * Registers InFile's reading methods under their message names and shows the file handle to probes
 * as read-only. create_withName opens the file before creating anything, so a failed open leaves
 * no object behind. Word and line reads are bounded by the caller's buffer size. Number reads go
 * straight through fscanf. drop closes the file and then drops the object.
 */
#include "simtools/InFile.h"

#include "defobj/ReadableFile.h"

namespace cohort {

COHORT_DEFINE_CLASS(InFile) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&InFile::create_withName>("create:withName:");
    c.method<&InFile::getWord_size>("getWord:size:");
    c.method<&InFile::getInt>("getInt:");
    c.method<&InFile::getUnsigned>("getUnsigned:");
    c.method<&InFile::getLong>("getLong:");
    c.method<&InFile::getUnsignedLong>("getUnsignedLong:");
    c.method<&InFile::getDouble>("getDouble:");
    c.method<&InFile::getFloat>("getFloat:");
    c.method<&InFile::getChar>("getChar:");
    c.method<&InFile::unGetChar>("unGetChar:");
    c.method<&InFile::getLine_size>("getLine:size:");
    c.method<&InFile::skipLine>("skipLine");
    c.method<&InFile::drop>("drop");
    c.ivar<&InFile::theFile>("theFile");
}

id InFile::create_withName(Class* type, id aZone, const char* aPath) {
    // A null return means the open failed; the zone is not touched.
    FILE* file = openForReading(aPath, "r"); // a pipe without writer does not block
    if (!file) return nullptr;
    auto* in = static_cast<InFile*>(CreateDrop_s::createBegin(type, aZone));
    in->theFile = file;
    return in->createEnd();
}

void InFile::checkBuffer(const char* buffer, size_t size) const {
    // Room for one character and the NUL, or a caller looping on reads
    // would never get past the first character.
    if (!buffer || size < 2)
        RAISE(InvalidArgument, "> buffer must hold at least one character and a NUL\n");
}

bool InFile::getWord_size(char* buffer, size_t size) {
    checkBuffer(buffer, size);
    char format[32];
    // The width is built from the buffer size: size 16 makes "%15s", so fscanf stores at most 15
    // characters plus the NUL.
    std::snprintf(format, sizeof format, "%%%zus", size - 1);
    // fscanf returns EOF only when input ends before any conversion. A word that matched nothing
    // still counts as true.
    return std::fscanf(theFile, format, buffer) != EOF;
}

bool InFile::getInt(int* value) {
    return std::fscanf(theFile, "%d", value) != EOF;
}
bool InFile::getUnsigned(unsigned* value) {
    return std::fscanf(theFile, "%u", value) != EOF;
}
bool InFile::getLong(long* value) {
    return std::fscanf(theFile, "%ld", value) != EOF;
}
bool InFile::getUnsignedLong(unsigned long* value) {
    return std::fscanf(theFile, "%lu", value) != EOF;
}
bool InFile::getDouble(double* value) {
    return std::fscanf(theFile, "%lg", value) != EOF;
}
bool InFile::getFloat(float* value) {
    return std::fscanf(theFile, "%g", value) != EOF;
}

bool InFile::getChar(char* value) {
    int c = std::fgetc(theFile);
    if (c == EOF) return false;
    *value = static_cast<char>(c);
    return true;
}

bool InFile::unGetChar(char value) {
    // The cast keeps a negative char from being taken as EOF.
    return std::ungetc(static_cast<unsigned char>(value), theFile) != EOF;
}

bool InFile::getLine_size(char* buffer, size_t size) {
    checkBuffer(buffer, size);
    int c = std::fgetc(theFile);
    while (c == ' ' || c == '\t')
        c = std::fgetc(theFile);
    size_t n = 0;
    // The copy stops at size - 1, leaving room for the NUL: with size 4, "hello" gives "hel", and
    // the 'l' is pushed back for the next read.
    for (; c != EOF && c != '\n' && n < size - 1; c = std::fgetc(theFile))
        buffer[n++] = static_cast<char>(c);
    buffer[n] = '\0';
    // At end of file the buffer still holds the partial line, but the answer is false.
    if (c == EOF) return false;
    // The line end, or the first character that did not fit, is left for
    // the next read.
    std::ungetc(c, theFile);
    return true;
}

bool InFile::skipLine() {
    int c = std::fgetc(theFile);
    while (c != EOF && c != '\n')
        c = std::fgetc(theFile);
    return c != EOF;
}

void InFile::drop() {
    // The handle is nulled so that unusableReason reports the object as having no file.
    if (theFile) std::fclose(theFile);
    theFile = nullptr;
    CohortObject::drop();
}

} // namespace cohort
