/*
 * Reads archive text from a C file one expression at a time, building lists, pairs, strings,
 * keywords, values and arrays in the stream's zone. `getExpr` resets the nesting depth and calls
 * `readExpr`, which looks at the first non-space character and hands off to the list, string,
 * hash-form or word readers. Every character goes through `next` and `back`, which keep `line` in
 * step and report it through `noteReadingLine`. Quotes, lists and arrays each count one level
 * against `archiveDepthLimit`, and malformed text goes to `archiveError`.
 */
#include "archive/InputStream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "collections/ArchiveExpressions.h"
#include "collections/CollectionsModule.h"
#include "collections/List.h"
#include "collections/String.h"
#include "collections/TypePredicates.h"
#include "defobj/ArchiveError.h"
#include "defobj/ClassBuilder.h"
#include "defobj/ValueText.h"

namespace cohort {

COHORT_DEFINE_CLASS(InputStream_c) {
    c.classMethod<&InputStream_c::create_setFileStream>("create:setFileStream:");
    c.creating();
    c.method<&InputStream_c::setFileStream>("setFileStream:");
    c.using_();
    c.method<&InputStream_c::getFileStream>("getFileStream");
    c.method<&InputStream_c::getExpr>("getExpr");
    c.method<&InputStream_c::getLine>("getLine");
}

// The file is set on the stream before `createEnd`, so the new stream can be read from at once.
id InputStream_c::create_setFileStream(Class* type, id aZone, FILE* file) {
    auto* stream = static_cast<InputStream_c*>(CreateDrop_s::createBegin(type, aZone));
    stream->fileStream = file;
    return stream->createEnd();
}

namespace {

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
// A word ends only at whitespace, a parenthesis or end of file; quotes and other punctuation
// inside it are kept.
bool endsWord(int c) {
    return c == EOF || isSpace(c) || c == '(' || c == ')';
}
bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

id makeExpressionString(id zone, const char* text, bool literal) {
    auto* s = static_cast<String_c*>(CreateDrop_s::createBegin(static_cast<Class*>(String), zone));
    s->setC(text);
    s->setLiteralFlag(literal);
    return s->createEnd();
}

id makeKeyword(id zone, const char* name) {
    auto* k = static_cast<ArchiverKeyword_c*>(
        CreateDrop_s::create(creationClass(ArchiverKeyword_c::classRecord()), zone));
    k->setKeywordName(name);
    return k;
}

} // namespace

int InputStream_c::next() {
    int c = std::getc(fileStream);
    if (c == '\n') noteReadingLine(++line);
    return c;
}

// EOF is never pushed back, because `ungetc` does nothing with it. Pushing back a newline undoes
// its count, so `line` stays right.
void InputStream_c::back(int c) {
    if (c == EOF) return;
    if (c == '\n') noteReadingLine(--line);
    std::ungetc(c, fileStream);
}

id InputStream_c::getExpr() {
    if (!fileStream) RAISE(InvalidArgument, "> input stream has no file\n");
    // Depth starts at zero for each top-level expression; a null return means end of file.
    depth = 0;
    noteReadingLine(line);
    return readExpr();
}

id InputStream_c::readExpr() {
    int c;
    do
        c = next();
    while (isSpace(c));
    if (c == EOF) return nullptr;
    switch (c) {
    // The quote mark is passed over and the next expression is returned unchanged. It still counts
    // one level, so a long run of quotes cannot recurse without a limit.
    case '\'': {
        if (++depth > archiveDepthLimit)
            archiveError("> archive text nested deeper than %d levels\n", archiveDepthLimit);
        id quoted = readExpr();
        --depth;
        return quoted;
    }
    case '(':
        return readList();
    // A closing parenthesis comes back as the `ArchiverEOL` marker, which tells `readList` that
    // its list is done.
    case ')':
        return ArchiverEOL;
    case '.':
        return ArchiverDot;
    case '"':
        return readString();
    case '#':
        return readHashForm();
    // Same as the "#:" form. The name can be empty if whitespace follows the colon.
    case ':': {
        std::string name;
        readWordText(next(), name);
        return makeKeyword(getZone(), name.c_str());
    }
    default:
        return readWord(c);
    }
}

id InputStream_c::readList() {
    if (++depth > archiveDepthLimit)
        archiveError("> archive text nested deeper than %d levels\n", archiveDepthLimit);
    // The line of the opening parenthesis is kept because `line` moves on while the items are
    // read.
    int startLine = line;
    auto* list = static_cast<List_any*>(CreateDrop_s::create(static_cast<Class*>(List), getZone()));
    noteExpressionLine(list, startLine);
    for (;;) {
        id item = readExpr();
        // A null item means the file ended before the closing parenthesis.
        if (!item) archiveError("unexpected EOF");
        if (item == ArchiverEOL) break;
        list->addLast(item);
    }
    --depth;
    // "(x . 5)" gives three items with the dot in the middle; they become one pair of x and 5, and
    // the list is dropped.
    if (list->count == 3 && list->atOffset(1) == ArchiverDot) {
        id pair = ArchiverPair_c::make(getZone(), list->getFirst(), list->getLast());
        noteExpressionLine(pair, startLine);
        list->drop();
        return pair;
    }
    // "(cons a b)" also becomes a pair, and the cons word and the list are dropped. Any other
    // count of arguments is an error.
    if (list->count > 0 && consWordp(list->getFirst())) {
        if (list->count != 3) archiveError("cons accepts only two arguments");
        id pair = ArchiverPair_c::make(getZone(), list->atOffset(1), list->getLast());
        noteExpressionLine(pair, startLine);
        static_cast<Object_s*>(list->getFirst())->drop();
        list->drop();
        return pair;
    }
    return list;
}

// Up to the next unescaped double quote. A backslash escapes a double quote
// or a backslash; before any other character it stands for itself, as it
// did when strings were written without escapes.
id InputStream_c::readString() {
    std::string text;
    for (;;) {
        int c = next();
        // End of file before the closing quote is an error.
        if (c == EOF) archiveError("wrong type");
        if (c == '"') break;
        if (c == '\\') {
            int d = next();
            if (d == '"' || d == '\\')
                c = d;
            else
                back(d);
        }
        text += static_cast<char>(c);
    }
    return makeExpressionString(getZone(), text.c_str(), true);
}

id InputStream_c::readHashForm() {
    int c = next();
    if (c == ':') {
        std::string name;
        readWordText(next(), name);
        return makeKeyword(getZone(), name.c_str());
    }
    // "#2((1 2) (3 4))": the digits are only range-checked, and the expression after them goes to
    // `ArchiverArray_c::make`.
    if (isDigit(c)) {
        unsigned long long rank = 0;
        for (; isDigit(c); c = next()) {
            rank = rank * 10 + static_cast<unsigned>(c - '0');
            // The check runs after each digit, so the 64-bit total cannot overflow before it is
            // tested.
            if (rank > UINT32_MAX) archiveError("Unable to scan array dimensions [ret = %d]", 0);
        }
        back(c);
        if (++depth > archiveDepthLimit)
            archiveError("> archive text nested deeper than %d levels\n", archiveDepthLimit);
        id nested = readExpr();
        --depth;
        return ArchiverArray_c::make(getZone(), nested);
    }
    if (c == '\\') return readCharacter();
    // #t and #f read as char values 1 and 0.
    if (c == 't' || c == 'f') {
        auto* value = ArchiverValue_c::make(getZone(), 'C');
        value->value.ch = c == 't';
        return value;
    }
    archiveError("Unknown `#' form");
    return nullptr;
}

id InputStream_c::readCharacter() {
    int c = next();
    if (c == EOF) archiveError("Unable to scan octal character value");
    auto* value = ArchiverValue_c::make(getZone(), 'C');
    if (c >= '0' && c <= '3') {
        unsigned code = 0;
        for (int digits = 0; c >= '0' && c <= '7'; c = next(), ++digits)
            if (digits < 11) code = code * 8 + static_cast<unsigned>(c - '0');
        back(c);
        value->value.ch = static_cast<unsigned char>(code & 0xFF);
    } else {
        value->value.ch = static_cast<unsigned char>(c);
    }
    return value;
}

void InputStream_c::readWordText(int first, std::string& word) {
    for (int c = first;; c = next()) {
        if (endsWord(c)) {
            // The ending character is pushed back so a closing parenthesis stays for `readList`.
            back(c);
            return;
        }
        word += static_cast<char>(c);
    }
}

id InputStream_c::readWord(int first) {
    std::string word;
    readWordText(first, word);
    if (first == 'n' || first == 'N') {
        // Every word starting with n or N must be "nil" or "Nil", so a word such as "name" raises
        // an error.
        if (word.compare(1, std::string::npos, "il") != 0) archiveError("expecting nil or Nil");
        return ArchiverValue_c::make(getZone(), '@');
    }
    NumberKind kind = numberKind(word);
    if (kind == NumberKind::None) return makeExpressionString(getZone(), word.c_str(), false);
    // The word holds only digits, a leading '-', points and a last F0 or
    // D0: what the number starts with is the number. A word with no digits
    // up front ("-", ".", "-D0") reads as zero.
    ValueRules prefix;
    prefix.tail = ValueTail::Ignore;
    TypedValue number;
    if (kind == NumberKind::Integer) {
        auto* value = ArchiverValue_c::make(getZone(), 'i');
        // The word is read as signed 64-bit first. A positive word out of that range is read again
        // as unsigned, so 18446744073709551615 keeps its bits in `value.i`. A negative word out of
        // range is an error, and other faults read as 0.
        ValueFault fault = parseValue('q', word.c_str(), &number, prefix);
        // An unsigned long written with %lu keeps its bits.
        if (fault == ValueFault::OutOfRange && word[0] != '-')
            fault = parseValue('Q', word.c_str(), &number, prefix);
        if (fault == ValueFault::OutOfRange) archiveError("Could not convert to long");
        value->value.i = fault == ValueFault::None ? number.v.i : 0;
        return value;
    }
    // The Float kind reads as a float and the other numeric kind as a double.
    char code = kind == NumberKind::Float ? 'f' : 'd';
    auto* value = ArchiverValue_c::make(getZone(), code);
    bool read = parseValue(code, word.c_str(), &number, prefix) == ValueFault::None;
    // Too large a number reads as an infinity: refused (no word spells one).
    if (read && std::isinf(number.asDouble())) archiveError("Could not convert to double");
    // A word that does not parse reads as 0.
    if (code == 'f') value->value.f = read ? number.v.f : 0;
    else value->value.d = read ? number.v.d : 0;
    return value;
}

} // namespace cohort
