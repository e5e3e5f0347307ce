/*
 * Writes an archive expression tree back as text through the stream helpers `catC` and the
 * `lispOut` functions. `writeExpression` picks a form by the kind of node (string, list, pair,
 * keyword, value, array), recursing into lists and pairs. Arrays are laid out one dimension at a
 * time by `writeArrayDimension`, and every number goes through `writeDatum`. `lispOutExpression`
 * starts with quoting off, so a bare word at the top level gets no quote mark.
 */
#include "archive/ExpressionOut.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "collections/ArchiveExpressions.h"
#include "collections/CollectionsModule.h"
#include "collections/List.h"
#include "collections/String.h"
#include "collections/TypePredicates.h"
#include "defobj/LispOut.h"

namespace cohort {

// ---- Expressions -----------------------------------------------------------------------

namespace {

// A value of the reader's types ('i' or 'q', 'f', 'd', 'C') as a variable of
// that type is written; anything else as nil.
void writeDatum(id stream, char code, const char* at) {
    // The `code &&` test is needed because `strchr` also matches the terminating NUL, so a zero
    // code would otherwise pass as a known type.
    if (code && std::strchr("iqfdC", code)) {
        const char type[2] = {code, 0};
        lispOutValue(stream, type, at);
    } else {
        catC(stream, "nil");
    }
}

// Writes dimension `d` as one parenthesized group and recurses for the inner dimensions. `next` is
// shared by all calls, so the flat data is read in order: dims {2,3} give ((a b c) (d e f)) as
// `next` runs from 0 to 5.
void writeArrayDimension(id stream, const ArchiverArray_c* array, unsigned d, unsigned& next) {
    catC(stream, "(");
    for (unsigned i = 0; i < array->getDims()[d]; ++i) {
        if (i) catC(stream, " ");
        if (d + 1 < array->getRank())
            writeArrayDimension(stream, array, d + 1, next);
        else
            writeDatum(stream, array->getElementType(),
                       static_cast<const char*>(array->getData()) +
                           size_t{next++} * array->getElementSize());
    }
    catC(stream, ")");
}

} // namespace

namespace {

// `quoteWords`: a bare word is written with the quote mark the archive
// puts before names ('Params, 'int), which the reader passes over.
void writeExpression(id stream, id expression, bool quoteWords) {
    if (stringp(expression)) {
        auto* s = static_cast<String_c*>(expression);
        // Strings the reader took from double quotes carry the literal flag and are quoted again;
        // any other string is a bare word.
        if (s->getLiteralFlag()) {
            lispOutQuoted(stream, s->getC());
        } else {
            if (quoteWords) catC(stream, "'");
            lispOutWord(stream, s->getC());
        }
    } else if (listp(expression)) {
        catC(stream, "(");
        bool first = true;
        static_cast<List_any*>(expression)->forEachMember([&](id item) {
            if (!first) catC(stream, " ");
            // The reader's dot marker is written back as a bare dot, so a dotted list keeps its
            // form.
            if (item == ArchiverDot)
                catC(stream, ".");
            else
                writeExpression(stream, item, !first); // the head is the function
            first = false;
        });
        catC(stream, ")");
    } else if (pairp(expression)) {
        auto* pair = static_cast<ArchiverPair_c*>(expression);
        // A pair is always written in the cons form, which the reader turns back into a pair; both
        // parts are quoted as words.
        catC(stream, "(cons ");
        writeExpression(stream, pair->getCar(), true);
        catC(stream, " ");
        writeExpression(stream, pair->getCdr(), true);
        catC(stream, ")");
    } else if (keywordp(expression)) {
        catC(stream, "#:");
        catC(stream, static_cast<ArchiverKeyword_c*>(expression)->getKeywordName());
    } else if (valuep(expression)) {
        auto* value = static_cast<ArchiverValue_c*>(expression);
        // Each type in the width the reader keeps it in.
        switch (value->getValueType()) {
        case 'i': {
            // Integers are widened to 64 bits and written as 'q', the width the reader parses
            // integer words in.
            int64_t q = value->getLong();
            writeDatum(stream, 'q', reinterpret_cast<const char*>(&q));
            break;
        }
        case 'f': {
            float f = value->getFloat();
            writeDatum(stream, 'f', reinterpret_cast<const char*>(&f));
            break;
        }
        case 'd': {
            double d = value->getDouble();
            writeDatum(stream, 'd', reinterpret_cast<const char*>(&d));
            break;
        }
        case 'C': {
            unsigned char c = value->getChar();
            writeDatum(stream, 'C', reinterpret_cast<const char*>(&c));
            break;
        }
        default:
            catC(stream, "nil");
            break;
        }
    } else if (arrayp(expression)) {
        auto* array = static_cast<ArchiverArray_c*>(expression);
        char head[16];
        // The form is "#", the rank, then nested lists, e.g. #2((1 2) (3 4)); a rank of 0 writes
        // only "#0".
        std::snprintf(head, sizeof head, "#%u", array->getRank());
        catC(stream, head);
        unsigned next = 0;
        if (array->getRank()) writeArrayDimension(stream, array, 0, next);
    } else {
        // Any other object raises SaveError naming the object, or nil for null.
        RAISE(SaveError, "> %s is not part of an archive expression\n",
              expression ? expression->name() : "nil");
    }
}

} // namespace

void lispOutExpression(id stream, id expression) {
    writeExpression(stream, expression, false);
}

} // namespace cohort
