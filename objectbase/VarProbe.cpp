/*
 * Implements VarProbe, a probe that reads and writes one instance variable of its probed class at
 * a byte offset. The registration block exposes its methods and variables to the runtime by
 * selector. createEnd looks up the variable among the class's own variables, records its type
 * code, offset and flags, and sets a default float format from the library's display precision.
 * Each read and write first checks that the object inherits from the probed class, then moves
 * bytes with memcpy. Writes notify the targets after storing, and the probe's text blocks are
 * allocated and reported through the probing helpers.
 */
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "defobj/ValueText.h"
#include "objectbase/Probe.h"
#include "objectbase/ProbeLibrary.h"
#include "objectbase/ProbeSupport.h"

namespace cohort {

COHORT_DEFINE_CLASS(VarProbe) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    // setProbedVariable: is registered in the creating phase, before createEnd, and the other
    // methods in the using phase.
    c.creating();
    c.method<&VarProbe::setProbedVariable>("setProbedVariable:");
    c.using_();
    c.method<&VarProbe::setNonInteractive>("setNonInteractive");
    c.method<&VarProbe::getProbedVariable>("getProbedVariable");
    c.method<&VarProbe::getInteractiveFlag>("getInteractiveFlag");
    c.method<&VarProbe::getDataOffset>("getDataOffset");
    c.method<&VarProbe::getFloatFormat>("getFloatFormat");
    c.method<&VarProbe::setData_To>("setData:To:");
    c.method<&VarProbe::setData_ToString>("setData:ToString:");
    c.ivar<&VarProbe::probedVariable>("probedVariable");
    c.ivar<&VarProbe::dataOffset>("dataOffset");
    c.ivar<&VarProbe::interactiveFlag>("interactiveFlag");
    c.ivar<&VarProbe::floatFormat>("floatFormat");
}

namespace {

// Variables of these types can be edited as text.
bool editable(char code) { return code && std::strchr("*CILScdfils", code); }

// Values are copied out and in, never read through a cast pointer: a
// variable need not be aligned for its type.
template <class T>
T load(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
template <class T>
void store(char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// Precisions beyond this add nothing to a double and only lengthen text.
int clampPrecision(int digits) { return digits < 0 ? 0 : digits > 99 ? 99 : digits; }

// Whether `format` takes exactly one floating-point argument: its one
// conversion is %[flags][width][.precision][l] followed by e, f, g or a (any
// case); "%%" is text. Anything else could read arguments that are not there.
bool isFloatFormat(const char* format) {
    // Traces: "%8.3f" passes the width 8, the '.', the 3 and the 'f' for one conversion, so it is
    // accepted; "%d" stops at 'd'; "%f %f" counts two; "100%%" counts none. A trailing '%' leaves
    // p at the terminator, which is rejected.
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        if (*++p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (*p == 'l') ++p;
        if (!*p || !std::strchr("eEfFgGaA", *p)) return false;
        ++conversions;
    }
    return conversions == 1;
}

} // namespace

void VarProbe::setProbedVariable(const char* aName) {
    // A second name raises a warning and keeps the first.
    if (probedVariable) {
        RAISE(WarningMessage, "It is an error to reset the variable\n");
        return;
    }
    probedVariable = probing::copyText(this, aName);
}

id VarProbe::createEnd() {
    // Finished already (sent twice, or a copy of a finished probe): what it
    // made stays, instead of being made again over it.
    if (probedType) return this;
    // Without a variable or a class the probe drops itself and returns null; clone checks for that
    // null.
    if (!probedVariable || !probedClass) {
        RAISE(WarningMessage, "VarProbe object was not properly initialized\n");
        drop();
        return nullptr;
    }
    // Only the class's own variables: maps make one probe per declaring class.
    const Ivar* found = nullptr;
    // Only probedClass's own list is searched, so an inherited variable is not found here. The
    // comparison is by content, because the ivar name is a string object.
    for (const Ivar& v : probedClass->ivarList)
        if (v.name == probedVariable) {
            found = &v;
            break;
        }
    if (!found) {
        RAISE(WarningMessage, "Warning: variable not found\n");
        drop();
        return nullptr;
    }
    probedType = probing::copyText(this, found->type.c_str());
    dataOffset = static_cast<int>(found->offset);
    booleanField = found->isBool;
    readOnlyField = found->readOnly;
    // Editing is offered only for an editable type that its class has not marked read-only.
    interactiveFlag = editable(*probedType) && !readOnlyField;
    Probe::createEnd();
    // With a display precision of 6 this builds "%.6g".
    if (*probedType == 'f' || *probedType == 'd') {
        char format[16];
        std::snprintf(format, sizeof format, "%%.%dg",
                      clampPrecision(theProbeLibrary()->getDisplayPrecision()));
        floatFormat = probing::copyText(this, format);
    }
    return this;
}

void VarProbe::setFloatFormat(const char* format) {
    // A non-float probe or a rejected format raises a warning and leaves the current format in
    // place.
    if (!probedType || (*probedType != 'f' && *probedType != 'd')) {
        RAISE(WarningMessage, "%s is not a float or double\n",
              probedVariable ? probedVariable : "(no variable)");
        return;
    }
    if (!format || !isFloatFormat(format)) {
        RAISE(WarningMessage, "> setFloatFormat: \"%s\" is not a format for one float value\n",
              format ? format : "(null)");
        return;
    }
    probing::freeText(this, floatFormat);
    floatFormat = probing::copyText(this, format);
}

// The copy goes through the creating phase, so its type and offset come from a fresh lookup; only
// the string style, the float format and the targets are copied across.
id VarProbe::clone(id aZone) {
    auto* copy = cohort::createBegin<VarProbe>(aZone);
    copy->setProbedClass(probedClass);
    copy->setProbedVariable(probedVariable);
    copy = cohort::createEnd(copy);
    if (!copy) return nullptr;
    copy->stringReturnType = stringReturnType;
    if (floatFormat) {
        // The default format that createEnd gave the copy is freed before the original's format
        // replaces it.
        probing::freeText(copy, copy->floatFormat);
        copy->floatFormat = probing::copyText(copy, floatFormat);
    }
    copyTargetsTo(copy);
    return copy;
}

void VarProbe::ownCopiedParts() {
    Probe::ownCopiedParts();
    // After a byte copy these pointers still name the original's blocks, so they are copied into
    // this probe's zone and dropping either probe leaves the other's text intact.
    probedVariable = probing::copyText(this, probedVariable);
    floatFormat = probing::copyText(this, floatFormat);
}

void VarProbe::mapAllocations(MapAllocations* record) {
    Probe::mapAllocations(record);
    probing::mapText(record, this, probedVariable);
    probing::mapText(record, this, floatFormat);
}

// ---- Reading ------------------------------------------------------------------------

char* VarProbe::locate(id anObject) {
    // Reading at the variable's offset is only meaningful, and only safe,
    // inside an instance of the probed class.
    if (!probedType || !probing::objectInherits(anObject, probedClass)) {
        // With safety off a mismatch is silent; either way the caller gets null and returns its
        // zero value.
        if (safety)
            RAISE(WarningMessage, "VarProbe for class %s tried on class %s\n",
                  probedClass ? probedClass->name : "(none)",
                  anObject ? anObject->name() : "nil");
        return nullptr;
    }
    return reinterpret_cast<char*>(anObject) + dataOffset;
}

void* VarProbe::probeRaw(id anObject) { return locate(anObject); }

void* VarProbe::probeAsPointer(id anObject) {
    const char* at = locate(anObject);
    if (!at) return nullptr;
    switch (*probedType) {
    case '#':
    case '*':
    case '@':
    // Pointer codes are read whole. Signed integers widen through intptr_t and so sign-extend: a
    // short of -1 becomes an all-ones pointer value. Float codes fall to the default case.
    case '^': return load<void*>(at);
    case 'I': return reinterpret_cast<void*>(static_cast<uintptr_t>(load<unsigned>(at)));
    case 'L': return reinterpret_cast<void*>(static_cast<uintptr_t>(load<unsigned long>(at)));
    case 'i': return reinterpret_cast<void*>(static_cast<intptr_t>(load<int>(at)));
    case 'l': return reinterpret_cast<void*>(static_cast<intptr_t>(load<long>(at)));
    case 'C': return reinterpret_cast<void*>(static_cast<uintptr_t>(load<unsigned char>(at)));
    case 'S': return reinterpret_cast<void*>(static_cast<uintptr_t>(load<unsigned short>(at)));
    case 'c': return reinterpret_cast<void*>(static_cast<intptr_t>(load<signed char>(at)));
    case 's': return reinterpret_cast<void*>(static_cast<intptr_t>(load<short>(at)));
    default:
        RAISE(WarningMessage, "Invalid type %s to retrieve as a pointer...\n", probedType);
        return nullptr;
    }
}

int VarProbe::probeAsInt(id anObject) {
    const char* at = locate(anObject);
    if (!at) return 0;
    switch (*probedType) {
    case '*':
    case '@':
    // Pointers, and unsigned long and long below, are truncated to int.
    case '^': return static_cast<int>(reinterpret_cast<intptr_t>(load<void*>(at)));
    case 'I': return static_cast<int>(load<unsigned>(at));
    case 'L': return static_cast<int>(load<unsigned long>(at));
    case 'i': return load<int>(at);
    case 'l': return static_cast<int>(load<long>(at));
    case 'C': return load<unsigned char>(at);
    case 'S': return load<unsigned short>(at);
    case 'c': return load<signed char>(at);
    case 's': return load<short>(at);
    default:
        RAISE(WarningMessage, "Invalid type %s to retrieve as an int...\n", probedType);
        return 0;
    }
}

double VarProbe::probeAsDouble(id anObject) {
    const char* at = locate(anObject);
    if (!at) return 0;
    // No pointer codes are accepted. long and unsigned long lose precision above 2^53.
    switch (*probedType) {
    case 'C': return load<unsigned char>(at);
    case 'S': return load<unsigned short>(at);
    case 'c': return load<signed char>(at);
    case 's': return load<short>(at);
    case 'i': return load<int>(at);
    case 'l': return static_cast<double>(load<long>(at));
    case 'I': return load<unsigned>(at);
    case 'L': return static_cast<double>(load<unsigned long>(at));
    case 'f': return load<float>(at);
    case 'd': return load<double>(at);
    default:
        RAISE(WarningMessage, "Invalid type %s to retrieve as a double...\n", probedType);
        return 0;
    }
}

const char* VarProbe::probeAsString_Buffer(id anObject, char* buffer) {
    return probeAsString(anObject, buffer, probeBufferSize, false);
}

const char* VarProbe::probeAsString_Buffer_withFullPrecision(id anObject, char* buffer,
                                                             bool fullPrecision) {
    return probeAsString(anObject, buffer, probeBufferSize, fullPrecision);
}

const char* VarProbe::probeAsString(id anObject, char* buffer, size_t size,
                                    bool fullPrecision) {
    // A null or zero-size buffer is returned as given; every other path leaves it terminated.
    if (!buffer || size == 0) return buffer;
    buffer[0] = '\0';
    // When safety is on the mismatch text is written into the buffer; when it is off the buffer is
    // left empty.
    if (!probedType || !probing::objectInherits(anObject, probedClass)) {
        // The text that would have been raised stands in for the value.
        if (safety)
            std::snprintf(buffer, size, "VarProbe for class %s tried on class %s\n",
                          probedClass ? probedClass->name : "(none)",
                          anObject ? anObject->name() : "nil");
        return buffer;
    }
    const char* at = reinterpret_cast<const char*>(anObject) + dataOffset;
    // For unsigned char 65: DefaultString gives "65 'A'", CharString gives "'A'" and IntString
    // gives "65". Any other style prints a message and exits the process.
    auto charText = [&](auto number, int character, const char* both, const char* alone) {
        if (stringReturnType == DefaultString) std::snprintf(buffer, size, both, number, character);
        else if (stringReturnType == CharString) std::snprintf(buffer, size, "'%c'", character);
        else if (stringReturnType == IntString) std::snprintf(buffer, size, alone, number);
        else {
            std::printf("stringReturnType set incorrectly!!!\n");
            std::exit(-1);
        }
    };
    switch (*probedType) {
    case '@': {
        id value = load<id>(at);
        const char* text = nullptr;
        // A variable may still point to an object dropped since (a user can
        // drop objects from a probe display): it is shown, never read.
        if (value && !isLiveObject(value)) text = "(dropped)";
        else if (value && value->respondsTo(MSG("getInstanceName")))
            text = reinterpret_cast<const char*>(value->perform(MSG("getInstanceName")));
        // Objects without getInstanceName, or whose answer is null, show their name().
        if (value && !text) text = value->name();
        std::snprintf(buffer, size, "%s", value ? text : "nil");
        break;
    }
    case '#': {
        Class* value = load<Class*>(at);
        std::snprintf(buffer, size, "%s", value ? value->name : "nil");
        break;
    }
    case '^':
        // Hexadecimal digits after one "0x", whatever %p would add.
        std::snprintf(buffer, size, "0x%" PRIxPTR,
                      reinterpret_cast<uintptr_t>(load<void*>(at)));
        break;
    case '*': {
        const char* value = load<const char*>(at);
        std::snprintf(buffer, size, "%s", value ? value : "<NULL>");
        break;
    }
    case 'C': {
        unsigned char value = load<unsigned char>(at);
        charText(static_cast<unsigned>(value), value, "%u '%c'", "%u");
        break;
    }
    case 'c': {
        signed char value = load<signed char>(at);
        charText(static_cast<int>(value), value, "%d '%c'", "%d");
        break;
    }
    case 's':
    case 'S':
    case 'i':
    case 'I':
    case 'l':
    case 'L':
        // formatInteger handles all six integer codes.
        formatInteger(*probedType, at, buffer, size);
        break;
    case 'f':
    case 'd': {
        double value = *probedType == 'f' ? load<float>(at) : load<double>(at);
        // Full precision uses the library's saved precision instead of the display precision, both
        // clamped to 0..99; a set floatFormat is used only for display text.
        if (fullPrecision || !floatFormat)
            std::snprintf(
                buffer, size, "%s",
                formatDecimal(*probedType, at, DecimalStyle::Precision,
                              clampPrecision(fullPrecision
                                                 ? theProbeLibrary()->getSavedPrecision()
                                                 : theProbeLibrary()->getDisplayPrecision()))
                    .c_str());
        else std::snprintf(buffer, size, floatFormat, value);
        break;
    }
    default: std::snprintf(buffer, size, "..."); break;
    }
    return buffer;
}

// ---- Writing ------------------------------------------------------------------------

bool VarProbe::setData_To(id anObject, const void* address) {
    char* at = locate(anObject);
    if (!at) return false;
    size_t n = 0;
    // The type is checked before the address, so an unsettable type raises even when no value is
    // given. 'c' and 'C' take 1 byte.
    switch (*probedType) {
    case '*':
    case '@':
    case '^': n = sizeof(void*); break;
    case 'I':
    case 'i': n = sizeof(int); break;
    case 'L':
    case 'l': n = sizeof(long); break;
    case 'C':
    case 'c': n = 1; break;
    case 'S':
    case 's': n = sizeof(short); break;
    case 'f': n = sizeof(float); break;
    case 'd': n = sizeof(double); break;
    default: RAISE(WarningMessage, "Invalid type %s to set\n", probedType); return false;
    }
    if (!address) {
        RAISE(WarningMessage, "> setData:To: no value given for %s\n", probedVariable);
        return false;
    }
    // A bool variable stores 1 when the first byte of the value is nonzero, otherwise 0.
    if (booleanField) store(at, static_cast<unsigned char>(*static_cast<const char*>(address) != 0));
    else std::memcpy(at, address, n);
    // The raw address is passed on to the targets as the change data.
    notify(anObject, probedVariable, address);
    return true;
}

bool VarProbe::setData_ToString(id anObject, const char* text) {
    char* at = locate(anObject);
    if (!at) return false;
    // The checks run in this order: the object must fit the class, the variable must not be
    // read-only, and its type must be editable.
    if (readOnlyField) {
        RAISE(WarningMessage, "> setData:ToString: %s is kept by its class and cannot be set\n",
              probedVariable);
        return false;
    }
    if (!editable(*probedType)) {
        RAISE(WarningMessage, "Invalid type %s to set\n", probedType);
        return false;
    }
    bool scanned = false;
    if (text && *probedType == '*') {
        // The old text is not freed: the probe cannot know who owns it.
        size_t n = std::strlen(text) + 1;
        auto* copy = static_cast<char*>(xmalloc(n));
        std::memcpy(copy, text, n);
        // The variable now points to a heap copy, so the caller's text can go once this returns.
        store(at, copy);
        scanned = true;
    } else if (text) {
        // Numbers as scanf reads them: blanks before, anything after; of a
        // 64-bit number the variable keeps the low bits.
        ValueRules rules;
        rules.blanksBefore = true;
        rules.tail = ValueTail::Ignore;
        rules.negativeUnsigned = true;
        rules.lowBits = true;
        char code = *probedType;
        bool character = code == 'c' || code == 'C';
        // A character shown in CharString style as "'A'" is read back in that quoted form.
        if (character && stringReturnType == CharString) rules.characters = CharacterText::Quoted;
        // A bool takes any whole number, as true when it is not 0.
        else if (booleanField) code = 'L';
        TypedValue value;
        scanned = parseValue(code, text, &value, rules) == ValueFault::None;
        if (scanned) {
            if (booleanField) store(at, static_cast<unsigned char>(value.asInteger() != 0));
            else if (code == 'c') store(at, static_cast<signed char>(value.v.i));
            else if (code == 'C') store(at, static_cast<unsigned char>(value.v.u));
            else if (code == 's') store(at, static_cast<short>(value.v.i));
            else if (code == 'S') store(at, static_cast<unsigned short>(value.v.u));
            else if (code == 'i') store(at, static_cast<int>(value.v.i));
            else if (code == 'I') store(at, static_cast<unsigned>(value.v.u));
            else if (code == 'l') store(at, static_cast<long>(value.v.i));
            else if (code == 'L') store(at, static_cast<unsigned long>(value.v.u));
            else if (code == 'f') store(at, value.v.f);
            else store(at, value.v.d);
        }
    }
    // A null text or a failed parse raises a warning and leaves the variable unchanged. Targets
    // are notified only after a store, with the given text as the data.
    if (!scanned) {
        RAISE(WarningMessage, "Error scanning for value in string %s\n", text ? text : "(null)");
        return false;
    }
    notify(anObject, probedVariable, text);
    return true;
}

} // namespace cohort
