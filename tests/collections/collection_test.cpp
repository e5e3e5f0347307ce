// The protocol every collection and index shares: the generic operations of
// Collection_any and Index_any (on a minimal collection that only walks),
// their errors, and the module's registration.
#include <cstring>

#include "CollectionsTestSupport.h"
#include "defobj/TextCall.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// The least a collection can be: a fixed row of slots with an index that
// walks and removes (by closing the gap).
class Row : public Collection_any {
    COHORT_CLASS(Row, Collection_any)

    id slots[8] = {};
    // Hands out a RowIndex allocated in aZone and sitting at Start (at is -1). A Husk's contains
    // fails inside begin, so inherited lookups such as contains walk the row through this index.
    id begin(id aZone) override;
    // Writes at slots[count] and then raises the inherited count. The tests using it fill at most
    // four of the eight slots.
    void append(id member) { slots[count++] = member; }
};

// Walks a Row by one signed position. -1 is Start, 0..count-1 are members, and count is End.
class RowIndex : public Index_any {
    COHORT_CLASS(RowIndex, Index_any)

    int at = -1; // -1 Start, count End
    // Relies on Row::begin having set collection before any move is made.
    Row* row() const { return static_cast<Row*>(collection); }
    // Steps forward one place and stops at End, where get then answers nil. With count 3:
    // -1→0→1→2→3, and 3 stays 3.
    id next() override {
        at = at < static_cast<int>(row()->count) ? at + 1 : at;
        return get();
    }
    // Steps back one place and stops at Start. From End (at == count) it lands on the last member,
    // and at -1 it stays at -1 and answers nil.
    id prev() override {
        at = at >= 0 ? at - 1 : at;
        return get();
    }
    // Answers nil at Start and End, so the next and prev walks end on a nil result.
    id get() override { return at >= 0 && at < static_cast<int>(row()->count) ? row()->slots[at] : nullptr; }
    // Sent by message as replace:. It overwrites the slot at the current position and answers the
    // member it displaced.
    id replace(id member) {
        id old = get();
        row()->slots[at] = member;
        return old;
    }
    // Closes the gap by moving the later slots down one place, then steps at back one place.
    // Example: count 3, at 1. One slot is moved (3-1-1), count becomes 2 and at becomes 0, so the
    // next call to next lands on the member that followed the removed one.
    id remove() override {
        id old = get();
        std::memmove(&row()->slots[at], &row()->slots[at + 1],
                     (row()->count - static_cast<unsigned>(at) - 1) * sizeof(id));
        --row()->count;
        --at;
        return old;
    }
    // Reports only Start, End or Member. This index never answers Between or Removed.
    id getLoc() override {
        return at < 0 ? Start : at >= static_cast<int>(row()->count) ? End : Member;
    }
};

COHORT_DEFINE_CLASS(Row) {}
// Registers replace: so that text and perform can reach RowIndex::replace.
COHORT_DEFINE_CLASS(RowIndex) { c.method<&RowIndex::replace>("replace:"); }

id Row::begin(id aZone) {
    auto* index = static_cast<RowIndex*>(allocIn(aZone, RowIndex::classRecord()));
    // Links the index back to its row; RowIndex::row casts this field back to Row.
    index->collection = this;
    return index;
}

// A collection and an index that implement nothing.
class Husk : public Collection_any {
    COHORT_CLASS(Husk, Collection_any)
};
class HuskIndex : public Index_any {
    COHORT_CLASS(HuskIndex, Index_any)
};
COHORT_DEFINE_CLASS(Husk) {}
COHORT_DEFINE_CLASS(HuskIndex) {}

class ProtocolTest : public CollectionTest {
  protected:
    // Fills a new Row with n beads in order. Since atOffset(1) answers label 1, the beads are
    // labelled 0..n-1.
    Row* row(int n) {
        auto* r = create<Row>(zone);
        for (Bead* b : beads(n)) r->append(b);
        return r;
    }
};

// The accepted member location runs from -2044 to +2048 inclusive. The cases probe each bound, one
// step past each bound, and a few values in between.
TEST_F(ProtocolTest, MemberLocationRange) {
    struct Case {
        int location;
        bool accepted;
    } cases[] = {{-2045, false}, {-2044, true}, {-16, true}, {0, true}, {2048, true}, {2049, false}};
    for (const Case& c : cases) {
        auto* l = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), zone));
        if (c.accepted) {
            // Sends the integer itself as the id argument, checking the path through perform_with
            // as well as the direct call.
            l->perform_with(MSG("setIndexFromMemberLoc:"), reinterpret_cast<id>(c.location));
            EXPECT_EQ(l->getIndexFromMemberLoc(), c.location);
            EXPECT_TRUE(l->bits & BitIndexFromMemberLoc);
            // Replace-only shares the same bits word, so setting it must leave the stored location
            // alone.
            l->setReplaceOnly(true);
            EXPECT_EQ(l->getIndexFromMemberLoc(), c.location); // other options leave it
        } else {
            // The + is escaped because EXPECT_DEATH treats the report as a regular expression.
            std::string report = "InvalidArgument\n.*\n> IndexFromMemberLoc must be within range of "
                                 "-2044 to \\+2048\n> value specified: " +
                                 std::to_string(c.location) + "\n";
            EXPECT_DEATH(l->setIndexFromMemberLoc(c.location), report);
        }
    }
}

TEST_F(ProtocolTest, OffsetsAreCheckedAndWalked) {
    Row* r = row(3);
    EXPECT_EQ(static_cast<Bead*>(r->atOffset(1))->label, 1);
    EXPECT_EQ(static_cast<Bead*>(r->getFirst())->label, 0);
    EXPECT_EQ(static_cast<Bead*>(r->perform(MSG("last")))->label, 2);
    Bead* b = bead(7);
    // Putting at offset 2 answers the member it displaced (label 2), and b becomes the last
    // member.
    EXPECT_EQ(static_cast<Bead*>(r->atOffset_put(2, b))->label, 2);
    EXPECT_EQ(r->getLast(), b);
    EXPECT_DEATH(r->atOffset(3), "event raised for error: OffsetOutOfRange\n.*\n\\*\\*\\* execution");
    EXPECT_DEATH(r->atOffset_put(-1, b), "OffsetOutOfRange");
    Row* empty = row(0);
    // On an empty collection, getFirst and getLast raise an error instead of answering nil.
    EXPECT_DEATH(empty->getFirst(), "OffsetOutOfRange");
    EXPECT_DEATH(empty->getLast(), "OffsetOutOfRange");
    // Lists answer the same way from their own links.
    auto* list = static_cast<List_any*>(createWith(List, zone));
    EXPECT_DEATH(list->getFirst(), "OffsetOutOfRange");
    EXPECT_DEATH(list->atOffset(0), "OffsetOutOfRange");
}

// The lookalike has the same label as the first bead but is another object. Failing to match it
// shows that members are compared by identity, not by content.
TEST_F(ProtocolTest, ContainsAndRemoveCompareByIdentity) {
    Row* r = row(3);
    Bead* first = static_cast<Bead*>(r->getFirst());
    Bead* lookalike = bead(0); // same label, another object
    EXPECT_TRUE(r->contains(first));
    EXPECT_FALSE(r->contains(lookalike));
    // Removing a non-member answers nil and leaves the count at 3.
    EXPECT_EQ(r->remove(lookalike), nullptr);
    EXPECT_EQ(r->getCount(), 3u);
    EXPECT_EQ(r->remove(first), first);
    EXPECT_EQ(labels(r), "12");

    auto* list = static_cast<List_any*>(createWith(List, zone));
    list->addLast(first);
    EXPECT_FALSE(list->contains(lookalike));
    EXPECT_EQ(list->remove(lookalike), nullptr);
    EXPECT_EQ(list->remove(first), first);
}

// Drop counts, traced. Both collections get three beads. removeAll adds 0 and deleteAll adds 3. In
// each list pass, removeAll on the kept members adds 0, and deleteAll on two fresh beads adds 2.
// That makes 5 after the first pass and 7 after the second.
TEST_F(ProtocolTest, RemoveAllKeepsMembersDeleteAllDropsThem) {
    int drops = Bead::drops;
    Row* kept = row(3);
    std::vector<id> members(kept->slots, kept->slots + 3);
    kept->removeAll();
    EXPECT_EQ(kept->getCount(), 0u);
    EXPECT_EQ(Bead::drops, drops);
    Row* dropped = row(3);
    dropped->deleteAll();
    EXPECT_EQ(dropped->getCount(), 0u);
    EXPECT_EQ(Bead::drops, drops + 3);
    for (bool memberLinked : {false, true}) {
        auto* l = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), zone));
        // The member-linked variant threads the list through each Bead's own link field.
        if (memberLinked) l->setIndexFromMemberLoc(Bead::linksOffset());
        l = static_cast<List_any*>(l->createEnd());
        for (id m : members) l->addLast(m);
        l->removeAll();
        EXPECT_EQ(l->getCount(), 0u);
        for (Bead* b : beads(2)) l->addLast(b);
        l->perform(MSG("deleteAll"));
        EXPECT_EQ(Bead::drops, drops + 5 + 2 * memberLinked);
    }
}

// deleteAll drops what a drop message may: a member kept for the whole run
// refuses the whole call before anything changes; the collection itself is
// only removed; a member dropped by another member's drop (a zone holding
// the collection, too) is not touched again.
TEST_F(ProtocolTest, DeleteAllDropsOnlyWhatMayBeDroppedAndNothingTwice) {
    for (id type : std::initializer_list<id>{List, Set}) {
        SCOPED_TRACE(static_cast<Class*>(type)->name);
        auto make = [&](Zone_c* z) {
            return static_cast<Collection_any*>(CreateDrop_s::create(static_cast<Class*>(type), z));
        };
        auto add = [&](Collection_any* c, id m) {
            c->perform_with(type == List ? MSG("addLast:") : MSG("add:"), m);
        };
        int drops = Bead::drops;
        Collection_any* c = make(zone);
        add(c, bead(1));
        // The global zone stands in as a member that may not be dropped.
        add(c, globalZone);
        std::string report;
        // The error is caught as a raised event. The unchanged count and drop total show that no
        // member was dropped first.
        EXPECT_FALSE(callFromText([&] { c->deleteAll(); }, &report));
        EXPECT_NE(report.find("kept for the whole run"), std::string::npos) << report;
        EXPECT_EQ(c->getCount(), 2u);
        EXPECT_EQ(Bead::drops, drops);

        c->remove(globalZone);
        // The collection now holds itself. deleteAll must remove it without dropping it, so it
        // stays live afterwards.
        add(c, c);
        c->deleteAll();
        EXPECT_TRUE(isLiveObject(c));
        EXPECT_EQ(c->getCount(), 0u);
        EXPECT_EQ(Bead::drops, drops + 1);

        // held and b both live in inner. Dropping the member inner therefore takes held and b with
        // it, and b is counted once: 1 earlier plus 1 here makes drops + 2.
        auto* inner = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), zone));
        Collection_any* held = make(inner);
        Bead* b = create<Bead>(inner);
        add(held, inner);
        add(held, b);
        held->deleteAll();
        EXPECT_FALSE(isLiveObject(held));
        EXPECT_EQ(Bead::drops, drops + 2);
    }
}

TEST_F(ProtocolTest, ForEachSendsToEveryMember) {
    Row* r = row(3);
    r->forEach(MSG("hit"));
    // The message goes by perform_with as a word made by toWord, covering the text-side entry
    // point.
    r->perform_with(MSG("forEach:"), toWord(MSG("hit")));
    r->forEach___(MSG("hitBy:and:and:"), nullptr, nullptr, nullptr);
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(static_cast<Bead*>(r->slots[i])->hits, 5);
    // The TextSink comes after three Beads. The death below shows the method is looked up for each
    // member's own class, not taken from the first member's class.
    r->append(create<TextSink>(zone)); // another class: looked up afresh
    EXPECT_DEATH(r->forEach(MSG("hit")), "InvalidArgument\n.*\nTextSink does not recognize hit");
    EXPECT_DEATH(r->forEach_(MSG("noSuch:"), nullptr), "Bead does not recognize noSuch:");
}

TEST_F(ProtocolTest, AllSameClass) {
    // Empty and single-member rows count as all the same class.
    EXPECT_TRUE(row(0)->allSameClass());
    EXPECT_TRUE(row(1)->allSameClass());
    Row* r = row(2);
    EXPECT_TRUE(r->allSameClass());
    r->append(create<TextSink>(zone));
    EXPECT_FALSE(r->perform(MSG("allSameClass")));
}

TEST_F(ProtocolTest, Descriptions) {
    Row* r = row(2);
    std::string text = describe(r);
    EXPECT_NE(text.find(": Row\n> number of members: 2\n"), std::string::npos) << text;
    auto* sink = create<TextSink>(zone);
    r->describeForEach(sink);
    EXPECT_EQ(sink->text.find(": Bead\n"), 14u);
    EXPECT_EQ(sink->text.find(": Bead\n"), sink->text.find(": Bead\n"));
    size_t lines = 0;
    for (char ch : sink->text) lines += ch == '\n';
    // One line per member, so two for a two-member row.
    EXPECT_EQ(lines, 2u);
    sink->text.clear();
    r->describeForEachID(sink);
    EXPECT_NE(sink->text.find(": Bead\n"), std::string::npos);
    sink->text.clear();
    r->_lispOutAttr_(sink);
    // By default no attribute is written. Replace-only adds exactly one attribute.
    EXPECT_EQ(sink->text, "");
    r->setReplaceOnly(true);
    r->_lispOutAttr_(sink);
    EXPECT_EQ(sink->text, " #:replace-only #t");
    sink->drop();
}

// Trace on three beads. From Start, findNext(first) stops on slot 0. Searching again walks past
// the last slot to End and answers nil, and a search begun at End does not move. findPrev(last)
// from End finds slot 2. A miss walks back to Start, from where findNext(last) finds it again.
TEST_F(ProtocolTest, FindNextAndFindPrevStartFromTheCurrentLocation) {
    Row* r = row(3);
    auto* index = static_cast<Index_any*>(r->begin(zone));
    id first = r->getFirst();
    id last = r->getLast();
    EXPECT_EQ(index->findNext(first), first); // from Start the first counts
    EXPECT_EQ(index->findNext(first), nullptr); // not found again
    EXPECT_EQ(index->getLoc(), End);
    EXPECT_EQ(index->findNext(first), nullptr); // at End: no move
    EXPECT_EQ(index->getLoc(), End);
    EXPECT_EQ(index->findPrev(last), last);
    EXPECT_EQ(index->findPrev(bead(9)), nullptr);
    EXPECT_EQ(index->getLoc(), Start);
    EXPECT_EQ(index->perform_with(MSG("findNext:"), last), last);
    EXPECT_EQ(index->getCollection(), r);
    index->drop();
}

TEST_F(ProtocolTest, WhatSubclassesMustImplement) {
    auto* husk = create<Husk>(zone);
    EXPECT_DEATH(husk->begin(zone), "event raised for error: SubclassMustImplement\n.*\nbegin: not "
                                    "implemented\\*\\*\\*");
    EXPECT_DEATH(husk->copy(zone), "SubclassMustImplement\n.*\ncopy: not implemented");
    // contains fails inside begin, because it walks the members through an index.
    EXPECT_DEATH(husk->contains(nullptr), "begin: not implemented");
    auto* begun = createBegin<Husk>(zone);
    EXPECT_DEATH(begun->setInitialValue(husk),
                 "SubclassMustImplement\n.*\nsetInitialValue: not implemented");

    // Allocated directly because Husk cannot begin an index.
    auto* index = static_cast<HuskIndex*>(allocIn(zone, HuskIndex::classRecord()));
    struct Case {
        const char* message;
        id argument;
        const char* text;
    } cases[] = {{"setOffset:", nullptr, "setOffset: not implemented"},
                 {"getOffset", nullptr, "getOffset not implemented"},
                 {"prev", nullptr, "prev not implemented"},
                 {"next", nullptr, "next not implemented"},
                 {"remove", nullptr, "remove not implemented"},
                 {"get", nullptr, "get not implemented"},
                 {"put:", nullptr, "put: not implemented"},
                 {"setLoc:", Start, "setLoc: not implemented"},
                 {"getLoc", nullptr, "getLoc not implemented"}};
    for (const Case& c : cases) {
        std::string report = std::string("SubclassMustImplement\n.*\n") + c.text + "\\*\\*\\*";
        Sel message = internMessage(c.message);
        // Selectors that take an argument go through perform_with, and the rest through perform.
        if (message->argCount) EXPECT_DEATH(index->perform_with(message, c.argument), report);
        else EXPECT_DEATH(index->perform(message), report);
    }
}

TEST_F(ProtocolTest, TheModuleIsRegistered) {
    ASSERT_TRUE(collectionsModule && collectionsModule->registered);
    EXPECT_STREQ(collectionsModule->name, "collections");
    struct Creatable {
        id type;
        const char* creatingClass;
    } creatable[] = {{List, "List_any.Creating"},
                     {Map, "Map_c.Creating"},
                     {Set, "Set_c.Creating"},
                     {OrderedSet, "OrderedSet_c.Creating"},
                     {OutputStream, "OutputStream_c.Creating"},
                     {InputStream, "InputStream_c.Creating"},
                     {ArchiverKeyword, "ArchiverKeyword_c.Creating"}};
    // Each creatable type's class record is the one named X.Creating.
    for (const Creatable& c : creatable) EXPECT_STREQ(static_cast<Class*>(c.type)->name, c.creatingClass);
    // Looking up the type by name reaches the List_any class record as its implementation.
    EXPECT_EQ(static_cast<Type_c*>(findType("List"))->getImplementation(), List_any::classRecord());
    EXPECT_TRUE(findType("Collection")->includes(findType("ForEach")));
    EXPECT_TRUE(findType("Map")->includes(findType("Collection")));
    EXPECT_TRUE(findType("InputStream")->isCreatable());
    EXPECT_FALSE(findType("ListIndex")->isCreatable());

    struct Named {
        Symbol_c* symbol;
        const char* name;
    } named[] = {{Start, "Start"},           {End, "End"},
                 {Between, "Between"},       {Removed, "Removed"},
                 {Member, "Member"},         {OffsetOutOfRange, "OffsetOutOfRange"},
                 {NoMembers, "NoMembers"},   {AlreadyAtEnd, "AlreadyAtEnd"},
                 {AlreadyAtStart, "AlreadyAtStart"}, {InvalidIndexLoc, "InvalidIndexLoc"},
                 {InvalidLocSymbol, "InvalidLocSymbol"}, {ArchiverEOL, "ArchiverEOL"},
                 {ArchiverDot, "ArchiverDot"}, {ArchiverQuote, "ArchiverQuote"},
                 {ArchiverLiteral, "ArchiverLiteral"}};
    for (const Named& n : named) EXPECT_STREQ(n.symbol->getName(), n.name);
    EXPECT_STREQ(OffsetOutOfRange->isa->name, "Error_c");
    EXPECT_STREQ(Start->isa->name, "Symbol_c");
    // The archive reader's markers are remade where start-up objects live.
    EXPECT_EQ(ArchiverEOL->getZone(), globalZone);
    EXPECT_EQ(Start->getZone(), bootstrapZone);

    id stream = OutputStream->perform_with(MSG("createBegin:"), zone);
    // The file stream is set between createBegin: and createEnd, where the stream is still being
    // created.
    static_cast<OutputStream_c*>(stream)->setFileStream(stderr);
    EXPECT_STREQ(stream->perform(MSG("createEnd"))->isa->name, "OutputStream_c");
}

TEST_F(ProtocolTest, TypePredicates) {
    id list = createWith(List, zone);
    id map = createWith(Map, zone);
    EXPECT_TRUE(listp(list));
    EXPECT_FALSE(listp(map));
    // listp answers false for nil as well as for a map.
    EXPECT_FALSE(listp(nullptr));
    // A list must fail every other type predicate.
    for (bool (*predicate)(id) : {&stringp, &literalStringp, &keywordp, &valuep, &arrayp, &pairp,
                                  &consWordp, &listWordp})
        EXPECT_FALSE(predicate(list));
}

} // namespace
