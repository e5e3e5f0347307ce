/*
 * Holds a window's archived size and position, each optional; setX_Y and setWidth_Height store the
 * pair and raise its flag, so only the parts that were set are written back. lispIn reads keyword
 * and value pairs from an archive list and hands each value to the matching setter. It stops at
 * the first malformed item and reports it as a WindowGeometryRecordError, keeping any pairs
 * already applied. lispOutShallow writes the flagged parts in the same keyword form, so reading
 * that text back sets the same flags.
 */
#include "tkwidgets/WindowGeometryRecord.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "collections/ArchiveExpressions.h"
#include "collections/List.h"
#include "collections/TypePredicates.h"
#include "defobj/ClassBuilder.h"
#include "defobj/Module.h"
#include "tkwidgets/widgetLayerInit.h"

namespace cohort {

COHORT_DEFINE_CLASS(WindowGeometryRecord) {
    c.using_();
    c.method<&WindowGeometryRecord::setX_Y>("setX:Y:");
    c.method<&WindowGeometryRecord::setWidth_Height>("setWidth:Height:");
    c.method<&WindowGeometryRecord::getX>("getX");
    c.method<&WindowGeometryRecord::getY>("getY");
    c.method<&WindowGeometryRecord::getWidth>("getWidth");
    c.method<&WindowGeometryRecord::getHeight>("getHeight");
    c.method<&WindowGeometryRecord::getPositionFlag>("getPositionFlag");
    c.method<&WindowGeometryRecord::getSizeFlag>("getSizeFlag");
    c.method<&WindowGeometryRecord::lispIn>("lispIn:");
    c.method<&WindowGeometryRecord::lispOutShallow>("lispOutShallow:");
    c.method<&WindowGeometryRecord::lispOutDeep>("lispOutDeep:");
    c.ivar<&WindowGeometryRecord::positionFlag>("positionFlag");
    c.ivar<&WindowGeometryRecord::sizeFlag>("sizeFlag");
    c.ivar<&WindowGeometryRecord::width>("width");
    c.ivar<&WindowGeometryRecord::height>("height");
    c.ivar<&WindowGeometryRecord::x>("x");
    c.ivar<&WindowGeometryRecord::y>("y");
}

void WindowGeometryRecord::setX_Y(int newX, int newY) {
    x = newX;
    y = newY;
    positionFlag = true;
}

void WindowGeometryRecord::setWidth_Height(unsigned newWidth, unsigned newHeight) {
    width = newWidth;
    height = newHeight;
    sizeFlag = true;
}

// The symbol is made on first use through makeWidgetErrorSymbols.
Error_c* windowGeometryRecordError() {
    if (!WindowGeometryRecordError) makeWidgetErrorSymbols();
    return WindowGeometryRecordError;
}

namespace {

const char* nameOf(id object) {
    return object ? object->name() : "nil";
}

// Anything that is not a list yields no members, so callers see it as the wrong count or as an
// empty record.
std::vector<id> membersOf(id list) {
    std::vector<id> members;
    if (listp(list))
        static_cast<List_any*>(list)->forEachMember([&](id m) { members.push_back(m); });
    return members;
}

#define RECORD_ERROR(...)                                                                          \
    raiseEventAt(windowGeometryRecordError(), "WindowGeometryRecordError", __func__, __FILE__,     \
                 __LINE__, __VA_ARGS__)

// An integer of the archive; anything else is reported, answering 0.
int integerOf(id object) {
    if (!valuep(object)) {
        RECORD_ERROR("Object is not a ArchiverValue (%s)", nameOf(object));
        return 0;
    }
    auto* value = static_cast<ArchiverValue_c*>(object);
    // Both the type and the range are checked: an archived 3000000000 has type 'i' but exceeds
    // INT_MAX, so it is reported and read as 0.
    if (value->getValueType() != 'i' || value->getLong() < INT_MIN || value->getLong() > INT_MAX) {
        RECORD_ERROR("Object is not an integer (%s)", nameOf(object));
        return 0;
    }
    return value->getInteger();
}

// The two numbers of "'(a b)"; false (reported) when it is not such a list.
bool numberPair(id list, const char* keyword, int* a, int* b) {
    // For '(10 20), a is 10 and b is 20; '(1 2 3) or a lone number is reported and nothing is set.
    std::vector<id> numbers = membersOf(list);
    if (numbers.size() != 2) {
        RECORD_ERROR("> %s: expected a list of two integers (%s)\n", keyword, nameOf(list));
        return false;
    }
    *a = integerOf(numbers.front());
    *b = integerOf(numbers.back());
    return true;
}

} // namespace

void WindowGeometryRecord::lispIn(id expressionList) {
    std::vector<id> items = membersOf(expressionList);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!keywordp(items[i])) {
            RECORD_ERROR("String expected (%s)\n", nameOf(items[i]));
            return;
        }
        const char* keyword = static_cast<ArchiverKeyword_c*>(items[i])->getKeywordName();
        bool size = std::strcmp(keyword, "size") == 0;
        if (!size && std::strcmp(keyword, "position") != 0) {
            RECORD_ERROR("Unknown keyword: `%s'\n", keyword);
            return;
        }
        // Skips past the value; a trailing keyword with nothing after it gets null, which
        // numberPair reports as not a pair.
        id value = i + 1 < items.size() ? items[++i] : nullptr;
        int a = 0, b = 0;
        if (!numberPair(value, keyword, &a, &b)) return;
        // A position may be negative, as for a window off the screen's left or top edge, but a
        // size is refused before the cast, so -1 never becomes a huge unsigned value.
        if (!size) {
            setX_Y(a, b);
        } else if (a < 0 || b < 0) {
            RECORD_ERROR("> size: width and height must not be negative (%d %d)\n", a, b);
            return;
        } else {
            setWidth_Height(static_cast<unsigned>(a), static_cast<unsigned>(b));
        }
    }
}

void WindowGeometryRecord::lispOutShallow(id stream) {
    // 128 bytes hold the keyword text and two numbers of at most eleven characters each; snprintf
    // truncates anything longer.
    char text[128];
    catC(stream, "(make-instance '");
    catC(stream, getTypeName());
    catC(stream, " ");
    // With only the size set to 640 x 480, the text is (make-instance 'WindowGeometryRecord
    // #:size '(640 480)).
    if (sizeFlag) {
        std::snprintf(text, sizeof text, " #:size '(%u %u)", width, height);
        catC(stream, text);
    }
    if (positionFlag) {
        std::snprintf(text, sizeof text, " #:position '(%d %d)", x, y);
        catC(stream, text);
    }
    catC(stream, ")");
}

// Nothing nested: deep is shallow.
void WindowGeometryRecord::lispOutDeep(id stream) {
    lispOutShallow(stream);
}

} // namespace cohort
