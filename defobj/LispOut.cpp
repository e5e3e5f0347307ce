/*
 * Writes objects, classes and single values as Lisp forms for archives. lispOutObject emits
 * (make-instance 'Type #:ivar value ...) over the object's ivars, and lispOutClass emits
 * (make-class ...) with each ivar's type name. writeValue and writeScalar turn each type code into
 * text, and an object ivar is sent lispOutDeep: only when writing deeply. ArchiveWriteGuard keeps
 * one shared stack of the objects being written, to stop self-reference and too-deep nesting.
 * ArchiveSaveScope counts open saves, and during one lispOutObject refuses types an archive cannot
 * build back.
 */
#include "defobj/LispOut.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "defobj/ArchiveBuilderHook.h"
#include "defobj/ArchiveError.h"
#include "defobj/ArchiveWords.h"
#include "defobj/Symbol.h"
#include "defobj/TypeCode.h"
#include "defobj/ValueText.h"

namespace cohort {

// ---- Guard --------------------------------------------------------------------------------

namespace {
// Shared by every guard; a nested deep write pushes onto the same stack as the outer one.
std::vector<id> writing; // the objects whose forms are being written, outermost first
unsigned saving = 0;     // ArchiveSaveScopes open
} // namespace

ArchiveSaveScope::ArchiveSaveScope() {
    ++saving;
}
ArchiveSaveScope::~ArchiveSaveScope() {
    --saving;
}

ArchiveWriteGuard::ArchiveWriteGuard(id object) {
    for (id o : writing)
        if (o == object) {
            // The stack is cleared before raising, so if outer guards' destructors run they find
            // it empty; the destructor below pops only when it is not empty.
            writing.clear();
            RAISE(SaveError, "> %s refers back to itself: its deep archive would never end\n",
                  object->name());
        }
    // Checked before pushing, so at most archiveDepthLimit objects are ever on the stack at once.
    if (writing.size() >= archiveDepthLimit) {
        writing.clear();
        RAISE(SaveError, "> objects nested deeper than %d levels cannot be archived deeply\n",
              archiveDepthLimit);
    }
    writing.push_back(object);
}

ArchiveWriteGuard::~ArchiveWriteGuard() {
    if (!writing.empty()) writing.pop_back();
}

// ---- Words and strings --------------------------------------------------------------------

void lispOutQuoted(id stream, const char* text) {
    // Only double quote and backslash are escaped: a"b\c is written as "a\"b\\c".
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '\\') out += '\\';
        out += *p;
    }
    out += '"';
    catC(stream, out.c_str());
}

namespace {

// Whether the reader reads `text` back as a bare word with the same text.
bool readsAsWord(const char* text) {
    // Empty text, a leading character from this set, whitespace or a parenthesis anywhere, or text
    // numberKind reads as a number (such as 42) is written quoted instead.
    if (!*text || std::strchr("'():#\".nN", text[0])) return false;
    for (const char* p = text; *p; ++p)
        if (std::strchr(" \t\n\r\f\v()", *p)) return false;
    return numberKind(text) == NumberKind::None;
}

} // namespace

void lispOutWord(id stream, const char* text) {
    if (readsAsWord(text))
        catC(stream, text);
    else
        lispOutQuoted(stream, text);
}

// ---- Values -------------------------------------------------------------------------------

namespace {

// A character: itself when printable, else three octal digits. The digits
// 0 to 3 are written in octal too, since the reader takes them as the start
// of an octal number.
std::string characterText(unsigned char c) {
    char text[8];
    // For example, 'A' is written #\A, '2' is written #\062 and a newline #\012.
    bool plain = (std::isalnum(c) || std::ispunct(c) || c == ' ') && !(c >= '0' && c <= '3');
    if (plain)
        std::snprintf(text, sizeof text, "#\\%c", c);
    else
        std::snprintf(text, sizeof text, "#\\%03o", c);
    return text;
}

template <class T> T load(const char* at) {
    T value;
    // memcpy reads the field whatever its alignment inside the object.
    std::memcpy(&value, at, sizeof value);
    return value;
}

void writeValue(id stream, const char* type, const char* at, const char* ivarName, bool deep);

struct ArrayWriter {
    id stream;
    const char* base;
    const char* data;
    size_t size;
    const char* ivarName;
    bool deep;
    // first is true when no item has been written yet at the current nesting level, so no space
    // goes before the next one.
    bool first = true;

    void separate() {
        if (!first) catC(stream, " ");
        first = false;
    }
};

void writeScalar(id stream, char code, const char* at, const char* ivarName, bool deep) {
    char text[64];
    switch (code) {
    case '@': {
        id value = load<id>(at);
        // A null object, or any object when not writing deeply, is written as nil. Classes get a
        // make-class form, and other objects write themselves through lispOutDeep:.
        if (deep && value) {
            if (isArchivedClass(value))
                lispOutClass(static_cast<Class*>(value), stream);
            else
                value->perform_with(MSG("lispOutDeep:"), stream);
        } else {
            catC(stream, "nil");
        }
        return;
    }
    case '*': {
        const char* value = load<const char*>(at);
        if (value)
            lispOutQuoted(stream, value);
        else
            catC(stream, "nil");
        return;
    }
    case 'c':
    case 'C':
        catC(stream, characterText(load<unsigned char>(at)).c_str());
        return;
    case 's':
    case 'S':
    case 'i':
    case 'I':
    case 'l':
    case 'L':
    case 'q':
    case 'Q':
        // Integers are formatted into text and written after the switch; every other case writes
        // or raises itself and returns.
        formatInteger(code, at, text, sizeof text);
        break;
    case 'f':
    case 'd':
        catC(stream, formatDecimal(code, at, DecimalStyle::Archive).c_str());
        return;
    case '#':
        RAISE(NotImplemented, "Classes not supported [%s]", ivarName);
        return;
    case ':':
        RAISE(NotImplemented, "Selectors not supported");
        return;
    case '%':
        RAISE(NotImplemented, "Atoms not supported");
        return;
    case '^':
        RAISE(NotImplemented, "Pointers not supported [%s]", ivarName);
        return;
    case 'b':
        RAISE(NotImplemented, "Bit fields not supported [%s]", ivarName);
        return;
    case '(':
        RAISE(NotImplemented, "Unions not supported [%s]", ivarName);
        return;
    case '{':
        RAISE(NotImplemented, "Structures not supported [%s]", ivarName);
        return;
    default:
        RAISE(NotImplemented, "> type `%c' of ivar `%s' cannot be archived\n", code, ivarName);
        return;
    }
    catC(stream, text);
}

void writeValue(id stream, const char* type, const char* at, const char* ivarName, bool deep) {
    if (*type != '[') return writeScalar(stream, *type, at, ivarName, deep);
    unsigned rank = get_rank(type);
    std::vector<unsigned> dims(rank);
    const char* base = fill_dims(type, dims.data());
    // Only arrays whose element is a scalar can be written; a nested array type or a missing base
    // type raises.
    if (*base == '[' || !*base)
        RAISE(NotImplemented, "> type `%s' of ivar `%s' cannot be archived\n", type, ivarName);
    char head[16];
    // The head gives the rank, so a 2x3 int array comes out as #2((1 2 3) (4 5 6)), provided
    // walkArray opens each row with startDim.
    std::snprintf(head, sizeof head, "#%u", rank);
    catC(stream, head);
    ArrayWriter w{stream, base, at, typeSize(base), ivarName, deep};
    ArrayWalk walk;
    walk.context = &w;
    walk.startDim = [](void* c, unsigned) {
        auto* w = static_cast<ArrayWriter*>(c);
        w->separate();
        catC(w->stream, "(");
        w->first = true;
    };
    walk.element = [](void* c, size_t offset) {
        auto* w = static_cast<ArrayWriter*>(c);
        w->separate();
        // offset counts elements, so it is scaled by the size of the base type to reach the
        // element's bytes.
        writeScalar(w->stream, *w->base, w->data + offset * w->size, w->ivarName, w->deep);
    };
    walk.endDim = [](void* c, unsigned) {
        auto* w = static_cast<ArrayWriter*>(c);
        catC(w->stream, ")");
        // Setting first to false makes a sibling dimension that follows get a separating space.
        w->first = false;
    };
    walkArray(type, walk);
}

} // namespace

// ---- Objects and classes ------------------------------------------------------------------

void lispOutObject(Object_s* object, id stream, bool deep) {
    if (!stream) RAISE(InvalidArgument, "> output stream is nil\n");
    // Only while an ArchiveSaveScope is open does an object whose type cannot be built back from
    // an archive stop the write.
    if (saving && !buildableFromArchive(object->getTypeName()))
        RAISE(SaveError, "> %s cannot be saved: an archive cannot build type `%s' back\n",
              object->name(), object->getTypeName());
    // The guard lives until the closing parenthesis is written, so deep writes of this object's
    // ivars still see it on the stack.
    ArchiveWriteGuard guard(object);
    catC(stream, "(make-instance '");
    // A class an archive made may have any name (a quoted string there).
    lispOutWord(stream, object->getTypeName());
    for (const Ivar* v : object->isa->allIvars()) {
        catC(stream, " #:");
        catC(stream, v->name.c_str());
        catC(stream, " ");
        // Each value is read at the object's address plus the ivar's offset, using that ivar's
        // type code.
        writeValue(stream, v->type.c_str(), reinterpret_cast<const char*>(object) + v->offset,
                   v->name.c_str(), deep);
    }
    catC(stream, ")");
}

void lispOutClass(Class* aClass, id stream) {
    if (!stream) RAISE(InvalidArgument, "> output stream is nil\n");
    catC(stream, "(make-class '");
    lispOutWord(stream, aClass->name);
    catC(stream, " ");
    // Only this class's own ivarList is written, each ivar as a quoted type name. An array ivar is
    // written as (array 'base dims...), listing its dimensions in order.
    for (const Ivar& v : aClass->ivarList) {
        catC(stream, " #:");
        catC(stream, v.name.c_str());
        catC(stream, " ");
        if (v.type[0] == '[') {
            unsigned rank = get_rank(v.type.c_str());
            std::vector<unsigned> dims(rank);
            const char* base = fill_dims(v.type.c_str(), dims.data());
            catC(stream, "(array '");
            catC(stream, typeNameForTypeCode(base));
            for (unsigned d : dims) {
                char text[16];
                std::snprintf(text, sizeof text, " %u", d);
                catC(stream, text);
            }
            catC(stream, ")");
        } else {
            catC(stream, "'");
            catC(stream, typeNameForTypeCode(v.type.c_str()));
        }
    }
    catC(stream, ")");
}

// ---- Values for other writers ------------------------------------------------------------

void lispOutValue(id stream, const char* type, const void* at) {
    // Writes shallowly with an empty ivar name, so an object value is written as nil.
    writeValue(stream, type, static_cast<const char*>(at), "", false);
}

void refuseDroppedMember(id collection) {
    RAISE(SaveError, "> %s cannot be saved: it lists a member that was dropped\n",
          collection->reportName());
    __builtin_unreachable();
}

} // namespace cohort
