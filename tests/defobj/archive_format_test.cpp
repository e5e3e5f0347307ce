// The archive text format: reading expressions, building objects and
// classes from them, and writing objects back, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ArchiveTestSupport.h"
#include "archive/ExpressionOut.h"
#include "collections/ArchiveExpressions.h"
#include "collections/LispIn.h"
#include "collections/String.h"
#include "collections/collections.h"
#include "defobj/LispOut.h"

using namespace cohort;
using test::Params;

namespace {

// Fixture with one zone per test and helpers that read text into expressions (read), check that a
// read gave a value (value), or build a Params from keyword pairs (params).
class ArchiveFormatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureFoundation();
        zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    }
    void TearDown() override { zone->drop(); }

    id read(const std::string& text) { return test::readText(zone, text); }
    ArchiverValue_c* value(const std::string& text) {
        id e = read(text);
        // Records a failure naming the text when it did not read as a value; the pointer is
        // returned cast either way.
        EXPECT_TRUE(valuep(e)) << text;
        return static_cast<ArchiverValue_c*>(e);
    }
    Params* params(const std::string& pairs) {
        // The pairs are spliced into a make-instance form, so params("#:count 1") builds
        // "(make-instance 'Params #:count 1)".
        return static_cast<Params*>(test::buildText(zone, "(make-instance 'Params " + pairs + ")"));
    }

    Zone_c* zone = nullptr;
};

using ArchiveFormatDeathTest = ArchiveFormatTest;

// ---- Reading ---------------------------------------------------------------------------

TEST_F(ArchiveFormatTest, DottedAndConsFormsArePairsOtherListsStayLists) {
    // "(a . b)" reads as a pair whose car is the string "a" and whose cdr is the string "b".
    id pair = read("(a . b)");
    ASSERT_TRUE(pairp(pair));
    EXPECT_STREQ(static_cast<String_c*>(static_cast<ArchiverPair_c*>(pair)->getCar())->getC(), "a");
    EXPECT_STREQ(static_cast<String_c*>(static_cast<ArchiverPair_c*>(pair)->getCdr())->getC(), "b");

    // A dot anywhere but before the last element leaves a plain list: "(a . b c)" has four
    // elements, the second being the ArchiverDot marker.
    id list = read("(a . b c)");
    ASSERT_TRUE(listp(list));
    EXPECT_EQ(static_cast<List_any*>(list)->count, 4u);
    EXPECT_EQ(static_cast<List_any*>(list)->atOffset(1), ArchiverDot);

    // cons with two arguments also reads as a pair; its elements are values, here an integer of
    // type 'i'.
    id cons = read("(cons 1 2)");
    ASSERT_TRUE(pairp(cons));
    auto* car = static_cast<ArchiverValue_c*>(static_cast<ArchiverPair_c*>(cons)->getCar());
    EXPECT_EQ(car->getValueType(), 'i');
    EXPECT_EQ(car->getInteger(), 1);

    // A quoted list still reads as a list; a lone ")" reads as the ArchiverEOL marker, and text
    // that is only whitespace reads as nullptr.
    EXPECT_TRUE(listp(read("'(1 2)")));
    EXPECT_EQ(read(")"), ArchiverEOL);
    EXPECT_EQ(read("   \n "), nullptr);
}

TEST_F(ArchiveFormatTest, WordsReadAsNumbersCharactersBooleansNilOrStrings) {
    struct Case {
        const char* text;
        char type;
        double number; // the value as a double (characters: their code)
    } cases[] = {
        {"-12", 'i', -12},    {"-1.5", 'd', -1.5},
        {"2.5F0", 'f', 2.5},  {"1.5F0", 'f', 1.5},
        {"0.5D0", 'd', 0.5},  {"#\\A", 'C', 'A'},
        {"#\\101", 'C', 'A'}, {"#\\1", 'C', 1},
        {"#\\5", 'C', '5'},   {"#\\ ", 'C', ' '},
        {"#\\377", 'C', 255}, {"#t", 'C', 1},
        {"#f", 'C', 0},       {"nil", '@', 0},
        {"Nil", '@', 0},      {"4294967296", 'i', 4294967296.0},
    };
    // "#\\101" is octal 101, code 65, 'A'; "#\\1" reads as code 1 but "#\\5" as the character '5';
    // "#t" and "#f" are characters 1 and 0; "4294967296" still reads as an integer.
    for (const Case& c : cases) {
        ArchiverValue_c* v = value(c.text);
        EXPECT_EQ(v->getValueType(), c.type) << c.text;
        // getDouble converts each value type to a double, so one expected column covers integers,
        // floats and characters.
        EXPECT_EQ(v->getDouble(), c.number) << c.text;
    }
    // Words that do not parse as numbers stay strings with the literal flag false: "1e5" and
    // "1.5E0" are not numbers here, while the F0 and D0 spellings are.
    for (const char* word : {"1e5", "abc", "-x", "1.5E0"}) {
        id e = read(word);
        ASSERT_TRUE(stringp(e)) << word;
        EXPECT_STREQ(static_cast<String_c*>(e)->getC(), word);
        EXPECT_FALSE(static_cast<String_c*>(e)->getLiteralFlag());
    }
    // ":size" and "#:size" both read as the keyword named "size", without the colon.
    for (const char* text : {":size", "#:size"}) {
        id k = read(text);
        ASSERT_TRUE(keywordp(k)) << text;
        EXPECT_STREQ(static_cast<ArchiverKeyword_c*>(k)->getKeywordName(), "size");
    }
}

TEST_F(ArchiveFormatTest, StringsDecodeEscapesAndKeepOtherBackslashes) {
    struct Case {
        const char* text;
        const char* read;
    } cases[] = {
        {R"("plain text")", "plain text"},
        {R"("say \"hi\"")", "say \"hi\""},
        {R"("back\\slash")", "back\\slash"},
        {R"("C:\tmp")", "C:\\tmp"}, // written before strings were escaped
        {"\"two\nlines\"", "two\nlines"},
    };
    for (const Case& c : cases) {
        id e = read(c.text);
        ASSERT_TRUE(stringp(e)) << c.text;
        EXPECT_STREQ(static_cast<String_c*>(e)->getC(), c.read);
        EXPECT_TRUE(static_cast<String_c*>(e)->getLiteralFlag());
    }
}

TEST_F(ArchiveFormatTest, ArraysTakeShapeAndElementSizeFromTheirLists) {
    // "#2(...)" gives rank 2 with dimensions from the nested list lengths, 2 and 3; integers make
    // 4-byte elements, so six elements ending in 6.
    auto* a = static_cast<ArchiverArray_c*>(read("#2((1 2 3) (4 5 6))"));
    ASSERT_TRUE(arrayp(a));
    EXPECT_EQ(a->getRank(), 2u);
    EXPECT_EQ(a->getDims()[0], 2u);
    EXPECT_EQ(a->getDims()[1], 3u);
    EXPECT_EQ(a->getElementSize(), 4u);
    EXPECT_EQ(a->getElementCount(), 6u);
    EXPECT_EQ(static_cast<const int*>(a->getData())[5], 6);

    // One double among integers makes every element 8 bytes, so the integer 2 is stored as 2.0;
    // characters give 1-byte elements and "#1()" has no elements.
    auto* d = static_cast<ArchiverArray_c*>(read("#1(0.5D0 2 3)"));
    EXPECT_EQ(d->getElementSize(), 8u);
    EXPECT_EQ(static_cast<const double*>(d->getData())[1], 2.0);
    EXPECT_EQ(static_cast<ArchiverArray_c*>(read("#1(#\\a #\\b)"))->getElementSize(), 1u);
    EXPECT_EQ(static_cast<ArchiverArray_c*>(read("#1()"))->getElementCount(), 0u);
}

TEST_F(ArchiveFormatDeathTest, MalformedTextEndsWithItsReport) {
    struct Case {
        std::string text;
        const char* report;
    } cases[] = {
        {"(cons 1)", "cons accepts only two arguments"},
        {"nope", "expecting nil or Nil"},
        {"NIL", "expecting nil or Nil"},
        {"(1 2", "unexpected EOF"},
        {"\"abc", "wrong type"},
        {"#x", "Unknown `#' form"},
        {"#\\", "Unable to scan octal character value"},
        {"99999999999999999999999", "Could not convert to long"},
        {"1" + std::string(400, '0') + ".0", "Could not convert to double"},
        {"#1(a)", "Array element not numeric"},
        {"#1(1 a)", "Array element not a number"},
        {"#2((1 2) (3 (4)))", "Array element not a number"},
        {"#2((1 2) (3))", "array dimensions do not match"},
        {"#2((1) (2 3))", "more elements than its dimensions"},
        {std::string(300, '('), "nested deeper than 200 levels"},
        {std::string(300, '\''), "nested deeper than 200 levels"},
    };
    // Each malformed text must end the process with its report: "NIL" is not accepted, only nil or
    // Nil; 23 nines overflow long; "1" with 400 zeros overflows double; 300 parentheses or 300
    // quotes pass the 200-level nesting limit.
    for (const Case& c : cases)
        EXPECT_DEATH(read(c.text), c.report) << c.text;
}

// ---- Building --------------------------------------------------------------------------

TEST_F(ArchiveFormatTest, MakeInstanceSetsEveryKindOfVariable) {
    // make-objc is also accepted as a form that builds an instance.
    auto* other = static_cast<Params*>(test::buildText(zone, "(make-objc 'Params #:count 7)"));
    EXPECT_EQ(other->count, 7);
    // Each variable kind appears once, some at their limits: 65535 for usmall, 4000000000 past the
    // signed 32-bit range, 18446744073709551615 the largest unsigned 64-bit value; #t is character
    // 1, which sets flag.
    Params* p = params("#:count -3 #:rate 0.25D0 #:ratio 1.5F0 #:small -2 #:usmall 65535 "
                       "#:number 4000000000 #:big -5000000000 #:ubig 18446744073709551615 "
                       "#:letter #\\z #:byte #\\101 #:flag #t #:label \"a \\\"b\\\"\" "
                       "#:grid #2((1 2 3) (4 5 6)) #:weights #1(0.5D0 1 2) "
                       "#:other (make-instance 'Params #:count 9)");
    EXPECT_EQ(p->count, -3);
    EXPECT_EQ(p->rate, 0.25);
    EXPECT_EQ(p->ratio, 1.5f);
    EXPECT_EQ(p->small, -2);
    EXPECT_EQ(p->usmall, 65535);
    EXPECT_EQ(p->number, 4000000000u);
    EXPECT_EQ(p->big, -5000000000L);
    EXPECT_EQ(p->ubig, 18446744073709551615ul);
    EXPECT_EQ(p->letter, 'z');
    EXPECT_EQ(p->byte, 'A');
    EXPECT_TRUE(p->flag);
    EXPECT_STREQ(p->label, "a \"b\"");
    // grid takes the 2 by 3 array row by row, so grid[1][2] is its last element, 6.
    EXPECT_EQ(p->grid[1][2], 6);
    EXPECT_EQ(p->weights[2], 2.0);
    ASSERT_NE(p->other, nullptr);
    EXPECT_EQ(static_cast<Params*>(p->other)->count, 9);
    // The nested make-instance is built in the same zone as the outer object.
    EXPECT_EQ(static_cast<Object_s*>(p->other)->getZone(), zone);
}

TEST_F(ArchiveFormatDeathTest, BuildingReportsEachMalformedForm) {
    struct Case {
        const char* text;
        const char* report;
    } cases[] = {
        {"abc", "expr not a list"},
        {"(1)", "makeExprObj not a string"},
        {"(make-thing 'Params)",
         R"(makeExprObj not "make-instance" or "make-class" \(make-thing\))"},
        {"(make-instance 1)", "argument not a string"},
        {"(make-instance 'MissingType)", "type `MissingType' not found"},
        {"(make-instance 'Params count 1)", R"(expecting keyword \[String_c\])"},
        {"(make-instance 'Params #:count)", "missing value"},
        {"(make-instance 'Params #:nosuch 1)", "could not find ivar `nosuch'"},
        {"(make-instance 'Params #:other (foo))", "function not make-instance or make-class"},
        {"(make-instance 'Params #:other (1))", "argument not a string"},
        {"(make-instance 'Params #:other #:x)", "Unknown type `ArchiverKeyword_c'"},
        // Values must fit the variable they are stored in.
        {"(make-instance 'Params #:count 1.5)", "floating-point value does not fit ivar `count'"},
        {"(make-instance 'Params #:small 70000)", "integer out of range does not fit ivar `small'"},
        {"(make-instance 'Params #:grid #1(1 2))",
         "array of another shape does not fit ivar `grid'"},
        {"(make-instance 'Params #:label 3)", "integer does not fit ivar `label'"},
        {"(make-instance 'Params #:count \"x\")", "a string does not fit ivar `count'"},
        // The toolkit's own classes keep their state from text.
        {"(make-instance 'Zone_c #:objectCount 5)",
         "type `Zone_c' cannot be built from an archive"},
        {"(make-instance 'Arguments_c)", "type `Arguments_c' cannot be built from an archive"},
        {"(make-instance 'Object)", "Object does not recognize createBegin:"},
    };
    // Reports containing parentheses or brackets are escaped because EXPECT_DEATH matches a
    // regular expression; values must fit their variable (1.5 into an int, 70000 into small, a 1-D
    // array into the 2-D grid), and Zone_c and Arguments_c are refused outright.
    for (const Case& c : cases)
        EXPECT_DEATH(test::buildText(zone, c.text), c.report) << c.text;
}

TEST_F(ArchiveFormatTest, MakeClassAddsVariablesAndItsInstancesRoundTrip) {
    // make-class declares a new class with typed variables; it is registered, so findCreatedClass
    // finds it by name.
    auto* made = static_cast<Class*>(
        test::buildText(zone, "(make-class 'ArchivedPoint #:x 'int #:scale 'double #:name 'string "
                              "#:cells (array 'short 2 3) #:peer 'object)"));
    ASSERT_TRUE(isArchivedClass(made));
    EXPECT_EQ(findCreatedClass("ArchivedPoint"), made);
    // The double variable sits at an offset that is a multiple of 8; the array declared as (array
    // 'short 2 3) is recorded with the type string "[2[3s]]".
    EXPECT_EQ(made->findIvar("scale")->offset % 8, 0u);
    EXPECT_EQ(made->findIvar("cells")->type, "[2[3s]]");
    auto* sink = create<test::TextSink>(zone);
    lispOutClass(made, sink);
    // lispOutClass writes the declarations back in the order given, and building that text again
    // answers the same class rather than a second one.
    EXPECT_EQ(sink->text, "(make-class 'ArchivedPoint  #:x 'int #:scale 'double #:name 'string "
                          "#:cells (array 'short 2 3) #:peer 'object)");
    // The same declarations again answer the same class.
    EXPECT_EQ(test::buildText(zone, sink->text), made);

    const std::string text = "(make-instance 'ArchivedPoint #:x 3 #:scale 0.500000D0 "
                             "#:name \"p \\\\ q\" #:cells #2((1 2 3) (4 5 6)) #:peer nil)";
    id point = test::buildText(zone, text);
    // Written deep, the object gives back exactly the text it was built from: doubles with six
    // decimals and D0, and the backslash in the name doubled.
    EXPECT_EQ(test::writeObject(point, true), text);
    // Its text is its own: a new value releases the old one, drop the last.
    static_cast<Object_s*>(point)->lispIn(test::readText(zone, "(#:name \"r\")"));
    EXPECT_STREQ(
        *reinterpret_cast<char**>(reinterpret_cast<char*>(point) + made->findIvar("name")->offset),
        "r");
    static_cast<Object_s*>(point)->drop();
}

// A class an archive named with a quoted string (empty, two words, a
// number) is written back under a name the reader takes as that string:
// a bare word would not load back, and the saved object would be lost.
TEST_F(ArchiveFormatTest, ClassNamesThatAreNoWordsAreWrittenQuoted) {
    // Each name that is not a plain word is quoted by lispOutWord, then used to declare a class
    // and make an instance, and both must read back to the same class.
    for (const char* name : {"", "two words", "12", "(x)", "say \"q\""}) {
        auto* word = create<test::TextSink>(zone);
        lispOutWord(word, name);
        const std::string quoted = word->text;
        auto* made =
            static_cast<Class*>(test::buildText(zone, "(make-class '" + quoted + " #:x 'int)"));
        ASSERT_TRUE(isArchivedClass(made)) << name;
        EXPECT_STREQ(made->name, name);
        auto* sink = create<test::TextSink>(zone);
        lispOutClass(made, sink);
        EXPECT_EQ(test::buildText(zone, sink->text), made) << sink->text;

        id object = test::buildText(zone, "(make-instance '" + quoted + " #:x 4)");
        const std::string text = test::writeObject(object, true);
        EXPECT_EQ(text, "(make-instance '" + quoted + " #:x 4)");
        id back = test::buildText(zone, text);
        EXPECT_EQ(static_cast<Object_s*>(back)->isa, made) << text;
        static_cast<Object_s*>(object)->drop();
        static_cast<Object_s*>(back)->drop();
    }
}

TEST_F(ArchiveFormatDeathTest, MakeClassReportsBadDeclarations) {
    struct Case {
        const char* text;
        const char* report;
    } cases[] = {
        {"(make-class 'Bad1 x 'int)", R"(expecting keyword \[String_c\])"},
        {"(make-class 'Bad2 #:x)", "missing value"},
        {"(make-class 'Bad3 #:x 'vector)", "unknown type name `vector'"},
        {"(make-class 'Bad4 #:x (vector 'int 2))", R"(argument should be "array")"},
        {"(make-class 'Bad5 #:x (array 2 2))", "array type should be a string"},
        {"(make-class 'Bad6 #:x (array 'int two))", "array dimension count should be a value"},
        {"(make-class 'Bad7 #:x 3)", "argument should be a string"},
        {"(make-class 'Bad8 #:x (array 'int 100000 100000))", "array dimensions out of range"},
        {"(make-class 'Params #:x 'int)", "class `Params' already exists"},
    };
    for (const Case& c : cases)
        EXPECT_DEATH(test::buildText(zone, c.text), c.report) << c.text;
}

// An object reads its fields through the builder the collections install.
// With none installed the text is refused: the fields are not left as they
// were as if it had been read.
TEST_F(ArchiveFormatDeathTest, FieldsReadWithoutABuilderAreRefused) {
    // lispIn with keyword pairs works while a builder is installed; the empty ArchiveBuilderOps is
    // installed inside EXPECT_DEATH, so only the child process loses its builder.
    auto* p = create<Params>(zone);
    id pairs = read("(#:count 3)");
    static_cast<Object_s*>(p)->lispIn(pairs);
    EXPECT_EQ(p->count, 3);
    EXPECT_DEATH(
        {
            installArchiveBuilder(ArchiveBuilderOps{nullptr});
            static_cast<Object_s*>(p)->lispIn(pairs);
        },
        "Params cannot read its variables: no archive builder is installed");
}

// ---- Writing ---------------------------------------------------------------------------

TEST_F(ArchiveFormatTest, ObjectsAreWrittenFieldByFieldAndReadBack) {
    auto* p = create<Params>(zone);
    auto* q = create<Params>(zone);
    // Every field gets a value other than its default, so each kind of variable is written.
    p->count = -3, p->rate = 0.5, p->ratio = 2.5f, p->small = -2, p->usmall = 7, p->number = 9;
    p->big = -5000000000L, p->ubig = 18446744073709551615ul, p->letter = '1', p->byte = '\t';
    p->flag = true, p->grid[1][2] = 6, p->weights[0] = 0.25, p->other = q;
    p->label = const_cast<char*>("say \"x\"");
    const std::string deep = test::writeObject(p, true);
    const std::string shallow = test::writeObject(p, false);
    // Floats go out with six decimals and F0 or D0; characters, the flag included, go out as octal
    // codes (#\\061, #\\011, #\\001); arrays are written whole, with zeros for unset elements.
    const std::string common =
        "(make-instance 'Params #:count -3 #:rate 0.500000D0 #:ratio 2.500000F0 #:small -2 "
        "#:usmall 7 #:number 9 #:big -5000000000 #:ubig 18446744073709551615 #:letter #\\061 "
        "#:byte #\\011 #:flag #\\001 #:label \"say \\\"x\\\"\" #:grid #2((0 0 0) (0 0 6)) "
        "#:weights #1(0.250000D0 0.000000D0 0.000000D0) #:other ";
    // Shallow output writes the nested object as nil, while deep output puts q's own deep text in
    // its place.
    EXPECT_EQ(shallow, common + "nil)");
    EXPECT_EQ(deep, common + test::writeObject(q, true) + ")");
    p->label = nullptr;

    // Both texts must build and write back unchanged; text == deep picks the matching depth for
    // each.
    for (const std::string& text : {deep, shallow}) {
        auto* back = static_cast<Params*>(test::buildText(zone, text));
        EXPECT_EQ(test::writeObject(back, text == deep), text);
        EXPECT_EQ(back->letter, '1'); // digits 0 to 3 go out in octal and come back
    }
}

// An expression as read (an entry the archiver could not build, kept for
// the file) is written back in text that reads as the same expression.
TEST_F(ArchiveFormatTest, ExpressionsAreWrittenBackAsRead) {
    const std::string text =
        "(make-instance 'Params #:count -3 #:rate 0.500000D0 #:ratio 2.500000F0 #:letter #\\a "
        "#:flag #\\001 #:label \"say \\\"x\\\"\" #:grid #2((0 1 2) (3 4 5)) "
        "#:w #1(0.250000D0 1.500000D0) #:c #1(#\\b) #:none #2(()) #:other nil "
        "(cons 'k \"v w\") #:kw -1 \"two words\")";
    auto* sink = create<test::TextSink>(zone);
    // lispOutExpression writes a read expression rather than an object; for this text it gives the
    // same bytes back, including a cons inside the list and the empty "#2(())".
    lispOutExpression(sink, read(text));
    EXPECT_EQ(sink->text, text);
    // The same expressions in other spellings.
    auto* spelled = create<test::TextSink>(zone);
    // Other spellings come out in one form: a dotted pair as cons, and 18446744073709551615 read
    // as an integer goes out as -1; the outputs run together with nothing between them.
    for (const char* other : {"(a . b)", "(x #:n 18446744073709551615)"})
        lispOutExpression(spelled, read(other));
    EXPECT_EQ(spelled->text, "(cons 'a 'b)(x #:n -1)");
}

TEST_F(ArchiveFormatTest, FloatingPointValuesKeepEveryDigitTheyNeed) {
    auto* p = create<Params>(zone);
    // Very small, many-digit, repeating, near-overflow, NaN and infinite values each go out
    // shallow and must come back.
    for (double x : {0.5, 1e-9, 123456.789012345, -2.0 / 3, 1e300, double{NAN}, double{INFINITY},
                     -double{INFINITY}}) {
        p->rate = x;
        p->ratio = static_cast<float>(x);
        auto* back = static_cast<Params*>(test::buildText(zone, test::writeObject(p, false)));
        // NaN never compares equal to itself, so it is checked with isnan; every other value must
        // come back exactly, the float compared after the same cast.
        if (std::isnan(x)) {
            EXPECT_TRUE(std::isnan(back->rate) && std::isnan(back->ratio));
        } else {
            EXPECT_EQ(back->rate, x);
            EXPECT_EQ(back->ratio, static_cast<float>(x));
        }
    }
}

TEST_F(ArchiveFormatDeathTest, UnsupportedVariablesAndCyclesStopTheWriter) {
    auto* p = create<Params>(zone);
    // Params pointing at itself: deep output stops with "refers back to itself", while shallow
    // writes nil for it, so the text ends in the 12 characters "#:other nil)".
    p->other = p;
    EXPECT_DEATH(test::writeObject(p, true), "refers back to itself");
    std::string shallow = test::writeObject(p, false);
    EXPECT_EQ(shallow.substr(shallow.size() - 12), "#:other nil)");
    // Deep output to a null stream is refused.
    EXPECT_DEATH(create<List_any>(zone)->lispOutDeep(nullptr), "output stream is nil");
    // A list's variables include its links: a pointer.
    auto* l = create<List_any>(zone);
    // lispOutObject on a List_any stops at its firstLink variable, since pointer variables cannot
    // be written.
    EXPECT_DEATH(lispOutObject(l, create<test::TextSink>(zone), true),
                 R"(Pointers not supported \[firstLink\])");
}

} // namespace
