/*
 * Builds objects and classes from parsed archive expressions. lispIn takes a list headed by
 * "make-instance", "make-objc" or "make-class" and a type name, and treats the rest as a
 * keyword/value pair list. For an instance it goes through the type's createBegin:, lispInCreate:,
 * createEnd and lispIn: messages; for a class it goes through lispInClass. lispInIvars writes pair
 * values straight into instance variables by their type codes, building nested objects by calling
 * lispIn again. The lispIn* readers take the next item from an index over such a list, and
 * BuildDepth bounds the nesting of all these calls.
 */
#include "collections/LispIn.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "collections/ArchiveExpressions.h"
#include "collections/CollectionsModule.h"
#include "collections/List.h"
#include "collections/String.h"
#include "collections/TypePredicates.h"
#include "defobj/ArchiveError.h"
#include "defobj/Module.h"
#include "defobj/Zone.h"

namespace cohort {

namespace {

// Building follows the nesting of the text, which the reader bounds; a
// build started from C++ on a deeper structure is bounded here too.
int buildDepth = 0;

struct BuildDepth {
    // Counted only once constructed, so that a build an error ended (from
    // text: unwound) leaves the count as it found it.
    BuildDepth() {
        // The limit is checked before counting, so with archiveDepthLimit builds already open the
        // next lispIn is refused and the count stays where it was.
        if (buildDepth >= archiveDepthLimit)
            archiveError("> archive text nested deeper than %d levels\n", archiveDepthLimit);
        ++buildDepth;
    }
    ~BuildDepth() { --buildDepth; }
};

// The caller must already have checked stringp: the cast does no check of its own.
const char* textOf(id string) {
    return static_cast<String_c*>(string)->getC();
}

// The members of an expression list, for walking by position.
std::vector<id> itemsOf(id list) {
    std::vector<id> items;
    // A non-list gives an empty vector, so lispInIvars sets nothing and ivarDeclarations declares
    // no variables.
    if (!listp(list)) return items;
    items.reserve(static_cast<List_any*>(list)->count);
    static_cast<List_any*>(list)->forEachMember([&](id m) { items.push_back(m); });
    return items;
}

// Gives error texts a name even for a missing item.
const char* nameOf(id object) {
    return object ? object->name() : "nil";
}

id makeInstance(id aZone, const char* typeName, id pairs) {
    id type = archiveTypeNamed(typeName);
    if (!type) archiveError("> type `%s' not found", typeName);
    if (!archiveBuildsType(type))
        archiveError("> type `%s' cannot be built from an archive\n", typeName);
    // Each step may answer a different object, so `object` is reassigned. The same pair list is
    // read twice: by lispInCreate: while creating, and by lispIn: once the object is complete.
    id object = type->perform_with(MSG("createBegin:"), aZone);
    if (!object) archiveError("> type `%s' cannot be instantiated\n", typeName);
    object = object->perform_with(MSG("lispInCreate:"), pairs);
    object = object->perform(MSG("createEnd"));
    object->perform_with(MSG("lispIn:"), pairs);
    return object;
}

} // namespace

id lispIn(id aZone, id expression) {
    BuildDepth depth;
    if (!listp(expression)) archiveError("> expr not a list");
    noteBuildingExpression(expression);
    auto* list = static_cast<List_any*>(expression);
    // An empty list leaves head null, which fails the stringp check below with the same error as a
    // non-string head.
    id head = list->count ? list->getFirst() : nullptr;
    if (!stringp(head)) archiveError("> makeExprObj not a string");
    const char* function = textOf(head);
    // "make-objc" is accepted as another spelling of "make-instance".
    bool instance =
        std::strcmp(function, "make-instance") == 0 || std::strcmp(function, "make-objc") == 0;
    bool makeClass = std::strcmp(function, "make-class") == 0;
    if (!instance && !makeClass)
        archiveError("> makeExprObj not \"make-instance\" or \"make-class\" (%s)\n", function);
    id type = list->count > 1 ? list->atOffset(1) : nullptr;
    if (!stringp(type)) archiveError("> argument not a string");
    // `name` keeps its own copy of the type text, apart from the element that is taken off the
    // list next.
    std::string name = textOf(type);
    // The pair list is the expression without its first two elements: they
    // are taken off while it is built, and put back, also when an error
    // from text ends the build (the archiver writes an entry it could not
    // build back as it was read).
    list->removeFirst();
    list->removeFirst();
    // The destructor runs when lispIn leaves, after the build returns or while an error unwinds.
    // It calls addFirst(type) and then addFirst(head), which restores the order (head type
    // pairs...).
    struct PutBack {
        List_any* list;
        id head, type;
        ~PutBack() {
            list->addFirst(type);
            list->addFirst(head);
        }
    } putBack{list, head, type};
    return instance ? makeInstance(aZone, name.c_str(), list) : lispInClass(name.c_str(), list);
}

// ---- Walking an expression ---------------------------------------------------------------

namespace {

// A null index and an exhausted one, where next answers nil, both give the "found nothing" error.
id nextItem(Index_any* index, const char* what) {
    id item = index ? index->next() : nullptr;
    if (!item) archiveError("> expected %s, found nothing\n", what);
    return item;
}

} // namespace

bool lispInBoolean(Index_any* index) {
    id item = nextItem(index, "a boolean");
    if (!valuep(item)) archiveError("> expected a boolean, found %s\n", nameOf(item));
    // Any archived value is accepted here, and getBoolean converts it; only lispInInteger checks
    // the value type.
    return static_cast<ArchiverValue_c*>(item)->getBoolean();
}

int lispInInteger(Index_any* index) {
    id item = nextItem(index, "an integer");
    if (!valuep(item) || static_cast<ArchiverValue_c*>(item)->getValueType() != 'i')
        archiveError("> expected an integer, found %s\n", nameOf(item));
    return static_cast<ArchiverValue_c*>(item)->getInteger();
}

// The answer points into the String object's text, so it is valid only while that string lives.
const char* lispInString(Index_any* index) {
    id item = nextItem(index, "a string");
    if (!stringp(item)) archiveError("> expected a string, found %s\n", nameOf(item));
    return textOf(item);
}

const char* lispInKeyword(Index_any* index) {
    id item = nextItem(index, "a keyword");
    if (!keywordp(item)) archiveError("> expected a keyword, found %s\n", nameOf(item));
    return static_cast<ArchiverKeyword_c*>(item)->getKeywordName();
}

// ---- Instance variables ----------------------------------------------------------------

namespace {

// Every caller relies on this never returning, because control runs on past its call sites, for
// example from one switch case into the next.
[[noreturn]] void misfit(const Ivar& v, const char* what) {
    archiveError("> %s does not fit ivar `%s' of type %s\n", what, v.name.c_str(), v.type.c_str());
    std::abort(); // not reached: errors end the program
}

// memcpy writes the bytes of `value` at an address that need not be aligned for T.
template <class T> void put(char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// An integer into a variable of integer code `code`, refused when it fits
// neither the signed nor the unsigned range of the variable's width.
void putInteger(const Ivar& v, char* at, int64_t n) {
    char code = v.type[0];
    // A bool variable stores 1 for any nonzero integer, for example 5 becomes 1, whatever its
    // code.
    if (v.isBool) return put(at, static_cast<unsigned char>(n != 0));
    // The accepted range is the union of the signed and unsigned ranges of the width. For 'I', -1
    // passes and is stored as 0xFFFFFFFF, while 4294967296 is refused.
    auto fits = [&](int64_t lo, int64_t hi) {
        if (n < lo || n > hi) misfit(v, "integer out of range");
    };
    switch (code) {
    case 'c':
    case 'C':
        fits(INT8_MIN, UINT8_MAX);
        return put(at, static_cast<uint8_t>(n));
    case 's':
    case 'S':
        fits(INT16_MIN, UINT16_MAX);
        return put(at, static_cast<uint16_t>(n));
    case 'i':
    case 'I':
        fits(INT32_MIN, UINT32_MAX);
        return put(at, static_cast<uint32_t>(n));
    // These codes are written as eight bytes with no range check, since any int64 value fits.
    case 'l':
    case 'L':
    case 'q':
    case 'Q':
        return put(at, static_cast<uint64_t>(n));
    // An integer given to a floating-point variable is converted to that type.
    case 'f':
        return put(at, static_cast<float>(n));
    case 'd':
        return put(at, static_cast<double>(n));
    default:
        misfit(v, "an integer");
    }
}

bool isIntegerCode(char code) {
    return std::strchr("cCsSiIlLqQ", code) != nullptr;
}

void putValue(const Ivar& v, char* at, ArchiverValue_c* value) {
    char code = v.type[0];
    switch (value->getValueType()) {
    // Floating values go only into 'd' or 'f' variables. A double value put into a float variable
    // is narrowed through getFloat.
    case 'd':
    case 'f':
        if (code == 'd') return put(at, value->getDouble());
        if (code == 'f') return put(at, value->getFloat());
        misfit(v, "a floating-point value");
    case '@':
        // An archived nil becomes a null pointer in an object, class or text variable.
        if (code == '@' || code == '#' || code == '*') return put(at, static_cast<void*>(nullptr));
        misfit(v, "nil");
    case 'C':
        // A character goes directly into a char variable. A bool char, or any wider integer
        // variable, goes through putInteger, so the bool gets 0 or 1.
        if ((code == 'c' || code == 'C') && !v.isBool) return put(at, value->getChar());
        if (isIntegerCode(code)) return putInteger(v, at, value->getChar());
        misfit(v, "a character");
    case 'i':
        // putInteger also converts for 'f' and 'd' variables, so an archived 3 can fill a double.
        if (isIntegerCode(code) || code == 'f' || code == 'd')
            return putInteger(v, at, value->getLong());
        misfit(v, "an integer");
    default:
        archiveError("Unknown value type `%c'", value->getValueType());
    }
}

// An array of numbers into an array variable with as many elements; each
// element is converted to the variable's element type.
void putArray(const Ivar& v, char* at, ArchiverArray_c* array) {
    if (v.type[0] != '[') misfit(v, "an array");
    // fill_dims fills one extent per rank and answers the element code after them, so a [3][4]
    // double variable gives dims {3,4} and base "d".
    unsigned rank = get_rank(v.type.c_str());
    std::vector<unsigned> dims(rank);
    const char* base = fill_dims(v.type.c_str(), dims.data());
    uint64_t count = 1;
    for (unsigned d : dims)
        count *= d;
    // The element count must match exactly, 12 in that example, and the element code must be
    // numeric or an object.
    if (count != array->getElementCount() || !*base || !std::strchr("cCsSiIlLqQfd@", *base))
        misfit(v, "an array of another shape");
    size_t size = typeSize(base);
    // A bool flag of false, so array elements never get the 0-or-1 rule.
    Ivar element{v.name, base, 0, false};
    const char* data = static_cast<const char*>(array->getData());
    // The source and the destination advance by their own element sizes, which can differ, for
    // example archived ints put into a double array.
    for (uint64_t i = 0; i < count; ++i, at += size) {
        const char* from = data + i * array->getElementSize();
        int64_t n = 0;
        double x = 0;
        // Each source element is read both as an integer and as a double, and the destination code
        // picks one. A float of 2.7 gives n = 2, truncated toward zero.
        switch (array->getElementType()) {
        case 'i': {
            int k;
            std::memcpy(&k, from, sizeof k);
            n = k, x = k;
            break;
        }
        case 'C':
            n = static_cast<unsigned char>(*from), x = static_cast<double>(n);
            break;
        case 'f': {
            float f;
            std::memcpy(&f, from, sizeof f);
            x = f, n = static_cast<int64_t>(f);
            break;
        }
        case 'd':
            std::memcpy(&x, from, sizeof x), n = static_cast<int64_t>(x);
            break;
        // For a nil element, n and x stay 0.
        default:
            break; // nil
        }
        if (*base == '@')
            put(at, static_cast<void*>(nullptr));
        else if (*base == 'd')
            put(at, x);
        else if (*base == 'f')
            put(at, static_cast<float>(x));
        else
            putInteger(element, at, n);
    }
}

char* copyTextIn(Object_s* object, const char* text) {
    // n counts the terminator, so the copy is a complete C string in the object's zone.
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(object->getZone()->allocBlock(n));
    std::memcpy(copy, text, n);
    return copy;
}

void putText(Object_s* object, const Ivar& v, char* at, const char* text) {
    char code = v.type[0];
    if (code == '*') {
        char* old;
        std::memcpy(&old, at, sizeof old);
        // Texts of archived classes are theirs to release; a compiled class
        // may not own what its variable held, so that is left alone. Either
        // is asked for its allocations at drop, where an owner releases it.
        if (old && archivedClassRecord(object->isa))
            object->getZone()->freeBlock_blockSize(old, std::strlen(old) + 1);
        object->zbits |= ZoneBitAllocations;
        return put(at, copyTextIn(object, text));
    }
    // Numbers without a decimal form.
    if (code == 'd' || code == 'f') {
        double x = 0;
        // Only these three exact spellings are read as numbers. Any other text, such as "1.5"
        // archived as a string, is refused.
        if (std::strcmp(text, "nan") == 0)
            x = NAN;
        else if (std::strcmp(text, "inf") == 0)
            x = INFINITY;
        else if (std::strcmp(text, "-inf") == 0)
            x = -INFINITY;
        else
            misfit(v, "a string");
        return code == 'd' ? put(at, x) : put(at, static_cast<float>(x));
    }
    misfit(v, "a string");
}

} // namespace

void lispInIvars(Object_s* object, id pairList) {
    std::vector<id> items = itemsOf(pairList);
    // The pair list is returned from early when it is empty, before the keeps-its-variables check,
    // so such a class still accepts an archive with no pairs.
    if (items.empty()) return;
    if (toolkitKeepsIvars(object->isa))
        archiveError("> class %s keeps its variables to itself: they cannot be set from an "
                     "archive\n",
                     object->isa->name);
    // Items are read in keyword/value pairs. A trailing keyword with no value raises "missing
    // value".
    for (size_t i = 0; i < items.size(); i += 2) {
        id key = items[i];
        if (!keywordp(key)) archiveError("expecting keyword [%s]", nameOf(key));
        if (i + 1 >= items.size()) archiveError("missing value");
        id value = items[i + 1];
        const char* name = static_cast<ArchiverKeyword_c*>(key)->getKeywordName();
        const Ivar* v = object->isa->findIvar(name);
        if (!v) archiveError("could not find ivar `%s'", name);
        // The variable is written in place at its offset within the object.
        char* at = reinterpret_cast<char*>(object) + v->offset;
        // The kind of value decides the writer: an array, a single value, a text, or a nested
        // expression.
        if (arrayp(value)) {
            putArray(*v, at, static_cast<ArchiverArray_c*>(value));
        } else if (valuep(value)) {
            putValue(*v, at, static_cast<ArchiverValue_c*>(value));
        } else if (stringp(value)) {
            putText(object, *v, at, textOf(value));
        } else if (listp(value)) {
            id first = static_cast<List_any*>(value)->count
                           ? static_cast<List_any*>(value)->getFirst()
                           : nullptr;
            if (!stringp(first)) archiveError("argument not a string");
            const char* function = textOf(first);
            if (std::strcmp(function, "make-instance") != 0 &&
                std::strcmp(function, "make-objc") != 0 && std::strcmp(function, "make-class") != 0)
                archiveError("function not %s", "make-instance or make-class");
            // A nested expression may fill only object ('@') or class ('#') variables.
            if (v->type[0] != '@' && v->type[0] != '#') misfit(*v, "an object");
            // The nested object is built in the zone of the object that holds it, and the
            // recursion counts toward BuildDepth.
            id built = lispIn(object->getZone(), value);
            // A class variable refuses an object built by make-instance; it accepts only a class
            // that was made from an archive.
            if (v->type[0] == '#' && !isArchivedClass(built)) misfit(*v, "an object");
            put(at, built);
        } else {
            archiveError("Unknown type `%s'", nameOf(value));
        }
    }
}

// ---- Classes made from archives ----------------------------------------------------------

namespace {

// One declared variable, with its name and its type code.
struct IvarDecl {
    std::string name;
    std::string type;
};

// An array variable may not be larger than this.
constexpr uint64_t archivedArrayLimit = 1u << 20;

// Reads ("array" "typeName" d1 d2 ...) into an array type code.
std::string arrayDeclaration(id list) {
    std::vector<id> items = itemsOf(list);
    if (items.empty() || !stringp(items[0]) || std::strcmp(textOf(items[0]), "array") != 0)
        archiveError("argument should be \"array\"");
    if (items.size() < 2 || !stringp(items[1])) archiveError("array type should be a string");
    const char* base = typeCodeForTypeName(textOf(items[1]));
    // Text and object elements are refused for arrays.
    if (!base || *base == '*' || *base == '@')
        archiveError("> unknown array element type `%s'\n", textOf(items[1]));
    std::vector<unsigned> dims;
    // `total` starts as the element size in bytes and is multiplied by each extent. A double array
    // of 512 by 256 reaches exactly 1048576 and is allowed; 512 by 257 is refused. An extent of 0
    // passes.
    uint64_t total = typeSize(base);
    for (size_t i = 2; i < items.size(); ++i) {
        if (!valuep(items[i]) || static_cast<ArchiverValue_c*>(items[i])->getValueType() != 'i')
            archiveError("array dimension count should be a value");
        auto* value = static_cast<ArchiverValue_c*>(items[i]);
        int64_t n = value->getLong();
        if (n < 0 || (total *= static_cast<uint64_t>(n)) > archivedArrayLimit)
            archiveError("> array dimensions out of range\n");
        dims.push_back(static_cast<unsigned>(n));
    }
    // At least one extent is required.
    if (dims.empty()) archiveError("array dimension count should be a value");
    return arrayTypeCode(base, static_cast<unsigned>(dims.size()), dims.data());
}

std::vector<IvarDecl> ivarDeclarations(id pairList) {
    std::vector<id> items = itemsOf(pairList);
    std::vector<IvarDecl> decls;
    for (size_t i = 0; i < items.size(); i += 2) {
        if (!keywordp(items[i])) archiveError("expecting keyword [%s]", nameOf(items[i]));
        if (i + 1 >= items.size()) archiveError("missing value");
        std::string name = static_cast<ArchiverKeyword_c*>(items[i])->getKeywordName();
        id type = items[i + 1];
        std::string code;
        if (stringp(type)) {
            const char* c = typeCodeForTypeName(textOf(type));
            // An unknown type name is refused with its name.
            if (!c) archiveError("> unknown type name `%s'\n", textOf(type));
            code = c;
        } else if (listp(type)) {
            code = arrayDeclaration(type);
        } else {
            archiveError("argument should be a string");
        }
        // A name already declared earlier in the same list is refused.
        for (const IvarDecl& d : decls)
            if (d.name == name) archiveError("> ivar `%s' declared twice\n", name.c_str());
        decls.push_back({name, code});
    }
    return decls;
}

// Names and codes are compared position by position, so the same variables in another order count
// as different.
bool sameIvars(const Class* c, const std::vector<IvarDecl>& decls) {
    if (c->ivarList.size() != decls.size()) return false;
    for (size_t i = 0; i < decls.size(); ++i)
        if (c->ivarList[i].name != decls[i].name || c->ivarList[i].type != decls[i].type)
            return false;
    return true;
}

} // namespace

Class* lispInClass(const char* name, id pairList) {
    std::vector<IvarDecl> decls = ivarDeclarations(pairList);
    // Reading the same make-class twice answers the class made the first time, provided it was
    // made from an archive and declares the same variables.
    if (Class* existing = findCreatedClass(name)) {
        if (isArchivedClass(existing) && sameIvars(existing, decls)) return existing;
        archiveError("> class `%s' already exists with other variables\n", name);
    }
    // Any other class with this name, one not made by createClass, is refused.
    if (lookupClass(name)) archiveError("> class `%s' already exists\n", name);
    Class* made = createClass(name, CreateDrop::classRecord());
    // Variables are added in declaration order, which sameIvars compares against later.
    for (const IvarDecl& d : decls)
        made->addIvar(d.name.c_str(), d.type.c_str());
    return made;
}

namespace {

// Installed when the library is loaded: Object_s answers lispIn: through it.
[[maybe_unused]] const bool archiveBuilderInstalled =
    (installArchiveBuilder(ArchiveBuilderOps{&lispInIvars}), true);

} // namespace

} // namespace cohort
