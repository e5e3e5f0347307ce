// Archive forms of every collection kind and of strings, each saved through
// the archiver into a file and loaded back by a new archiver.
#include <cstring>
#include <string>

#include "ArchiveTestSupport.h"
#include "CollectionsTestSupport.h"
#include "archive/Archiver.h"
#include "collections/Array.h"
#include "collections/String.h"

using namespace cohort;
using test::Bead;
using test::Params;

namespace {

// Fixture that round-trips objects through an archive file in a temporary directory; one archiver
// writes and a second one reads, so whatever comes back was rebuilt from the saved text.
class ArchiveFormsTest : public test::CollectionTest {
  protected:
    // The object saved under "it" (deep or shallow) and loaded back; the
    // file's text is kept in `file`.
    id roundTrip(id object, bool deep = true) {
        // The writer saves and is dropped before the file is read or a reader is made, so both the
        // kept text and the reader see the complete save.
        Archiver_c* out = makeArchiver();
        if (deep)
            out->putDeep_object("it", object);
        else
            out->putShallow_object("it", object);
        out->save();
        out->drop();
        // Kept so that tests can check the written form, such as the replace-only keyword or the
        // escaped string.
        file = test::readFile(path);
        Archiver_c* in = makeArchiver();
        // The loaded object is taken before the reader is dropped.
        id back = in->getObject("it");
        in->drop();
        return back;
    }
    Archiver_c* makeArchiver() {
        // Archivers are made in the global zone rather than the test zone, with the path set in
        // the creating phase before createEnd.
        auto* a = static_cast<Archiver_c*>(
            Archiver_c::createBegin(creationClass(Archiver_c::classRecord()), globalZone));
        a->setPath(path.c_str());
        return static_cast<Archiver_c*>(a->createEnd());
    }
    // Leaves the collection in its creating phase in the test zone, so options can be set before
    // createEnd.
    template <class C> C* begin() {
        return static_cast<C*>(CreateDrop_s::createBegin(creationClass(C::classRecord()), zone));
    }
    String_c* string(const char* text) {
        return static_cast<String_c*>(
            String_c::create_setC(creationClass(String_c::classRecord()), zone, text));
    }
    Params* params(int count) {
        auto* p = create<Params>(zone);
        p->count = count;
        return p;
    }
    static int countOf(id p) { return static_cast<Params*>(p)->count; }

    // `dir` is declared before `path` so it is constructed first, because the initializer of
    // `path` calls `dir.file`.
    test::TempDir dir;
    std::string path = dir.file("archive");
    std::string file;
};

using ArchiveFormsDeathTest = ArchiveFormsTest;

TEST_F(ArchiveFormsTest, ListsKeepMembersOrderAndOptions) {
    auto* l = begin<List_any>();
    l->setReplaceOnly(true);
    l = static_cast<List_any*>(l->createEnd());
    Params* first = params(1);
    first->other = params(9);
    l->addLast(first);
    l->addLast(params(2));
    // The same list is saved both ways: after a deep save the nested Params' `other` comes back
    // with count 9, and after a shallow save it comes back nil.
    for (bool deep : {true, false}) {
        auto* back = static_cast<List_any*>(roundTrip(l, deep));
        // The replace-only option is written as a keyword in the file text by both the deep and
        // the shallow save.
        EXPECT_NE(file.find(" #:replace-only #t)"), std::string::npos);
        ASSERT_EQ(back->count, 2u);
        EXPECT_TRUE(back->getReplaceOnly());
        EXPECT_EQ(countOf(back->getFirst()), 1);
        EXPECT_EQ(countOf(back->getLast()), 2);
        id other = static_cast<Params*>(back->getFirst())->other;
        if (deep)
            EXPECT_EQ(countOf(other), 9);
        else
            EXPECT_EQ(other, nullptr);
    }
}

TEST_F(ArchiveFormsTest, MemberLinkedListsAndOrderedSetsKeepTheirLocation) {
    auto* l = begin<List_any>();
    // Members of this list and set keep their links at this offset; the loaded list must keep the
    // offset and its member-linked class.
    l->setIndexFromMemberLoc(Bead::linksOffset());
    l = static_cast<List_any*>(l->createEnd());
    auto* s = begin<OrderedSet_c>();
    s->setIndexFromMemberLoc(Bead::linksOffset());
    s = static_cast<OrderedSet_c*>(s->createEnd());
    for (int i = 0; i < 3; ++i)
        l->addLast(bead(i));
    for (int i = 0; i < 2; ++i)
        s->add(bead(i + 10));
    auto* back = static_cast<List_any*>(roundTrip(l));
    EXPECT_TRUE(back->isKindOfClassNamed("List_mlinks"));
    EXPECT_EQ(back->getIndexFromMemberLoc(), Bead::linksOffset());
    EXPECT_EQ(labels(back), "012");
    auto* set = static_cast<OrderedSet_c*>(roundTrip(s));
    EXPECT_TRUE(set->isKindOfClassNamed("OrderedSet_c"));
    // The set's members carry labels 10 and 11, which concatenate to "1011".
    EXPECT_EQ(labels(set), "1011");
}

TEST_F(ArchiveFormsDeathTest, MemberLinksGoOnlyWhereMembersKeepThem) {
    // The index offset is checked against the member class when the text is built, and Params has
    // no member links at offset 8.
    EXPECT_DEATH(test::buildText(zone, "(make-instance 'List (make-instance 'Params) "
                                       "#:index-from-member-loc 8)"),
                 "Params has no member links at offset 8");
    EXPECT_DEATH(test::buildText(zone, "(make-instance 'List #:bogus 1)"),
                 "unknown keyword `bogus'");
}

// The compare function decides how keys are written and read back; with none, keys are string
// objects, so the expected key text is empty and one lookup is checked instead.
TEST_F(ArchiveFormsTest, MapsKeepKeysOfEveryCompareFunction) {
    struct Case {
        MapCompareFunction function;
        const char* expectedKeys;
    } cases[] = {
        {nullptr, ""},
        {compareIntegers, "-1 3 5 "},
        {compareUnsignedIntegers, "3 5 4294967295 "},
        {compareCStrings, "a b\"q c "},
    };
    for (const Case& c : cases) {
        auto* m = begin<Map_c>();
        m->setCompareFunction(c.function);
        m = static_cast<Map_c*>(m->createEnd());
        if (c.function == compareCStrings)
            for (const char* k : {"c", "a", "b\"q"})
                m->at_insert(asWord(k), params(1));
        else if (c.function)
            for (int k : {5, -1, 3})
                m->at_insert(asWord(k), params(k));
        else
            for (const char* k : {"y", "x"})
                m->at_insert(string(k), params(2));
        auto* back = static_cast<Map_c*>(roundTrip(m));
        // The case without a compare function inserts only two keys, so the expected count is
        // three minus one.
        ASSERT_EQ(back->count, 3u - (c.function == nullptr));
        EXPECT_EQ(back->getCompareFunction(), c.function);
        std::string keys;
        back->entries()->forEachMember([&](id e) {
            id key = reinterpret_cast<MapEntry*>(e)->key;
            if (c.function == compareCStrings) {
                keys += reinterpret_cast<const char*>(key); // the map's own copy
            } else if (c.function == compareUnsignedIntegers) {
                // Integer keys are stored as words; truncating to 32 bits gives back the inserted
                // value, read as unsigned or signed to match the compare function.
                keys += std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)));
            } else if (c.function) {
                keys += std::to_string(static_cast<int32_t>(reinterpret_cast<uintptr_t>(key)));
            }
            if (c.function) keys += " ";
        });
        EXPECT_EQ(keys, c.expectedKeys);
        if (!c.function) {
            // The lookup uses a newly made string rather than the loaded key object.
            EXPECT_EQ(countOf(back->at(string("x"))), 2);
        }
    }
}

// Each malformed map form must stop the build with its own report.
TEST_F(ArchiveFormsDeathTest, MapFormsReportBadItems) {
    struct Case {
        const char* text;
        const char* report;
    } cases[] = {
        {"(make-instance 'Map '(1.5 . (make-instance 'Params)) #:compare-function "
         "#:compare-integers)",
         "ArchiverValue not integer"},
        {"(make-instance 'Map (make-instance 'Params))",
         "Expecting quoted dotted pair or cons expression"},
        {"(make-instance 'Map #:bogus 1)", "unknown keyword `bogus'"},
        {"(make-instance 'Map #:compare-function #:compare-floats)",
         "Unknown compare function: compare-floats"},
        {"(make-instance 'Map (cons 1 (make-instance 'Params)))",
         "integer key in a map without an integer compare function"},
        {"(make-instance 'Map (cons (make-instance 'Params) (make-instance 'Params)) "
         "#:compare-function #:compare-c-strings)",
         "key of a compare-c-strings map not a string"},
    };
    for (const Case& c : cases)
        EXPECT_DEATH(test::buildText(zone, c.text), c.report) << c.text;
}

TEST_F(ArchiveFormsTest, ArraysSetsAndStringsComeBack) {
    auto* a = begin<Array_c>();
    a->setCount(3);
    a->setDefaultMember(params(7));
    a = static_cast<Array_c*>(a->createEnd());
    a->atOffset_put(0, params(1));
    a->atOffset_put(2, nullptr);
    auto* array = static_cast<Array_c*>(roundTrip(a));
    ASSERT_EQ(array->getCount(), 3u);
    EXPECT_EQ(countOf(array->atOffset(0)), 1);
    // Slot 1 was never put, so it holds the default member, which comes back with count 7.
    EXPECT_EQ(countOf(array->atOffset(1)), 7);
    // The nil put explicitly at offset 2 stays nil after loading instead of becoming the default.
    EXPECT_EQ(array->atOffset(2), nullptr);
    EXPECT_EQ(countOf(array->getDefaultMember()), 7);

    auto* s = create<Set_c>(zone);
    Params* twice = params(4);
    s->add(twice);
    // Adding the same Params twice gives a set of two members after the round trip.
    s->add(twice);
    auto* set = static_cast<Set_c*>(roundTrip(s));
    EXPECT_EQ(set->getCount(), 2u);

    const char* text = "quote \" and backslash \\ and (parens)";
    auto* back = static_cast<String_c*>(roundTrip(string(text)));
    EXPECT_STREQ(back->getC(), text);
    // The raw string's `x` delimiter lets the file's escaped quote, backslash and parentheses be
    // matched exactly as written.
    EXPECT_NE(file.find(R"x((make-instance 'String "quote \" and backslash \\ and (parens)"))x"),
              std::string::npos);
}

} // namespace
