/*
 * Turns text into a TypedValue of a given code and turns values back into text. parseValue checks
 * for null, empty and unsupported codes, then passes the text to one of three parsers: character,
 * decimal or integer. Each parser applies the same ValueRules in the same order: leading white
 * space, the number itself, what follows it, and then the range. Integers are read as a 64-bit
 * magnitude, checked against integerRange, and narrowed by setParsedInteger. The formatters read
 * raw memory or a TypedValue, and they share no state with the parsers.
 */
#include "defobj/ValueText.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cohort {

namespace {

// Bytes of an integer code.
unsigned integerWidth(char code) {
    // Every other code falls to 8 bytes, including l and L, which matches the 64-bit range
    // integerRange gives them.
    switch (code) {
    case 'c':
    case 'C': return 1;
    case 's':
    case 'S': return 2;
    case 'i':
    case 'I': return 4;
    default: return 8;
    }
}

// memcpy reads a value of type T from any address, whatever its alignment.
template <class T> T load(const void* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// "%.*f" of `value` with the fewest decimals from six on that read back as
// the same value (a text of digits and one point, as the archive reader
// wants its numbers).
template <class T> std::string archiveDecimal(T value, char suffix) {
    // NaN never compares equal to itself, so the read-back loop below would never end for it.
    if (std::isnan(value)) return "\"nan\"";
    if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
    std::vector<char> text(64);
    // For example, 1e-7 prints as 0.000000 at six decimals and reads back as 0, which fails the
    // check; at seven decimals it gives 0.0000001D0.
    for (int precision = 6;; ++precision) {
        int n =
            std::snprintf(text.data(), text.size(), "%.*f", precision, static_cast<double>(value));
        // snprintf returns the full length without the terminator, so any n >= size means the text
        // was cut off; a double near 1e300 needs over 300 digits.
        if (n >= static_cast<int>(text.size())) {
            text.resize(static_cast<size_t>(n) + 1);
            std::snprintf(text.data(), text.size(), "%.*f", precision, static_cast<double>(value));
        }
        // A float is read back with strtof so that the comparison is made at float precision.
        T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.data(), nullptr))
                                            : static_cast<T>(std::strtod(text.data(), nullptr));
        // Past 1100 decimals every double has all its digits.
        if (back == value || precision >= 1100) return std::string(text.data()) + suffix + '0';
    }
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// What follows the value at `end`, by the rules.
ValueFault tailFault(const char* end, ValueTail tail) {
    if (tail == ValueTail::Ignore) return ValueFault::None;
    // Blanks skips only spaces and tabs, so a trailing newline still counts as trailing text.
    if (tail == ValueTail::Blanks)
        while (*end == ' ' || *end == '\t') ++end;
    return *end ? ValueFault::TrailingText : ValueFault::None;
}

// The low bits of the number for the code's width, sign-extended for a
// signed code.
void setParsedInteger(TypedValue* out, char code, bool negative, uint64_t magnitude) {
    // A negative value is built as its two's complement. For example, "-1" as C gives all ones,
    // and the mask then keeps 255.
    uint64_t bits = negative ? 0 - magnitude : magnitude;
    unsigned width = 8 * integerWidth(code);
    out->type = code;
    if (width < 64) {
        uint64_t mask = (uint64_t{1} << width) - 1;
        bits &= mask;
        // Sign extension: "40000" as s with lowBits masks to 0x9C40, whose top bit is set, so the
        // value becomes -25536.
        if (out->isSigned() && (bits >> (width - 1)) != 0) bits |= ~mask;
    }
    if (out->isSigned()) out->v.i = static_cast<int64_t>(bits);
    else out->v.u = bits;
}

ValueFault parseIntegerText(char code, const char* text, TypedValue* out, const ValueRules& rules) {
    const char* p = text;
    if (rules.blanksBefore)
        while (isWhiteSpace(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!isDecimalDigit(*p)) return ValueFault::NotANumber;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; isDecimalDigit(*p); ++p) {
        auto digit = static_cast<uint64_t>(*p - '0');
        // Digits keep being consumed after an overflow, so the tail check sees the true end.
        // "99999999999999999999x" therefore gives TrailingText, not OutOfRange.
        if (magnitude > (UINT64_MAX - digit) / 10) overflow = true;
        else magnitude = magnitude * 10 + digit;
    }
    if (ValueFault tail = tailFault(p, rules.tail); tail != ValueFault::None) return tail;
    IntegerRange range{};
    // With lowBits the check uses the 64-bit range of the same signedness; setParsedInteger then
    // truncates to the code's width.
    integerRange(rules.lowBits ? (TypedValue::of(code).isSigned() ? 'q' : 'Q') : code, &range);
    // The magnitude of the most negative value: of the code, or of the
    // signed code of the same width for a negative unsigned one (of 64 bits,
    // with lowBits).
    uint64_t lowest = range.min < 0 ? static_cast<uint64_t>(-(range.min + 1)) + 1
                      : rules.negativeUnsigned ? range.max / 2 + 1
                                               : 0;
    // The bound for a negative number is computed without negating LLONG_MIN. For i it is
    // 2147483648. For C with negativeUnsigned it is 255/2+1 = 128, so "-129" is refused. Without
    // that rule it is 0, so "-0" passes and "-1" does not.
    if (overflow || (negative ? magnitude > lowest : magnitude > range.max))
        return ValueFault::OutOfRange;
    setParsedInteger(out, code, negative, magnitude);
    return ValueFault::None;
}

ValueFault parseDecimalText(char code, const char* text, TypedValue* out, const ValueRules& rules) {
    const char* p = text;
    if (rules.blanksBefore)
        while (isWhiteSpace(*p)) ++p;
    else if (isWhiteSpace(*p))
        return ValueFault::NotANumber; // strtod would skip it
    char* end = nullptr;
    // errno is cleared first so that ERANGE reflects only this call.
    errno = 0;
    double d = std::strtod(p, &end);
    bool beyond = errno == ERANGE; // overflow or underflow of a double
    if (end == p) return ValueFault::NotANumber;
    if (ValueFault tail = tailFault(end, rules.tail); tail != ValueFault::None) return tail;
    float f = 0;
    if (code == 'f') {
        // Read as a float itself: a double rounded again to a float can be
        // one step off.
        f = std::strtof(p, nullptr);
        // Text such as "1e39" is finite as a double but overflows a float, so it counts as out of
        // range for f.
        if (std::isinf(f) && std::isfinite(d)) beyond = true;
    }
    if (rules.finite) {
        // A nan or inf written in the text is refused as NotFinite. An overflow such as "1e400"
        // also yields inf, but because ERANGE is set it gives OutOfRange instead.
        if (!beyond && !std::isfinite(d)) return ValueFault::NotFinite;
        if (beyond) return ValueFault::OutOfRange;
    }
    out->type = code;
    if (code == 'f') out->v.f = f;
    else out->v.d = d;
    return ValueFault::None;
}

ValueFault parseCharacterText(char code, const char* text, TypedValue* out, const ValueRules& rules) {
    const char* p = text;
    if (rules.characters == CharacterText::Quoted) {
        // Quoted text needs its opening quote and at least one character after it.
        if (*p++ != '\'' || !*p) return ValueFault::NotANumber;
    }
    char c = *p++;
    // With Ignore, the closing quote is not required.
    if (rules.characters == CharacterText::Quoted && rules.tail != ValueTail::Ignore &&
        *p++ != '\'')
        return ValueFault::TrailingText;
    if (ValueFault tail = tailFault(p, rules.tail); tail != ValueFault::None) return tail;
    out->type = code;
    // The byte is sign-extended for c and zero-extended for C, so 0xE9 gives -23 and 233.
    if (code == 'c') out->v.i = static_cast<signed char>(c);
    else out->v.u = static_cast<unsigned char>(c);
    return ValueFault::None;
}

} // namespace

const char* valueFaultText(ValueFault fault) {
    switch (fault) {
    case ValueFault::None: return "is a value";
    case ValueFault::Empty: return "is empty";
    case ValueFault::NotANumber: return "is not a number";
    case ValueFault::TrailingText: return "has text after its value";
    case ValueFault::OutOfRange: return "is out of range for its type";
    case ValueFault::NotFinite: return "is not a finite number";
    case ValueFault::NoTextForm: return "is no text form of its type";
    }
    // Covers any value outside the listed enumerators.
    return "is not a value";
}

bool integerRange(char code, IntegerRange* range) {
    switch (code) {
    case 'c': *range = {SCHAR_MIN, SCHAR_MAX}; return true;
    case 'C': *range = {0, UCHAR_MAX}; return true;
    case 's': *range = {SHRT_MIN, SHRT_MAX}; return true;
    case 'S': *range = {0, USHRT_MAX}; return true;
    case 'i': *range = {INT_MIN, INT_MAX}; return true;
    case 'I': *range = {0, UINT_MAX}; return true;
    case 'l':
    // l shares q's 64-bit range.
    case 'q': *range = {LLONG_MIN, LLONG_MAX}; return true;
    case 'L':
    case 'Q': *range = {0, ULLONG_MAX}; return true;
    default: return false;
    }
}

ValueFault parseValue(char code, const char* text, TypedValue* out, const ValueRules& rules) {
    // A null text is Empty even for the * code. An empty string is still accepted as *, and the
    // pointer is kept without a copy.
    if (!text) return ValueFault::Empty;
    if (code == '*') {
        out->type = code;
        out->v.s = text;
        return ValueFault::None;
    }
    // The !code test comes first because strchr would match code 0 against the string's
    // terminator.
    if (!code || !std::strchr("cCsSiIlLqQfd", code)) return ValueFault::NoTextForm;
    if (!*text) return ValueFault::Empty;
    // Under the Number rule, c and C fall through to the integer parser and are checked against
    // the range of a char.
    if ((code == 'c' || code == 'C') && rules.characters != CharacterText::Number)
        return parseCharacterText(code, text, out, rules);
    if (code == 'f' || code == 'd') return parseDecimalText(code, text, out, rules);
    return parseIntegerText(code, text, out, rules);
}

// c and C have no case here, so they answer false.
bool formatInteger(char code, const void* at, char* buffer, size_t size) {
    switch (code) {
    case 's':
        std::snprintf(buffer, size, "%hd", load<short>(at));
        return true;
    case 'S':
        std::snprintf(buffer, size, "%hu", load<unsigned short>(at));
        return true;
    case 'i':
        std::snprintf(buffer, size, "%d", load<int>(at));
        return true;
    case 'I':
        std::snprintf(buffer, size, "%u", load<unsigned>(at));
        return true;
    case 'l':
        std::snprintf(buffer, size, "%ld", load<long>(at));
        return true;
    case 'L':
        std::snprintf(buffer, size, "%lu", load<unsigned long>(at));
        return true;
    case 'q':
        std::snprintf(buffer, size, "%lld", load<long long>(at));
        return true;
    case 'Q':
        std::snprintf(buffer, size, "%llu", load<unsigned long long>(at));
        return true;
    default:
        return false;
    }
}

std::string formatDecimal(char code, const void* at, DecimalStyle style, int precision) {
    // The archive style reloads the value with its own type so that a float is compared at float
    // precision.
    double value = code == 'f' ? load<float>(at) : load<double>(at);
    if (style == DecimalStyle::Archive)
        return code == 'f' ? archiveDecimal(load<float>(at), 'F')
                           : archiveDecimal(load<double>(at), 'D');
    // A fixed text of a large double runs to hundreds of digits.
    const char* conversion = style == DecimalStyle::Fixed ? "%.*f" : "%.*g";
    // A first call with no buffer measures the length. The string is then sized to it, and its
    // terminator slot takes snprintf's final NUL. A negative n leaves the text empty.
    int n = std::snprintf(nullptr, 0, conversion, precision, value);
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, conversion, precision, value);
    return text;
}

std::string formatValue(const TypedValue& value, DecimalStyle style, int precision) {
    // 32 bytes hold any 64-bit decimal with its sign, and any pointer in hex.
    char text[32];
    switch (value.type) {
    // Each value is cast to its code's width before printing, so an out-of-width value shows only
    // its low bits. For example, c holding 300 prints 44.
    case 'c': std::snprintf(text, sizeof text, "%d", static_cast<signed char>(value.v.i)); break;
    case 's': std::snprintf(text, sizeof text, "%d", static_cast<short>(value.v.i)); break;
    case 'i': std::snprintf(text, sizeof text, "%d", static_cast<int>(value.v.i)); break;
    case 'l':
    case 'q': std::snprintf(text, sizeof text, "%" PRId64, value.v.i); break;
    case 'C': std::snprintf(text, sizeof text, "%u", static_cast<unsigned char>(value.v.u)); break;
    case 'S': std::snprintf(text, sizeof text, "%u", static_cast<unsigned short>(value.v.u)); break;
    case 'I': std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value.v.u)); break;
    case 'L':
    case 'Q': std::snprintf(text, sizeof text, "%" PRIu64, value.v.u); break;
    case 'f': return formatDecimal('f', &value.v.f, style, precision);
    case 'd': return formatDecimal('d', &value.v.d, style, precision);
    case '*': return value.v.s ? value.v.s : "";
    case '^':
        std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(value.v.p));
        break;
    // The codes @, #, :, v and any other code give an empty text.
    default: return "";
    }
    return text;
}

} // namespace cohort
