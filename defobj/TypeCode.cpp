/*
 * Answers questions about type-code strings: size and alignment from a table of basic codes, array
 * dimensions read from "[N" prefixes, building array codes, visiting array elements in row-major
 * order, mapping run-time type names to codes, and skipping one whole code. readDimension is the
 * shared parser used by the size, alignment, rank and dimension routines. An unknown code or an
 * unreadable dimension raises InvalidArgument, which ends the program or the current call from
 * text.
 */
#include "defobj/TypeCode.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "defobj/Symbol.h"

namespace cohort {

namespace {

struct Basic {
    char code;
    size_t size;
    size_t align;
};

// 'l', 'L', '*' and '@' follow the platform; any code not listed here, such as 'q', ':', '^' or
// '{', raises in basicOf.
constexpr Basic basics[] = {
    {'c', 1, 1},
    {'C', 1, 1},
    {'s', 2, 2},
    {'S', 2, 2},
    {'i', 4, 4},
    {'I', 4, 4},
    {'l', sizeof(long), alignof(long)},
    {'L', sizeof(unsigned long), alignof(unsigned long)},
    {'f', 4, 4},
    {'d', 8, 8},
    {'*', sizeof(char*), alignof(char*)},
    {'@', sizeof(void*), alignof(void*)},
};

// Matches the first character only, so the "i" in "i]" counts as 'i'; a null code raises.
const Basic& basicOf(const char* type) {
    for (const Basic& b : basics)
        if (type && b.code == *type) return b;
    RAISE(InvalidArgument, "> type code `%s' has no size in this toolkit\n", type ? type : "(null)");
    // Satisfies the return type; the raise above never returns.
    std::abort(); // not reached: errors end the program
}

// Reads "[N" at `type`: answers N and sets `rest` to what follows it.
unsigned readDimension(const char* type, const char** rest) {
    // `type` points at '[', so the digits start one character later; for "[3[4i]]" this answers 3
    // and rest becomes "[4i]]".
    const char* digits = type + 1;
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(digits, &end, 10);
    // Raises on missing digits, on overflow of strtoull, or on a value above UINT32_MAX.
    if (end == digits || errno == ERANGE || n > UINT32_MAX)
        RAISE(InvalidArgument, "Value out of range [%s]", digits);
    *rest = end;
    return static_cast<unsigned>(n);
}

} // namespace

size_t typeSize(const char* type) {
    // Multiplies down the dimensions: "[3[4i]]" gives 3 * (4 * 4) = 48; trailing ']' are never
    // read.
    if (type && *type == '[') {
        const char* rest;
        size_t n = readDimension(type, &rest);
        return n * typeSize(rest);
    }
    return basicOf(type).size;
}

size_t typeAlignment(const char* type) {
    while (type && *type == '[') readDimension(type, &type);
    return basicOf(type).align;
}

size_t alignOffset(size_t offset, size_t alignment) {
    if (alignment <= 1) return offset;
    // For offset 5 and alignment 4, over is 1 and the answer is 8; alignments of 0 or 1 leave the
    // offset unchanged.
    size_t over = offset % alignment;
    return over ? offset + (alignment - over) : offset;
}

unsigned get_rank(const char* type) {
    unsigned rank = 0;
    // Counts the leading "[N" prefixes; a non-array code or null has rank 0.
    while (type && *type == '[') {
        ++rank;
        readDimension(type, &type);
    }
    return rank;
}

const char* fill_dims(const char* type, unsigned* dims) {
    unsigned d = 0;
    while (type && *type == '[') dims[d++] = readDimension(type, &type);
    return type;
}

// Base "i", rank 2, dims {3, 4} gives "[3[4i]]".
std::string arrayTypeCode(const char* baseType, unsigned rank, const unsigned* dims) {
    std::string code;
    for (unsigned d = 0; d < rank; ++d) {
        code += '[';
        code += std::to_string(dims[d]);
    }
    code += baseType;
    code.append(rank, ']');
    return code;
}

namespace {

// `offset` is shared by every level and counts elements, not bytes. For dims {2, 3}: startDim 0,
// startDim 1, elements 0 to 2, endDim 1, startDim 1, elements 3 to 5, endDim 1, endDim 0. A
// dimension of size 0 opens and closes with no elements.
void walkDimension(const std::vector<unsigned>& dims, unsigned d, size_t& offset,
                   const ArrayWalk& walk) {
    if (walk.startDim) walk.startDim(walk.context, d);
    for (unsigned i = 0; i < dims[d]; ++i) {
        if (d + 1 == dims.size()) {
            if (walk.element) walk.element(walk.context, offset);
            ++offset;
        } else {
            walkDimension(dims, d + 1, offset, walk);
        }
    }
    if (walk.endDim) walk.endDim(walk.context, d);
}

} // namespace

void walkArray(const char* type, const ArrayWalk& walk) {
    std::vector<unsigned> dims(get_rank(type));
    // A non-array code makes no callback at all.
    if (dims.empty()) return;
    fill_dims(type, dims.data());
    size_t offset = 0;
    walkDimension(dims, 0, offset, walk);
}

namespace {

struct TypeName {
    const char* name;
    const char* code;
};

// 'c' and 'C' have no name here, so typeNameForTypeCode answers null for them.
constexpr TypeName typeNames[] = {
    {"short", "s"}, {"unsigned short", "S"}, {"int", "i"},      {"unsigned", "I"},
    {"long", "l"},  {"unsigned long", "L"},  {"float", "f"},    {"double", "d"},
    {"string", "*"}, {"object", "@"},
};

} // namespace

const char* typeCodeForTypeName(const char* name) {
    if (!name) return nullptr;
    for (const TypeName& t : typeNames)
        if (std::strcmp(t.name, name) == 0) return t.code;
    return nullptr;
}

const char* typeNameForTypeCode(const char* type) {
    if (!type || !*type) return nullptr;
    for (const TypeName& t : typeNames)
        if (t.code[0] == type[0]) return t.name;
    return nullptr;
}

const char* skipTypeCode(const char* type) {
    if (!type || !*type) return type;
    while (*type == 'r') ++type; // qualifiers
    switch (*type) {
    case '@':
        ++type;
        // A quoted class name after '@' is skipped; an unterminated quote runs to the end of the
        // text.
        if (*type == '"') {
            const char* close = std::strchr(type + 1, '"');
            type = close ? close + 1 : type + std::strlen(type);
        }
        return type;
    case '^':
        return skipTypeCode(type + 1);
    case '[': {
        ++type;
        while (*type >= '0' && *type <= '9') ++type;
        type = skipTypeCode(type);
        return *type == ']' ? type + 1 : type;
    }
    case '{':
    case '(': {
        char close = *type == '{' ? '}' : ')';
        // Counts every bracket of either kind, and answers only when the depth returns to 0 on a
        // closer of the opening's kind; quoted field names are skipped so brackets inside them do
        // not count. "{a=i}" answers the text after '}', and an unterminated structure answers its
        // end.
        int depth = 0;
        for (; *type; ++type) {
            if (*type == '"') {
                const char* end = std::strchr(type + 1, '"');
                if (!end) return type + std::strlen(type);
                type = end;
            } else if (*type == '{' || *type == '(') {
                ++depth;
            } else if (*type == '}' || *type == ')') {
                if (--depth == 0 && *type == close) return type + 1;
            }
        }
        return type;
    }
    default:
        // Any other code is one character.
        return type + 1;
    }
}

} // namespace cohort
