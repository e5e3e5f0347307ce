// Text to typed values and back, by type code, under the rules callers pass.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "defobj/ValueText.h"

using namespace cohort;

namespace {

const ValueRules strictText{};
// Leading blanks and trailing blanks are both accepted. Any other trailing text is still a fault,
// as the "5 x" case shows.
const ValueRules paddedText{.blanksBefore = true, .tail = ValueTail::Blanks};
// Reads the number at the front of the text and ignores what follows it, so "12abc" gives 12. It
// also accepts a negative number for an unsigned code and keeps its bits.
const ValueRules prefixText{
    .blanksBefore = true, .tail = ValueTail::Ignore, .negativeUnsigned = true};
// Accepts any number that fits 64 bits and keeps only the code's low bits. For example, 'c' "200"
// is 0xC8 and reads as -56, and 's' "70000" is 65536 + 4464 and reads as 4464.
const ValueRules castText{.negativeUnsigned = true, .lowBits = true};
// Refuses nan and infinities with NotFinite. It also refuses text whose value overflows to
// infinity or underflows to zero, with OutOfRange.
const ValueRules finiteText{.finite = true};

// One row of the integer tables: a code, its text, the rules, and the fault parseValue must
// return.
struct IntegerCase {
    char code;
    const char* text;
    const ValueRules* rules;
    // The value is checked only when this is ValueFault::None.
    ValueFault fault;
    long long value; // for unsigned codes, the bits as a long long
};

// ASSERT_EQ returns from this helper, so the first wrong fault stops the remaining rows. `what`
// names the code and text in every failure message.
void expectIntegerCases(const IntegerCase* begin, const IntegerCase* end) {
    for (const IntegerCase* c = begin; c != end; ++c) {
        TypedValue out;
        std::string what = std::string(1, c->code) + " \"" + c->text + "\"";
        ASSERT_EQ(parseValue(c->code, c->text, &out, *c->rules), c->fault) << what;
        // On a fault, nothing is checked of `out`, so a failed parse may leave it in any state.
        if (c->fault != ValueFault::None) continue;
        EXPECT_EQ(out.type, c->code) << what;
        // Unsigned values are compared as their bits: 'L' "18446744073709551615" must equal -1
        // here.
        EXPECT_EQ(out.asInteger(), c->value) << what;
    }
}

// The cases treat 'c', 's' and 'i' as 8-, 16- and 32-bit codes, and 'l' and 'q' as 64-bit codes.
TEST(ValueText, SignedIntegers) {
    // With castText, 'i' "-9223372036854775808" is -2^63, whose low 32 bits are all zero, so it
    // reads as 0. Text beyond 64 signed bits stays OutOfRange even under castText. Under
    // prefixText, an overlong run of digits is OutOfRange, not cut short.
    const IntegerCase cases[] = {
        // Range edges of each width.
        {'c', "-128", &strictText, ValueFault::None, -128},
        {'c', "127", &strictText, ValueFault::None, 127},
        {'c', "128", &strictText, ValueFault::OutOfRange, 0},
        {'c', "-129", &strictText, ValueFault::OutOfRange, 0},
        {'s', "-32768", &strictText, ValueFault::None, -32768},
        {'s', "32768", &strictText, ValueFault::OutOfRange, 0},
        {'i', "+2147483647", &strictText, ValueFault::None, 2147483647},
        {'i', "-2147483648", &strictText, ValueFault::None, -2147483648LL},
        {'i', "2147483648", &strictText, ValueFault::OutOfRange, 0},
        {'l', "-9223372036854775808", &strictText, ValueFault::None, INT64_MIN},
        {'q', "9223372036854775807", &strictText, ValueFault::None, INT64_MAX},
        {'q', "9223372036854775808", &strictText, ValueFault::OutOfRange, 0},
        {'q', "99999999999999999999999", &prefixText, ValueFault::OutOfRange, 0},
        // Whole text, blanks and signs.
        {'i', "", &prefixText, ValueFault::Empty, 0},
        {'i', "abc", &strictText, ValueFault::NotANumber, 0},
        {'i', "-", &strictText, ValueFault::NotANumber, 0},
        {'i', "+-5", &strictText, ValueFault::NotANumber, 0},
        {'i', " 5", &strictText, ValueFault::NotANumber, 0},
        {'i', " 5", &paddedText, ValueFault::None, 5},
        {'i', "\n5", &prefixText, ValueFault::None, 5},
        {'i', "5 ", &strictText, ValueFault::TrailingText, 0},
        {'i', "5 \t", &paddedText, ValueFault::None, 5},
        {'i', "5 x", &paddedText, ValueFault::TrailingText, 0},
        {'i', "12abc", &strictText, ValueFault::TrailingText, 0},
        {'i', "12abc", &prefixText, ValueFault::None, 12},
        // Decimal only: "0x10" is 0 followed by text.
        {'i', "0x10", &strictText, ValueFault::TrailingText, 0},
        {'i', "0x10", &prefixText, ValueFault::None, 0},
        {'i', "007", &strictText, ValueFault::None, 7},
        {'s', "%n%s", &prefixText, ValueFault::NotANumber, 0},
        {'i', "1.5", &strictText, ValueFault::TrailingText, 0},
        // Low bits: any 64-bit number, cut to the code's width.
        {'c', "200", &castText, ValueFault::None, -56},
        {'s', "70000", &castText, ValueFault::None, 4464},
        {'i', "4294967301", &castText, ValueFault::None, 5},
        {'i', "-9223372036854775808", &castText, ValueFault::None, 0},
        {'i', "9223372036854775808", &castText, ValueFault::OutOfRange, 0},
    };
    expectIntegerCases(std::begin(cases), std::end(cases));
}

// The cases treat 'C', 'S', 'I', 'L' and 'Q' as the unsigned widths 8, 16, 32, 64 and 64.
TEST(ValueText, UnsignedIntegers) {
    // Under prefixText, 'C' "-128" keeps the bits 0x80 and reads as 128. "-129" does not fit a
    // signed byte, so it is refused. Under castText, even 2^64-1 is cut to its low bits, giving
    // 65535 for 'S'.
    const IntegerCase cases[] = {
        {'C', "255", &strictText, ValueFault::None, 255},
        {'C', "256", &strictText, ValueFault::OutOfRange, 0},
        {'S', "65535", &strictText, ValueFault::None, 65535},
        {'S', "65536", &prefixText, ValueFault::OutOfRange, 0},
        {'I', "4294967295", &strictText, ValueFault::None, 4294967295LL},
        {'I', "4294967296", &strictText, ValueFault::OutOfRange, 0},
        {'L', "18446744073709551615", &strictText, ValueFault::None, -1},
        {'Q', "18446744073709551616", &strictText, ValueFault::OutOfRange, 0},
        {'I', "-0", &strictText, ValueFault::None, 0},
        // A negative number: refused, or its bits when it fits the signed width.
        {'I', "-1", &strictText, ValueFault::OutOfRange, 0},
        {'I', "-1", &prefixText, ValueFault::None, 4294967295LL},
        {'C', "-128", &prefixText, ValueFault::None, 128},
        {'C', "-129", &prefixText, ValueFault::OutOfRange, 0},
        {'S', "-32768", &prefixText, ValueFault::None, 32768},
        {'Q', "-9223372036854775808", &prefixText, ValueFault::None, INT64_MIN},
        {'Q', "-9223372036854775809", &prefixText, ValueFault::OutOfRange, 0},
        {'I', "x", &prefixText, ValueFault::NotANumber, 0},
        // Low bits: any 64-bit number, cut to the code's width.
        {'C', "300", &castText, ValueFault::None, 44},
        {'S', "-1", &castText, ValueFault::None, 65535},
        {'S', "18446744073709551615", &castText, ValueFault::None, 65535},
        {'I', "-9223372036854775808", &castText, ValueFault::None, 0},
        {'I', "-9223372036854775809", &castText, ValueFault::OutOfRange, 0},
        {'Q', "18446744073709551616", &castText, ValueFault::OutOfRange, 0},
    };
    expectIntegerCases(std::begin(cases), std::end(cases));
}

// Unlike integers, decimals accept a hex form: "0x1p3" is 1 times 2^3, which is 8.
TEST(ValueText, Decimals) {
    struct Case {
        char code;
        const char* text;
        const ValueRules* rules;
        ValueFault fault;
        double value; // NAN: a nan is read
    } cases[] = {
        {'d', "0.5", &strictText, ValueFault::None, 0.5},
        {'d', "-1e3", &finiteText, ValueFault::None, -1000},
        {'d', "0x1p3", &strictText, ValueFault::None, 8},
        {'f', "0.1", &strictText, ValueFault::None, static_cast<double>(0.1f)},
        {'d', "", &strictText, ValueFault::Empty, 0},
        {'d', "x", &strictText, ValueFault::NotANumber, 0},
        {'d', " 1", &strictText, ValueFault::NotANumber, 0},
        {'d', " 1", &prefixText, ValueFault::None, 1},
        {'d', "1.5kg", &strictText, ValueFault::TrailingText, 0},
        {'d', "1.5kg", &prefixText, ValueFault::None, 1.5},
        {'d', "1.5\t", &paddedText, ValueFault::None, 1.5},
        // nan and infinities: read, unless finite numbers are due.
        {'d', "nan", &strictText, ValueFault::None, NAN},
        {'d', "nan", &finiteText, ValueFault::NotFinite, 0},
        {'f', "-inf", &strictText, ValueFault::None, -INFINITY},
        {'d', "inf", &finiteText, ValueFault::NotFinite, 0},
        // Beyond the code's range: an infinity or zero, unless finite numbers are due.
        {'d', "1e999", &strictText, ValueFault::None, INFINITY},
        {'d', "1e999", &finiteText, ValueFault::OutOfRange, 0},
        {'d', "1e-999", &strictText, ValueFault::None, 0},
        {'d', "1e-999", &finiteText, ValueFault::OutOfRange, 0},
        {'f', "1e39", &strictText, ValueFault::None, INFINITY},
        {'f', "1e39", &finiteText, ValueFault::OutOfRange, 0},
        {'f', "3.4e38", &finiteText, ValueFault::None, static_cast<double>(3.4e38f)},
        {'d', "1e39", &finiteText, ValueFault::None, 1e39},
    };
    // A 'f' result is compared as its widened value, which is why the 0.1 row expects
    // static_cast<double>(0.1f) and not 0.1.
    for (const Case& c : cases) {
        TypedValue out;
        std::string what = std::string(1, c.code) + " \"" + c.text + "\"";
        ASSERT_EQ(parseValue(c.code, c.text, &out, *c.rules), c.fault) << what;
        if (c.fault != ValueFault::None) continue;
        EXPECT_EQ(out.type, c.code) << what;
        // A nan never compares equal to itself, so a nan expectation only asks for a nan back.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(out.asDouble())) << what;
        } else {
            EXPECT_EQ(out.asDouble(), c.value) << what;
        }
    }
}

// Under FirstCharacter, 'c' "65" reads the character '6', not sixty-five. The byte 0xE9 reads as
// negative for 'c' and as 233 for 'C'.
TEST(ValueText, CharactersTextsAndCodesWithoutText) {
    const ValueRules first{.tail = ValueTail::Ignore, .characters = CharacterText::FirstCharacter};
    // With the tail ignored, a missing closing quote is accepted: "'a" reads as 'a'. quotedWhole
    // needs the closing quote and nothing after it.
    const ValueRules quoted{.tail = ValueTail::Ignore, .characters = CharacterText::Quoted};
    const ValueRules quotedWhole{.characters = CharacterText::Quoted};
    struct Case {
        char code;
        const char* text;
        const ValueRules* rules;
        ValueFault fault;
        long long value;
    } cases[] = {
        {'c', "65", &strictText, ValueFault::None, 65},
        {'c', "65", &first, ValueFault::None, '6'},
        {'c', "\xe9", &first, ValueFault::None, static_cast<signed char>('\xe9')},
        {'C', "\xe9", &first, ValueFault::None, 0xe9},
        {'c', "", &first, ValueFault::Empty, 0},
        {'C', "'a'", &quoted, ValueFault::None, 'a'},
        {'c', "'a", &quoted, ValueFault::None, 'a'},
        {'c', "'a", &quotedWhole, ValueFault::TrailingText, 0},
        {'c', "'a'x", &quotedWhole, ValueFault::TrailingText, 0},
        {'c', "'a'", &quotedWhole, ValueFault::None, 'a'},
        {'c', "a", &quoted, ValueFault::NotANumber, 0},
        {'c', "'", &quoted, ValueFault::NotANumber, 0},
    };
    for (const Case& c : cases) {
        TypedValue out;
        std::string what = std::string(1, c.code) + " \"" + c.text + "\"";
        ASSERT_EQ(parseValue(c.code, c.text, &out, *c.rules), c.fault) << what;
        // Unlike the other tables, this loop does not check out.type.
        if (c.fault == ValueFault::None) {
            EXPECT_EQ(out.asInteger(), c.value) << what;
        }
    }

    TypedValue text;
    // A '*' text is kept as given, blanks included, and parses under the default rules of the
    // three-argument call.
    ASSERT_EQ(parseValue('*', " any 1 ", &text), ValueFault::None);
    EXPECT_STREQ(text.v.s, " any 1 ");
    // These codes, including the null code, have no text form whatever the text.
    for (char code : {'@', '#', ':', '^', 'v', '\0'})
        EXPECT_EQ(parseValue(code, "0", &text), ValueFault::NoTextForm) << code;
    // A null text pointer is reported as Empty, like an empty string.
    EXPECT_EQ(parseValue('i', nullptr, &text), ValueFault::Empty);
}

// ValueFault::None is left out, so only the six faults must have texts that differ from one
// another.
TEST(ValueText, FaultsHaveOneTextEach) {
    const ValueFault faults[] = {ValueFault::Empty,      ValueFault::NotANumber,
                                 ValueFault::TrailingText, ValueFault::OutOfRange,
                                 ValueFault::NotFinite,  ValueFault::NoTextForm};
    for (ValueFault a : faults)
        for (ValueFault b : faults)
            if (a != b) {
                // EXPECT_STRNE compares the characters of the two texts, not the pointers.
                EXPECT_STRNE(valueFaultText(a), valueFaultText(b));
            }
}

// Formatting: each code's text, and the text read back gives the same value.
TEST(ValueText, FormatsAndReadsBack) {
    // Stores the raw 64-bit value in v.i. An unsigned code then prints those bits, so -1 as 'L' or
    // 'Q' prints as 2^64-1.
    auto integer = [](char code, long long n) {
        TypedValue v = TypedValue::of(code);
        v.v.i = n;
        return v;
    };
    // A 'f' value is narrowed to float and stored in v.f; any other code stores the double in v.d.
    auto decimal = [](char code, double x) {
        TypedValue v = TypedValue::of(code);
        if (code == 'f') v.v.f = static_cast<float>(x);
        else v.v.d = x;
        return v;
    };
    // The cases show precision as a count of significant digits with trailing zeros dropped: 2.5
    // at 6 digits prints "2.5". Large magnitudes print with an exponent.
    struct Case {
        TypedValue value;
        int precision;
        const char* text;
    } cases[] = {
        {integer('c', -128), 6, "-128"},
        {integer('C', 255), 6, "255"},
        {integer('s', -32768), 6, "-32768"},
        {integer('S', 65535), 6, "65535"},
        {integer('i', INT32_MIN), 6, "-2147483648"},
        {integer('I', 4294967295LL), 6, "4294967295"},
        {integer('l', INT64_MIN), 6, "-9223372036854775808"},
        {integer('q', INT64_MAX), 6, "9223372036854775807"},
        {integer('L', -1), 6, "18446744073709551615"},
        {integer('Q', -1), 6, "18446744073709551615"},
        {decimal('d', 0.1), 17, "0.10000000000000001"},
        {decimal('d', -1e300), 17, "-1.0000000000000001e+300"},
        {decimal('f', 0.1), 9, "0.100000001"},
        {decimal('d', 2.5), 6, "2.5"},
    };
    for (const Case& c : cases) {
        // Nine digits for a float and seventeen for a double are enough to read back the exact
        // value.
        std::string text = formatValue(c.value, DecimalStyle::Precision, c.precision);
        EXPECT_EQ(text, c.text) << c.value.type;
        TypedValue back;
        ASSERT_EQ(parseValue(c.value.type, text.c_str(), &back), ValueFault::None) << text;
        // Floating codes are compared by their double values; integer codes are compared by their
        // integer values.
        if (c.value.isFloating()) {
            EXPECT_EQ(back.asDouble(), c.value.asDouble()) << text;
        } else {
            EXPECT_EQ(back.asInteger(), c.value.asInteger()) << text;
        }
    }

    // The other styles and codes.
    EXPECT_EQ(formatValue(decimal('d', 2.5), DecimalStyle::Fixed), "2.500000");
    // 1e300 has 301 integer digits. Adding the point and six decimals gives 308 characters.
    EXPECT_EQ(formatValue(decimal('d', 1e300), DecimalStyle::Fixed).size(), 308u);
    EXPECT_EQ(formatValue(decimal('f', 1.5), DecimalStyle::Archive), "1.500000F0");
    EXPECT_EQ(formatValue(decimal('d', NAN), DecimalStyle::Archive), "\"nan\"");
    TypedValue text = TypedValue::of('*');
    // A '*' value with no text set formats as an empty string.
    EXPECT_EQ(formatValue(text), "");
    text.v.s = "words";
    EXPECT_EQ(formatValue(text), "words");
    TypedValue pointer = TypedValue::of('^');
    pointer.v.p = reinterpret_cast<void*>(uintptr_t{0xbeef});
    // The pointer formats in hexadecimal with a 0x prefix.
    EXPECT_EQ(formatValue(pointer), "0xbeef");
    // '@' has no text form and formats as an empty string.
    EXPECT_EQ(formatValue(TypedValue::of('@')), "");
}

// Any bits of any numeric code: the text reads back as the same value (a
// nan as a nan), and integer texts come out the same again.
TEST(ValueText, RandomValuesReadBackAsThemselves) {
    // The fixed seed draws the same values on every run, so a failure repeats.
    std::mt19937_64 randomBits(1);
    // Iterating the std::string visits exactly these twelve codes, without the terminating null.
    for (char code : std::string("cCsSiIlLqQfd")) {
        for (int n = 0; n < 2000; ++n) {
            TypedValue value = TypedValue::of(code);
            uint64_t bits = randomBits();
            // bit_cast lets any bit pattern through, including nans, infinities and subnormals. A
            // float uses only the low 32 random bits.
            if (code == 'f') value.v.f = std::bit_cast<float>(static_cast<uint32_t>(bits));
            else if (code == 'd') value.v.d = std::bit_cast<double>(bits);
            else value.v.u = bits;
            // 9 digits for 'f' and 17 for 'd' are the counts that read back exactly.
            std::string text = formatValue(value, DecimalStyle::Precision, code == 'f' ? 9 : 17);
            TypedValue back;
            ASSERT_EQ(parseValue(code, text.c_str(), &back), ValueFault::None) << code << text;
            // A nan may not keep its payload bits, so only nan-ness is required.
            if (code == 'f' && std::isnan(value.v.f)) {
                EXPECT_TRUE(std::isnan(back.v.f)) << text;
            } else if (code == 'f') {
                EXPECT_EQ(back.v.f, value.v.f) << text;
            } else if (code == 'd' && std::isnan(value.v.d)) {
                EXPECT_TRUE(std::isnan(back.v.d)) << text;
            } else if (code == 'd') {
                EXPECT_EQ(back.v.d, value.v.d) << text;
            } else {
                // Integer codes are checked by formatting the value read back and comparing texts.
                // This avoids depending on how the stored bits beyond the code's width read back.
                EXPECT_EQ(formatValue(back), text) << code;
            }
        }
    }
}

} // namespace
