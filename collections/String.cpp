/*
 * Implements the text object. setC and catC fill a new NUL-terminated block in the string's zone
 * and only then pass it to replaceText, which frees the old block and records the length. Empty
 * text points at one shared static buffer that is never freed, so freeing, copying parts and
 * mapping all test count_ first. A customizing prototype answers later creations through copy:,
 * and a string its owner keeps refuses the messages that would change it.
 */
#include "collections/String.h"

#include <cstdio>
#include <cstring>

#include "collections/List.h"
#include "defobj/ArchiveError.h"
#include "defobj/LispOut.h"
#include "defobj/OwnedParts.h"

namespace cohort {

COHORT_DEFINE_CLASS(String_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&String_c::create_setC>("create:setC:");
    c.creating();
    c.method<&String_c::setLiteralFlag>("setLiteralFlag:");
    c.method<&String_c::createEnd>("createEnd");
    c.setting();
    c.method<&String_c::setC>("setC:");
    c.using_();
    c.method<&String_c::catC>("catC:");
    c.method<&String_c::getC>("getC");
    c.method<&String_c::getCount>("getCount");
    // getCount answers under three selector names.
    c.method<&String_c::getCount>("count");
    c.method<&String_c::getCount>("length");
    c.method<&String_c::getLiteralFlag>("getLiteralFlag");
    c.method<&String_c::compare>("compare:");
    c.method<static_cast<id (String_c::*)(id)>(&String_c::copy)>("copy:");
    c.method<&String_c::describe>("describe:");
    c.method<&String_c::lispOutShallow>("lispOutShallow:");
    c.method<&String_c::lispOutDeep>("lispOutDeep:");
    c.method<&String_c::lispIn>("lispIn:");
    c.method<&String_c::hdf5OutShallow>("hdf5OutShallow:");
    c.method<&String_c::hdf5In>("hdf5In:");
    c.method<&String_c::mapAllocations>("mapAllocations:");
    c.ivar<&String_c::string>("string");
    c.ivar<&String_c::count_>("count");
    c.ivar<&String_c::literalFlag>("literalFlag");
}

char* String_c::sharedEmptyText() {
    static char empty[1] = {'\0'};
    return empty;
}

const char* String_c::textRefusal(Sel message) const {
    // Only a kept part refuses, and only these five changing messages; reading messages, and every
    // message to any other string, pass.
    if (!isKeptPart(const_cast<String_c*>(this))) return nullptr;
    if (message == MSG("setC:") || message == MSG("catC:") || message == MSG("lispIn:") ||
        message == MSG("hdf5In:") || message == MSG("setLiteralFlag:"))
        return "is a name its owner keeps: text may read it, not change it";
    return nullptr;
}

id String_c::create_setC(Class* type, id aZone, const char* text) {
    auto* s = static_cast<String_c*>(CreateDrop_s::createBegin(type, aZone));
    s->setC(text);
    return s->createEnd();
}

id String_c::createEnd() {
    if (isCustomizing()) {
        // A byte copy would share the text block, so each later string is
        // made by copy: from this prototype. The prototype goes to its using
        // phase now, where copy: is answered.
        Class* next = isa->nextPhase;
        // Moving isa to the next phase, unless that is a phase marker, lets the prototype answer
        // using-phase messages such as copy:.
        _setCreateByMessage_to(MSG("copy:"), this);
        if (next && !isPhaseMarker(next)) isa = next;
        return this;
    }
    return CreateDrop_s::createEnd();
}

void String_c::replaceText(char* block, int newCount) {
    // The old block was count_ + 1 bytes; a zero count means the shared empty text, which must not
    // be freed.
    if (count_ > 0) getZone()->freeBlock_blockSize(string, static_cast<size_t>(count_) + 1);
    string = block;
    count_ = newCount;
    if (newCount > 0) zbits |= ZoneBitAllocations;
}

void String_c::setC(const char* text) {
    if (!text) RAISE(InvalidArgument, "> argument is nil\n");
    // For "abc", n is 3, four bytes are allocated and memcpy copies the NUL as well. The new block
    // is filled before the old one is released, so setC(getC()) still reads text that is in place.
    size_t n = std::strlen(text);
    char* block = sharedEmptyText();
    if (n > 0) {
        block = static_cast<char*>(getZone()->allocBlock(n + 1));
        std::memcpy(block, text, n + 1);
    }
    replaceText(block, static_cast<int>(n));
}

void String_c::catC(const char* text) {
    if (!text) RAISE(InvalidArgument, "> argument is nil\n");
    size_t n = std::strlen(text);
    // Appending empty text leaves both the block and the count unchanged.
    if (n == 0) return;
    size_t old = static_cast<size_t>(count_);
    // For "ab" plus "cd": 5 bytes are allocated, the first copy takes 2 bytes without a NUL, the
    // second takes "cd" with its NUL, and the count becomes 4.
    auto* block = static_cast<char*>(getZone()->allocBlock(old + n + 1));
    std::memcpy(block, string, old);
    std::memcpy(block + old, text, n + 1);
    replaceText(block, static_cast<int>(old + n));
}

int String_c::compare(id other) const {
    if (!other) RAISE(InvalidArgument, "> argument is nil\n");
    const char* text;
    // Another String_c's text is read directly; any other object is sent getC and its answer is
    // taken as text. The result has strcmp's sign, negative when this text sorts first.
    if (auto* s = dynamic_cast<String_c*>(other))
        text = s->string;
    else
        text = reinterpret_cast<const char*>(other->perform(MSG("getC")));
    return std::strcmp(string, text);
}

id String_c::copy(id aZone) {
    // The literal flag is carried over, and setC gives the copy a block of its own instead of
    // sharing this one.
    auto* s = static_cast<String_c*>(allocIn(aZone, isa));
    s->literalFlag = literalFlag;
    s->setC(string);
    return s;
}

void String_c::describe(id outputStream) {
    describeID(outputStream);
    char line[128];
    std::snprintf(line, sizeof line, "> number of characters: %d\n", count_);
    cohort::catC(outputStream, line);
    // Text of up to 64 characters prints whole; longer text shows its first 50 characters, and
    // %.50s keeps the line within its 128 bytes.
    if (count_ <= 64) {
        cohort::catC(outputStream, "> string value: ");
        cohort::catC(outputStream, string);
        cohort::catC(outputStream, "\n");
    } else {
        std::snprintf(line, sizeof line, "> string value (first 50 characters): \"%.50s\"\n",
                      string);
        cohort::catC(outputStream, line);
    }
}

// The text is escaped so that a double quote or backslash in it reads back.
void String_c::lispOutShallow(id stream) {
    // Writes (make-instance 'Name text), with the name taken from getTypeName.
    cohort::catC(stream, "(make-instance '");
    cohort::catC(stream, getTypeName());
    cohort::catC(stream, " ");
    lispOutQuoted(stream, string);
    cohort::catC(stream, ")");
}

void String_c::lispOutDeep(id stream) {
    // A string holds no member objects, so the deep form is the same as the shallow one.
    lispOutShallow(stream);
}

void String_c::lispIn(id expression) {
    auto* list = dynamic_cast<List_any*>(expression);
    // Expects a list whose first member is a String_c; an empty list, a non-list or any other
    // first member goes to archiveError, and the text stays unchanged.
    id first = list && list->count ? list->getFirst() : nullptr;
    auto* text = dynamic_cast<String_c*>(first);
    if (!text)
        archiveError("> argument not a string\n");
    else
        setC(text->string);
}

void String_c::hdf5OutShallow(id) {
    // There is no HDF5 form: writing and reading both raise NotImplemented.
    RAISE(NotImplemented, "HDF5 serialization not available on this configuration");
}

void String_c::hdf5In(id) {
    RAISE(NotImplemented, "HDF5 serialization not available on this configuration");
}

void String_c::ownCopiedParts() {
    if (count_ == 0) return;
    // After a byte copy, string points at the original's block. Resetting to the shared empty text
    // and a zero count first stops replaceText from freeing that block, and setC then gives the
    // copy its own.
    const char* shared = string;
    string = sharedEmptyText();
    count_ = 0;
    setC(shared);
}

void String_c::mapAllocations(MapAllocations* record) {
    // Only an owned block is mapped, as count_ + 1 bytes in the string's zone; empty text maps
    // nothing.
    if (count_ > 0) {
        record->zone = getZone();
        mapBlock(record, string, static_cast<size_t>(count_) + 1);
    }
}

} // namespace cohort
