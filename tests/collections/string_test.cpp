// String objects: text ownership, appending, comparison, descriptions,
// copies, customization and archive output.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "collections/CollectionsModule.h"
#include "collections/List.h"
#include "collections/String.h"

using namespace cohort;

namespace {

// Fixture giving each test its own zone, so the zone's block count reflects only what that test's
// strings allocate and release; TearDown drops the zone after every test.
class StringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureFoundation();
        zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    }
    void TearDown() override { zone->drop(); }

    // Builds a string with the class method create_setC; with no zone given it uses the fixture's
    // zone, so the text's blocks show in that zone's count.
    String_c* make(const char* text, Zone_c* in = nullptr) {
        return static_cast<String_c*>(
            String_c::create_setC(creationClass(String_c::classRecord()), in ? in : zone, text));
    }
    // Sends describe with a text sink made in the test zone and returns what the sink collected;
    // the sink is dropped before returning, so the block count is back where it was.
    std::string describe(id object) {
        auto* sink = create<test::TextSink>(zone);
        static_cast<Object_s*>(object)->describe(sink);
        std::string text = sink->text;
        sink->drop();
        return text;
    }

    Zone_c* zone = nullptr;
};

TEST_F(StringTest, EmptyTextIsSharedAndOwnsNothing) {
    // Baseline taken before any string exists; every later check compares against it, so only
    // blocks made by this test count.
    uint32_t blocks = zone->blockCount;
    String_c* a = make("");
    auto* b = create<String_c>(zone);
    EXPECT_EQ(a->getCount(), 0);
    EXPECT_STREQ(a->getC(), "");
    // The text of make("") and the text of a string created with no text are the same pointer,
    // which shows an empty text is shared rather than owned.
    EXPECT_EQ(a->getC(), b->getC());
    EXPECT_EQ(zone->blockCount, blocks);
    // A non-empty text takes a block; setting "" afterwards must give that block back, as the
    // count check below shows.
    a->setC("abc");
    a->setC(""); // back to the shared text: the block is released
    EXPECT_EQ(a->getC(), b->getC());
    EXPECT_EQ(zone->blockCount, blocks);
    a->drop();
    b->drop();
    EXPECT_EQ(zone->blockCount, blocks);
}

TEST_F(StringTest, AppendingConcatenatesAndKeepsOneBlock) {
    struct Case {
        const char* start;
        const char* parts[2];
        const char* expected;
    } cases[] = {
        {"", {"", ""}, ""},
        {"", {"abc", "de"}, "abcde"},
        {"x", {"", "yz"}, "xyz"},
    };
    // Baseline for the loop: after the appends the difference must be 1 for a non-empty result,
    // however many parts were added, and 0 for "", which stays on the shared text.
    uint32_t blocks = zone->blockCount;
    for (const Case& c : cases) {
        String_c* s = make(c.start);
        for (const char* part : c.parts)
            s->catC(part);
        EXPECT_STREQ(s->getC(), c.expected);
        EXPECT_EQ(s->getCount(), static_cast<int>(std::string(c.expected).size()));
        // *c.expected is the first character, nonzero for "abcde" or "xyz" (expect 1u) and zero
        // for "" (expect 0u).
        EXPECT_EQ(zone->blockCount - blocks, *c.expected ? 1u : 0u) << c.expected;
        s->drop();
        EXPECT_EQ(zone->blockCount, blocks) << "drop releases the text of " << c.expected;
    }
}

TEST_F(StringTest, SetCCopiesTheText) {
    // A writable array changed after make shows that setC stores its own copy, not the caller's
    // pointer.
    char text[] = "abc";
    String_c* s = make(text);
    text[0] = 'z';
    EXPECT_STREQ(s->getC(), "abc");
    s->setC("longer text");
    EXPECT_STREQ(s->getC(), "longer text");
    // "longer text" has 11 characters, so getCount counts characters without the terminating zero.
    EXPECT_EQ(s->getCount(), 11);
    s->drop();
}

TEST_F(StringTest, NilArgumentsAreRefused) {
    String_c* s = make("abc");
    // The report is the error name, one location line matched by .*, then "> argument is nil".
    EXPECT_DEATH(s->setC(nullptr), "InvalidArgument\n.*\n> argument is nil\n");
    EXPECT_DEATH(s->catC(nullptr), "InvalidArgument\n.*\n> argument is nil\n");
    s->drop();
}

TEST_F(StringTest, CompareIsByText) {
    String_c* a = make("abc");
    String_c* b = make("abc");
    String_c* c = make("abd");
    // compare gives zero for equal text and a negative value when the receiver sorts first: "abc"
    // before "abd" at the third character.
    EXPECT_EQ(a->compare(b), 0);
    EXPECT_LT(a->compare(c), 0);
    EXPECT_GT(c->compare(a), 0);
    // Sent by name, as maps without a compare function do.
    EXPECT_EQ(reinterpret_cast<intptr_t>(a->perform_with(MSG("compare:"), b)), 0);
    EXPECT_LT(static_cast<int>(reinterpret_cast<intptr_t>(a->perform_with(MSG("compare:"), c))), 0);
    for (String_c* s : {a, b, c})
        s->drop();
}

TEST_F(StringTest, DescribeShowsShortTextsWhole) {
    // 64 characters is shown whole; 65 is cut to the first 50 and quoted, and the 15 trailing 'Z's
    // must not appear anywhere in the description.
    std::string text64(64, 'a'), text65 = std::string(50, 'b') + std::string(15, 'Z');
    String_c* shortOne = make(text64.c_str());
    String_c* longOne = make(text65.c_str());
    std::string d = describe(shortOne);
    EXPECT_NE(d.find(": String_c\n> number of characters: 64\n> string value: " + text64 + "\n"),
              std::string::npos)
        << d;
    d = describe(longOne);
    EXPECT_NE(d.find("> number of characters: 65\n> string value (first 50 characters): \"" +
                     std::string(50, 'b') + "\"\n"),
              std::string::npos)
        << d;
    EXPECT_EQ(d.find('Z'), std::string::npos);
    shortOne->drop();
    longOne->drop();
}

TEST_F(StringTest, CopyIntoAnotherZoneIsIndependent) {
    auto* other = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    String_c* source = make("text");
    // The literal flag is set on the source to check that the copy carries it.
    source->setLiteralFlag(true);
    auto* copy = static_cast<String_c*>(source->copy(other));
    EXPECT_EQ(copy->getZone(), other);
    EXPECT_STREQ(copy->getC(), "text");
    // A different pointer means the copy owns its own text, made in the other zone: that zone
    // counts 1 block, then 0 once the copy is dropped.
    EXPECT_NE(copy->getC(), source->getC());
    EXPECT_TRUE(copy->getLiteralFlag());
    copy->setC("changed");
    EXPECT_STREQ(source->getC(), "text");
    EXPECT_EQ(other->blockCount, 1u);
    copy->drop();
    EXPECT_EQ(other->blockCount, 0u);
    source->drop();
    other->drop();
}

TEST_F(StringTest, TypeCreatesInPhases) {
    // createBegin: answers an object of class "String_c.Creating"; in that phase setLiteralFlag:
    // is accepted and catC: is not.
    id s = String->perform_with(MSG("createBegin:"), zone);
    EXPECT_STREQ(s->isa->name, "String_c.Creating");
    s->perform_with(MSG("setLiteralFlag:"), reinterpret_cast<id>(1));
    s->perform_with(MSG("setC:"), reinterpret_cast<id>(const_cast<char*>("abc")));
    EXPECT_FALSE(s->respondsTo(MSG("catC:")));
    // createEnd answers the finished object, so s is reassigned; its class is then String_c, which
    // still takes setC: and length but no longer setLiteralFlag:.
    s = s->perform(MSG("createEnd"));
    EXPECT_STREQ(s->isa->name, "String_c");
    auto* text = static_cast<String_c*>(s);
    EXPECT_TRUE(text->getLiteralFlag());
    s->perform_with(MSG("setC:"), reinterpret_cast<id>(const_cast<char*>("abcd")));
    EXPECT_EQ(reinterpret_cast<intptr_t>(s->perform(MSG("length"))), 4);
    EXPECT_DEATH(s->perform_with(MSG("setLiteralFlag:"), nullptr),
                 "String_c does not recognize setLiteralFlag:");

    // create:setC: does both phases in one message; a string made this way has the literal flag
    // false.
    id made = String->perform_with_with(MSG("create:setC:"), zone,
                                        reinterpret_cast<id>(const_cast<char*>("xyz")));
    EXPECT_STREQ(made->isa->name, "String_c");
    EXPECT_STREQ(static_cast<String_c*>(made)->getC(), "xyz");
    EXPECT_FALSE(static_cast<String_c*>(made)->getLiteralFlag());
    static_cast<Object_s*>(made)->drop();
    text->drop();
}

TEST_F(StringTest, CustomizedStringsAreCopiesOfThePrototype) {
    // customizeBegin: gives a prototype to configure; customizeEnd answers a creator, and each
    // createWith on it makes a new String_c with the prototype's text and flag.
    id prototype = String->perform_with(MSG("customizeBegin:"), zone);
    prototype->perform_with(MSG("setLiteralFlag:"), reinterpret_cast<id>(1));
    prototype->perform_with(MSG("setC:"), reinterpret_cast<id>(const_cast<char*>("proto")));
    id creator = prototype->perform(MSG("customizeEnd"));
    auto* first = static_cast<String_c*>(createWith(creator, zone));
    auto* second = static_cast<String_c*>(createWith(creator, zone));
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->isa->name, "String_c");
    EXPECT_STREQ(first->getC(), "proto");
    EXPECT_TRUE(second->getLiteralFlag());
    // Distinct text pointers, and the second string unchanged after setC on the first, show each
    // instance owns its own copy of the prototype's text.
    EXPECT_NE(first->getC(), second->getC()) << "each owns its text";
    first->setC("changed");
    EXPECT_STREQ(second->getC(), "proto");
    first->drop();
    second->drop();
    static_cast<Object_s*>(creator)->drop(); // and its prototype
}

TEST_F(StringTest, ArchiveForms) {
    String_c* quoted = make("say \"hi\"");
    auto* sink = create<test::TextSink>(zone);
    // Shallow and deep output give the same form for a string, with the inner quotes escaped by
    // backslashes.
    quoted->lispOutShallow(sink);
    // Escaped, so that the reader gives the same text back.
    EXPECT_EQ(sink->text, R"((make-instance 'String "say \"hi\""))");
    sink->text.clear();
    quoted->lispOutDeep(sink);
    EXPECT_EQ(sink->text, R"((make-instance 'String "say \"hi\""))");

    // Reading takes the text of the expression's first element.
    auto* expression = static_cast<List_any*>(createWith(List, zone));
    expression->addLast(make("from archive"));
    auto* target = create<String_c>(zone);
    target->lispIn(expression);
    EXPECT_STREQ(target->getC(), "from archive");
    auto* wrong = static_cast<List_any*>(createWith(List, zone));
    // A list whose first element is the text sink, not a string, must end the process with
    // "argument not a string".
    wrong->addLast(sink);
    EXPECT_DEATH(target->lispIn(wrong), "InvalidArgument\n.*\n> argument not a string\n");
    // hdf5OutShallow is called with a null stream and must end with the NotImplemented report.
    EXPECT_DEATH(target->hdf5OutShallow(nullptr),
                 "NotImplemented\n.*\nHDF5 serialization not available on this configuration");
}

} // namespace
