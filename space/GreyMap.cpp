#include "space/GreyMap.h"

#include <climits>

#include "simtools/InFile.h"
#include "space/Discrete2d.h"

namespace cohort {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The next decimal integer of the file: blanks and "#" comments (to the end
// of the line, as grey-map writers put them in headers) are skipped, a sign
// may come first, and a number beyond the range of int is held at its end
// of the range. False at end of file or at text that is not a number.
bool readInteger(InFile* file, long* out) {
    char c;
    for (;;) {
        if (!file->getChar(&c)) return false;
        if (c == '#') {
            while (file->getChar(&c) && c != '\n') {
            }
            continue;
        }
        if (!isBlank(c)) break;
    }
    bool negative = c == '-';
    if ((c == '-' || c == '+') && !file->getChar(&c)) return false;
    if (!isDigit(c)) return false;
    long value = 0;
    bool more;
    do {
        // Past INT_MAX the digits only lengthen the number: stop growing.
        if (value <= INT_MAX) value = value * 10 + (c - '0');
        more = file->getChar(&c);
    } while (more && isDigit(c));
    if (more) file->unGetChar(c);
    *out = negative ? (value > -static_cast<long>(INT_MIN) ? INT_MIN : -value)
                    : (value > INT_MAX ? INT_MAX : value);
    return true;
}

// One value per cell, row after row; false when the data ends first.
bool readCells(Discrete2d* target, InFile* file) {
    unsigned xs = target->getSizeX(), ys = target->getSizeY();
    for (unsigned y = 0; y < ys; ++y)
        for (unsigned x = 0; x < xs; ++x) {
            long v;
            if (!readInteger(file, &v)) return false;
            target->putValue_atX_Y(v, x, y);
        }
    return true;
}

void ranOutOfData() {
    RAISE(WarningMessage, "Ran out of data reading PGM file. Aborting.\n");
}

} // namespace

int readGreyMap(Discrete2d* target, InFile* file) {
    char magic[2] = {};
    if (!file->getChar(&magic[0]) || !file->getChar(&magic[1]) || magic[0] != 'P' ||
        magic[1] != '2')
        RAISE(WarningMessage, "File is not in PGM ascii format. Faking it.\n");

    long width, height, maximum;
    if (!readInteger(file, &width) || !readInteger(file, &height)) {
        ranOutOfData();
        return 0;
    }
    if (width != static_cast<long>(target->getSizeX()) ||
        height != static_cast<long>(target->getSizeY()))
        RAISE(WarningMessage, "PGM File is not the right size. Faking it.\n");
    if (!readInteger(file, &maximum)) {
        ranOutOfData();
        return 0;
    }

    if (target->hasCells() && !readCells(target, file)) ranOutOfData();
    return maximum < INT_MAX ? static_cast<int>(maximum) + 1 : INT_MAX;
}

bool writeGreyMap(const Discrete2d* source, std::FILE* file, long leastMaximum) {
    source->readyCells();
    unsigned xs = source->getSizeX(), ys = source->getSizeY();
    long maximum = leastMaximum > 1 ? leastMaximum : 1;
    if (source->hasCells())
        for (unsigned y = 0; y < ys; ++y)
            for (unsigned x = 0; x < xs; ++x)
                if (source->getValueAtX_Y(x, y) > maximum) maximum = source->getValueAtX_Y(x, y);
    // Readers take grey values up to INT_MAX.
    if (maximum > INT_MAX) maximum = INT_MAX;
    std::fprintf(file, "P2\n%u %u\n%ld\n", xs, ys, maximum);
    if (source->hasCells())
        for (unsigned y = 0; y < ys; ++y) {
            int column = 0;
            for (unsigned x = 0; x < xs; ++x) {
                long v = source->getValueAtX_Y(x, y);
                v = v < 0 ? 0 : v > maximum ? maximum : v;
                char word[24];
                int n = std::snprintf(word, sizeof word, "%ld", v);
                if (column > 0 && column + 1 + n > 70) {
                    std::fputc('\n', file);
                    column = 0;
                }
                if (column > 0) {
                    std::fputc(' ', file);
                    ++column;
                }
                std::fputs(word, file);
                column += n;
            }
            std::fputc('\n', file);
        }
    return !std::ferror(file);
}

} // namespace cohort
