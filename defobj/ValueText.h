// Text of typed values, by type code: the one place where text becomes a
// number of a given code and a number becomes text. The bridge, the probes,
// the archive and the run options differ only in the rules they pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "defobj/TypedValue.h"

namespace cohort {

// ---- Parsing ------------------------------------------------------------------------------

// Why a text was refused. Callers with their own wording keep it and use
// the kind; valueFaultText gives one refusal text per kind for new callers.
enum class ValueFault {
    None,
    Empty,        // no text at all
    NotANumber,   // no number where one is due
    TrailingText, // a number followed by more text
    OutOfRange,   // a number the code cannot hold
    NotFinite,    // nan or an infinity where a finite number is due
    NoTextForm,   // a code text does not give (objects, classes, messages, pointers)
};

// "is empty", "is not a number", ...: to follow the quoted text.
const char* valueFaultText(ValueFault fault);

// What may follow the value.
enum class ValueTail {
    Refuse, // nothing
    Blanks, // spaces and tabs
    Ignore, // anything: the value is what the text starts with
};

// How text gives a value of code c or C.
enum class CharacterText {
    Number,         // a number in the code's range
    FirstCharacter, // the text's first character
    Quoted,         // 'x': the character after a quote
};

struct ValueRules {
    bool blanksBefore = false; // white space before the value is skipped
    ValueTail tail = ValueTail::Refuse;
    // A negative number given to an unsigned code keeps its bits ("-1" is all
    // ones), when it fits the signed range of the same width.
    bool negativeUnsigned = false;
    // Integers need only fit 64 bits (of the code's signedness, or signed
    // with negativeUnsigned): the code keeps their low bits, as a cast does.
    bool lowBits = false;
    // Only finite decimals, as written: nan, infinities and magnitudes beyond
    // the code's range either way (overflow, underflow) are refused. Without
    // it those read as nan, an infinity or zero.
    bool finite = false;
    CharacterText characters = CharacterText::Number;
};

// The text as a value of `code` (c C s S i I l L q Q f d, or * for the text
// itself, not copied) into `out`, by `rules`. Integers are decimal and
// checked against the code's range (or 64 bits, with lowBits). `out` is set
// only when the answer is ValueFault::None.
ValueFault parseValue(char code, const char* text, TypedValue* out, const ValueRules& rules = {});

// The range of an integer code; false for any other code.
struct IntegerRange {
    long long min;
    unsigned long long max;
};
bool integerRange(char code, IntegerRange* range);

// ---- Formatting ---------------------------------------------------------------------------

// The integer at `at` of code s S i I l L q Q, with the conversion of its
// code ("%hd", "%hu", "%d", "%u", "%ld", "%lu", "%lld", "%llu"), into
// `buffer`. Answers false (and writes nothing) for any other code.
bool formatInteger(char code, const void* at, char* buffer, size_t size);

// How a floating-point value reads as text.
enum class DecimalStyle {
    Archive,   // "%f", with more decimals only when six would change the value, then
               // "F0" or "D0"; NaN and infinities as the strings "nan", "inf", "-inf"
    Precision, // "%.*g" with the given number of significant digits
    Fixed,     // "%.*f" with the given number of decimals
};

// The value of code f or d at `at` as text in `style`.
std::string formatDecimal(char code, const void* at, DecimalStyle style, int precision = 6);

// A value of code c C s S i I l L q Q (in decimal, as a number of its code's
// width), f d (in `style`), * (the text, "" for none) or ^ ("0x" and hex
// digits). Other codes have no text form here: "".
std::string formatValue(const TypedValue& value, DecimalStyle style = DecimalStyle::Precision,
                        int precision = 6);

} // namespace cohort
