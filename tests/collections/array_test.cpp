// Arrays: creation options and their conflicts, default members, external
// member blocks, growing and shrinking, copies and array indexes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "collections/Array.h"
#include "collections/CollectionsModule.h"

using namespace cohort;

namespace {

// A collection without a member block: the initial value is walked.
class Walked : public CreateDrop {
    // Walked answers only getCount and begin:, so an array given it as an initial value has no
    // member block to copy and must walk it with an index.
    COHORT_CLASS(Walked, CreateDrop)

    id items[4] = {};
    // Number of filled leading slots in `items`, which has room for four.
    unsigned n = 0;
    unsigned getCount() const { return n; }
    id begin(id aZone);
};

class WalkedIndex : public CreateDrop {
    COHORT_CLASS(WalkedIndex, CreateDrop)

    Walked* source = nullptr;
    unsigned at = 0;
    // Returns members in order and nil once `at` reaches `n`; the nil is what ends a walk.
    id next() { return at < source->n ? source->items[at++] : nullptr; }
};

// The index points back at this collection without owning it, so the collection must outlive the
// index.
id Walked::begin(id aZone) {
    auto* index = cohort::create<WalkedIndex>(aZone);
    index->source = this;
    return index;
}

// Registers the two messages that setInitialValue: sends to a walked collection.
COHORT_DEFINE_CLASS(Walked) {
    c.method<&Walked::getCount>("getCount");
    c.method<&Walked::begin>("begin:");
}
COHORT_DEFINE_CLASS(WalkedIndex) {
    c.method<&WalkedIndex::next>("next");
}

// Fixture: each test gets a fresh zone, dropped in TearDown, and five distinct objects a through e
// to store as members.
class ArrayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureFoundation();
        zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
        // Text sinks serve only as distinct object identities to put into arrays.
        for (auto& m : m_)
            m = create<test::TextSink>(zone);
    }
    void TearDown() override { zone->drop(); }

    Array_c* begin() { return createBegin<Array_c>(zone); }
    // Creates the array with its count in one call; without a default member every slot starts
    // nil.
    Array_c* withCount(unsigned n) {
        return static_cast<Array_c*>(
            Array_c::create_setCount(creationClass(Array_c::classRecord()), zone, n));
    }
    // Reads members straight from the member block, so it shows exactly what is stored, external
    // blocks included.
    static std::vector<id> members(Array_c* a) {
        return std::vector<id>(a->getMemberBlock(), a->getMemberBlock() + a->getCount());
    }
    std::string describe(Object_s* object) {
        auto* sink = create<test::TextSink>(zone);
        object->describe(sink);
        std::string text = sink->text;
        sink->drop();
        return text;
    }

    Zone_c* zone = nullptr;
    id m_[5] = {};
    // References alias the elements of m_, so tests can write a through e while loops index m_.
    id &a = m_[0], &b = m_[1], &c = m_[2], &d = m_[3], &e = m_[4];
};

TEST_F(ArrayTest, EmptyArray) {
    Array_c* empty = withCount(0);
    EXPECT_EQ(empty->getCount(), 0u);
    // On count 0, getFirst and getLast raise OffsetOutOfRange instead of returning nil.
    EXPECT_DEATH(empty->getFirst(), "event raised for error: OffsetOutOfRange");
    EXPECT_DEATH(empty->getLast(), "OffsetOutOfRange");
    // On an empty array next moves straight to End and prev back to Start, each returning nil.
    auto* index = static_cast<ArrayIndex_c*>(empty->begin(zone));
    EXPECT_EQ(index->next(), nullptr);
    EXPECT_EQ(index->getLoc(), End);
    EXPECT_EQ(index->prev(), nullptr);
    EXPECT_EQ(index->getLoc(), Start);
    index->drop();
    empty->drop();
}

TEST_F(ArrayTest, OffsetsAreChecked) {
    Array_c* array = withCount(3);
    // atOffset_put returns the member it replaced: nil the first time, then b.
    EXPECT_EQ(array->atOffset_put(1, b), nullptr);
    EXPECT_EQ(array->atOffset_put(1, c), b);
    EXPECT_EQ(array->atOffset(1), c);
    // The offset travels as a word through the message send and reaches the same member.
    EXPECT_EQ(array->perform_with(MSG("atOffset:"), reinterpret_cast<id>(1)), c);
    // Both -1 and the count 3 fall outside offsets 0 to 2.
    for (int bad : {-1, 3})
        EXPECT_DEATH(array->atOffset(bad), "OffsetOutOfRange") << bad;
    EXPECT_DEATH(array->atOffset_put(3, a), "OffsetOutOfRange");
    array->drop();
}

TEST_F(ArrayTest, DefaultMemberFillsSlotsAndLaterGrowth) {
    Array_c* array = begin();
    array->setCount(5);
    array->setDefaultMember(d);
    createEnd(array);
    EXPECT_EQ(members(array), std::vector<id>(5, d));
    EXPECT_EQ(array->getDefaultMember(), d);

    // Growing fills the new slots with the current default member.
    array->setCount(8);
    EXPECT_EQ(members(array), std::vector<id>(8, d));
    array->setDefaultMember(e);
    EXPECT_EQ(members(array), std::vector<id>(8, d)) << "existing slots keep the old default";
    // Growing from 8 to 10 after the default changed: offset 7 keeps d, and offsets 8 and 9 get e.
    array->setCount(10);
    EXPECT_EQ(array->atOffset(7), d);
    EXPECT_EQ(array->atOffset(8), e);
    EXPECT_EQ(array->atOffset(9), e);

    array->atOffset_put(0, a);
    // Shrinking keeps the leading members and leaves the default member in place, even at count 0.
    array->setCount(1);
    EXPECT_EQ(members(array), std::vector<id>{a});
    EXPECT_EQ(array->getDefaultMember(), e);
    array->setCount(0);
    EXPECT_EQ(array->getCount(), 0u);
    EXPECT_EQ(array->getDefaultMember(), e);
    // The description prints the default member with %p, so the expected line is formatted the
    // same way.
    char line[64];
    std::snprintf(line, sizeof line, "> number of members: 0\n> default member value: %p\n",
                  static_cast<void*>(e));
    EXPECT_NE(describe(array).find(line), std::string::npos) << describe(array);
    array->drop();
}

TEST_F(ArrayTest, ArrayWithoutDefaultGrowsWithNil) {
    Array_c* array = withCount(2);
    array->atOffset_put(0, a);
    array->atOffset_put(1, b);
    array->setCount(4);
    EXPECT_EQ(members(array), (std::vector<id>{a, b, nullptr, nullptr}));
    EXPECT_EQ(array->getDefaultMember(), nullptr);
    array->drop();
}

// The initial value is either another array or a collection that can only be walked; a given count
// truncates the copy or pads it with the default member, or with nil without one.
TEST_F(ArrayTest, InitialValueFillsFromAnyCollection) {
    Array_c* source = withCount(3);
    for (int i = 0; i < 3; ++i)
        source->atOffset_put(i, m_[i]);
    auto* walked = create<Walked>(zone);
    walked->n = 3;
    for (int i = 0; i < 3; ++i)
        walked->items[i] = m_[i];

    struct Case {
        int count;        // -1: none given
        bool withDefault; // d
        std::vector<id> expected;
    } cases[] = {
        {-1, false, {a, b, c}},
        {2, false, {a, b}},
        {5, false, {a, b, c, nullptr, nullptr}},
        {5, true, {a, b, c, d, d}},
    };
    // Both kinds of source must give the same members in every case.
    for (id initial : {static_cast<id>(source), static_cast<id>(walked)}) {
        for (const Case& k : cases) {
            Array_c* array = begin();
            array->setInitialValue(initial);
            if (k.count >= 0) array->setCount(static_cast<unsigned>(k.count));
            if (k.withDefault) array->setDefaultMember(d);
            createEnd(array);
            EXPECT_EQ(members(array), k.expected)
                << (initial == source ? "array" : "walked") << " count " << k.count;
            array->drop();
        }
    }
    // A plain member object and nil are both refused as initial values.
    EXPECT_DEATH(begin()->setInitialValue(a), "event raised for error: InvalidArgument");
    EXPECT_DEATH(begin()->setInitialValue(nullptr), "InvalidArgument");
    source->drop();
    walked->drop();
}

TEST_F(ArrayTest, ExternalBlockStaysTheCallers) {
    id slots[3] = {a, b, c};
    uint32_t blocks = zone->blockCount;
    auto* array = static_cast<Array_c*>(Array_c::create_setMemberBlock_setCount(
        creationClass(Array_c::classRecord()), zone, slots, 3));
    // Creating over an external block allocates nothing in the zone.
    EXPECT_EQ(zone->blockCount, blocks) << "nothing allocated";
    EXPECT_EQ(array->getMemberBlock(), slots);
    array->atOffset_put(2, d);
    // Writes go straight into the caller's slots.
    EXPECT_EQ(slots[2], d);
    EXPECT_NE(describe(array).find("> number of members: 3\n> external member allocation at: 0x"),
              std::string::npos);
    // Changing the count is refused while the array sits on an external block.
    EXPECT_DEATH(array->setCount(4), "SourceMessage\n.*\n> cannot set a new array count when using "
                                     "external MemberBlock\n");
    id other[1] = {e};
    // An array created over an external block may be moved to another one; here it goes to a
    // one-slot block and back.
    array->setMemberBlock_setCount(other, 1);
    EXPECT_EQ(array->getFirst(), e);
    array->setMemberBlock_setCount(slots, 3);

    // A copy owns a block of its own.
    auto* copy = static_cast<Array_c*>(array->copy(zone));
    // The copy allocates one block of its own in the zone.
    EXPECT_EQ(zone->blockCount, blocks + 1);
    EXPECT_NE(copy->getMemberBlock(), slots);
    EXPECT_EQ(members(copy), (std::vector<id>{a, b, d}));
    copy->atOffset_put(0, e);
    // Writes to the copy leave the caller's slots alone, and writes to the original leave the copy
    // alone.
    EXPECT_EQ(slots[0], a);
    array->atOffset_put(1, e);
    EXPECT_EQ(copy->atOffset(1), b);
    EXPECT_EQ(describe(copy).find("external"), std::string::npos);
    // The copy was not created over an external block, so it cannot be given one.
    EXPECT_DEATH(copy->setMemberBlock_setCount(slots, 3),
                 "> cannot reset MemberAlloc unless originally specified at create time\n");
    copy->drop();
    // Dropping frees no block: the count falls back to `blocks`, and `slots` still holds its
    // members.
    array->drop(); // the caller's block is not freed
    EXPECT_EQ(zone->blockCount, blocks);
    EXPECT_EQ(slots[0], a);
}

TEST_F(ArrayTest, CopyOwnsItsBlockInTheTargetZone) {
    auto* other = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    Array_c* array = begin();
    array->setCount(2);
    array->setDefaultMember(d);
    createEnd(array);
    array->atOffset_put(0, a);
    auto* copy = static_cast<Array_c*>(array->copy(other));
    EXPECT_EQ(copy->getZone(), other);
    // The copy's block comes from the target zone, which held no blocks before.
    EXPECT_EQ(other->blockCount, 1u);
    EXPECT_EQ(members(copy), (std::vector<id>{a, d}));
    EXPECT_EQ(copy->getDefaultMember(), d);
    copy->setCount(3);
    EXPECT_EQ(copy->atOffset(2), d);
    EXPECT_EQ(array->getCount(), 2u);
    copy->drop();
    // Dropping the copy frees its block from the other zone.
    EXPECT_EQ(other->blockCount, 0u);
    array->drop();
    other->drop();
}

// An external member block excludes an initial value, a default member and a separate count; each
// pair is tried in both orders, and the first setter must succeed while the second dies.
TEST_F(ArrayTest, ConflictingOptions) {
    struct Case {
        void (*first)(Array_c*, id);
        void (*second)(Array_c*, id);
        const char* report;
    } cases[] = {
        {[](Array_c* x, id s) { x->setInitialValue(s); },
         [](Array_c* x, id) { x->setMemberBlock_setCount(nullptr, 0); },
         "InvalidCombination\n.*\n> cannot specify both an initial value and an external "
         "MemberAlloc\n"},
        {[](Array_c* x, id s) { x->setDefaultMember(s); },
         [](Array_c* x, id) { x->setMemberBlock_setCount(nullptr, 0); },
         "InvalidCombination\n.*\n> cannot specify both a DefaultMember and an external "
         "MemberAlloc\n"},
        {[](Array_c* x, id) { x->setCount(2); },
         [](Array_c* x, id) { x->setMemberBlock_setCount(nullptr, 0); },
         "SourceMessage\n.*\n> cannot set array count separate from an external MemberAlloc\n"},
        // The same, in the other order.
        {[](Array_c* x, id) { x->setMemberBlock_setCount(nullptr, 0); },
         [](Array_c* x, id s) { x->setInitialValue(s); }, "an initial value and an external"},
        {[](Array_c* x, id) { x->setMemberBlock_setCount(nullptr, 0); },
         [](Array_c* x, id s) { x->setDefaultMember(s); }, "a DefaultMember and an external"},
        {[](Array_c* x, id) { x->setMemberBlock_setCount(nullptr, 0); },
         [](Array_c* x, id) { x->setCount(1); }, "count separate from an external"},
    };
    // `source` serves as a valid initial value and as an object to use as default member.
    Array_c* source = withCount(1);
    for (const Case& k : cases) {
        Array_c* array = begin();
        k.first(array, source);
        EXPECT_DEATH(k.second(array, source), k.report);
        array->drop();
    }
    Array_c* plain = withCount(1);
    // An array created without a default member cannot get one later, whereas one given at
    // creation could be changed.
    EXPECT_DEATH(plain->setDefaultMember(a),
                 "SourceMessage\n.*\n> cannot reset DefaultMember unless also specified at create "
                 "time\n");
    plain->drop();
    source->drop();
}

TEST_F(ArrayTest, IndexWalksBothWays) {
    Array_c* array = withCount(3);
    for (int i = 0; i < 3; ++i)
        array->atOffset_put(i, m_[i]);
    auto* index = static_cast<ArrayIndex_c*>(array->begin(zone));
    EXPECT_EQ(index->getCollection(), array);
    EXPECT_EQ(index->getLoc(), Start);
    // At Start the offset is -1, get returns nil, and put: returns nil without changing any
    // member; put: at End behaves the same.
    EXPECT_EQ(index->getOffset(), -1);
    EXPECT_EQ(index->get(), nullptr);
    EXPECT_EQ(index->put(e), nullptr) << "put: at Start changes nothing";
    EXPECT_EQ(members(array), (std::vector<id>{a, b, c}));
    // prev at Start raises, unlike prev from the first member, which moves to Start and returns
    // nil.
    EXPECT_DEATH(index->prev(), "event raised for error: AlreadyAtStart");

    std::vector<id> seen;
    for (id m; (m = index->next());)
        seen.push_back(m);
    EXPECT_EQ(seen, (std::vector<id>{a, b, c}));
    EXPECT_EQ(index->getLoc(), End);
    EXPECT_EQ(index->put(e), nullptr);
    EXPECT_DEATH(index->next(), "event raised for error: AlreadyAtEnd");
    // Stepping back from End lands on the last member, at offset 2.
    EXPECT_EQ(index->prev(), c) << "back from End is the last member";
    EXPECT_EQ(index->getOffset(), 2);
    EXPECT_EQ(index->prev(), b);
    // put: on a member replaces it in the array and returns the old member.
    EXPECT_EQ(index->put(d), b);
    EXPECT_EQ(array->atOffset(1), d);
    EXPECT_EQ(index->getLoc(), Member);
    EXPECT_EQ(index->prev(), a);
    EXPECT_EQ(index->prev(), nullptr);
    EXPECT_EQ(index->getLoc(), Start);

    // setOffset moves the index onto that member and returns it; only offsets 0 to 2 are accepted.
    EXPECT_EQ(index->setOffset(2), c);
    EXPECT_EQ(index->getOffset(), 2);
    EXPECT_DEATH(index->setOffset(3), "OffsetOutOfRange");
    EXPECT_DEATH(index->setOffset(-1), "OffsetOutOfRange");
    index->setLoc(End);
    EXPECT_EQ(index->getLoc(), End);
    index->setLoc(Start);
    EXPECT_EQ(index->next(), a);
    // setLoc accepts only Start and End; Member is reached by moving or by setOffset.
    EXPECT_DEATH(index->setLoc(Member), "event raised for error: InvalidArgument");
    // Arrays only replace members; removal is refused through an index and on the array itself.
    EXPECT_DEATH(index->remove(),
                 "SourceMessage\n.*\n> remove is not supported on any Array - can only replace "
                 "members\n");
    // Searches come from the base index.
    EXPECT_EQ(index->findNext(c), c);
    EXPECT_EQ(index->findPrev(a), a);
    EXPECT_DEATH(array->remove(a), "remove is not supported on any Array");
    index->drop();
    array->drop();
}

// compare: gives 0 for two indexes at the same place in one array and 1 when the receiver is one
// step ahead; an index over another array, or an object that is not an index, is refused.
TEST_F(ArrayTest, CompareTellsSameOrDifferentPlace) {
    Array_c* array = withCount(2);
    Array_c* other = withCount(2);
    auto* i = static_cast<ArrayIndex_c*>(array->begin(zone));
    auto* j = static_cast<ArrayIndex_c*>(array->begin(zone));
    auto* k = static_cast<ArrayIndex_c*>(other->begin(zone));
    EXPECT_EQ(i->compare(j), 0);
    i->next();
    EXPECT_EQ(i->compare(j), 1);
    j->next();
    EXPECT_EQ(reinterpret_cast<intptr_t>(i->perform_with(MSG("compare:"), j)), 0);
    EXPECT_DEATH(i->compare(k), "event raised for error: InvalidArgument");
    EXPECT_DEATH(i->compare(a), "InvalidArgument");
    for (Object_s* o :
         {static_cast<Object_s*>(i), static_cast<Object_s*>(j), static_cast<Object_s*>(k),
          static_cast<Object_s*>(array), static_cast<Object_s*>(other)})
        o->drop();
}

TEST_F(ArrayTest, IndexOverAReplacedBlockStopsInsteadOfReadingIt) {
    Array_c* array = withCount(4);
    auto* index = static_cast<ArrayIndex_c*>(array->begin(zone));
    index->setOffset(3);
    // Shrinking from 4 to 2 leaves the index at offset 3, past the end of the new block.
    array->setCount(2);
    const char* report = "InvalidIndexLoc\n.*\n> array index no longer lies inside its array's "
                         "member block\n";
    // get, put: and next each report the stale position instead of reading outside the block.
    EXPECT_DEATH(index->get(), report);
    EXPECT_DEATH(index->put(a), report);
    EXPECT_DEATH(index->next(), report);
    // After setLoc(Start), next moves to offset 0 and returns nil only because that slot holds
    // nil, as getOffset confirms.
    index->setLoc(Start); // the index can be put back on the array
    EXPECT_EQ(index->next(), nullptr);
    EXPECT_EQ(index->getOffset(), 0);
    index->drop();
    array->drop();
}

TEST_F(ArrayTest, DropReleasesOnlyTheArraysOwnBlock) {
    uint32_t blocks = zone->blockCount, population = zone->getPopulationCount();
    Array_c* array = withCount(100);
    array->atOffset_put(0, a);
    EXPECT_EQ(zone->blockCount, blocks + 1);
    // Growing from 100 to 1000 slots still leaves the array holding one block in the zone.
    array->setCount(1000);
    EXPECT_EQ(zone->blockCount, blocks + 1);
    array->drop();
    EXPECT_EQ(zone->blockCount, blocks);
    // The population count is unchanged: members stored in the array are not dropped with it.
    EXPECT_EQ(zone->getPopulationCount(), population) << "members are not dropped";
}

TEST_F(ArrayTest, TypeCreatesInPhases) {
    auto word = [](uintptr_t n) { return reinterpret_cast<id>(n); };
    // createBegin: yields the creating-phase class, which does not answer getMemberBlock until
    // createEnd.
    id array = Array->perform_with(MSG("createBegin:"), zone);
    EXPECT_STREQ(array->isa->name, "Array_c.Creating");
    array->perform_with(MSG("setCount:"), word(2));
    array->perform_with(MSG("setDefaultMember:"), d);
    EXPECT_FALSE(array->respondsTo(MSG("getMemberBlock")));
    array = array->perform(MSG("createEnd"));
    EXPECT_STREQ(array->isa->name, "Array_c");
    // setCount: is answered in both phases, while setInitialValue: belongs only to the creating
    // phase; growing to 3 fills the new slot with d.
    array->perform_with(MSG("setCount:"), word(3)); // both phases
    EXPECT_EQ(members(static_cast<Array_c*>(array)), std::vector<id>(3, d));
    EXPECT_DEATH(array->perform_with(MSG("setInitialValue:"), array),
                 "Array_c does not recognize setInitialValue:");

    // The one-message creators skip the creating phase and return a finished Array_c.
    id made = Array->perform_with_with(MSG("create:setCount:"), zone, word(4));
    EXPECT_STREQ(made->isa->name, "Array_c");
    EXPECT_EQ(static_cast<Array_c*>(made)->getCount(), 4u);
    id slots[2] = {a, b};
    id over = Array->perform_with_with_with(MSG("create:setMemberBlock:setCount:"), zone,
                                            reinterpret_cast<id>(slots), word(2));
    EXPECT_EQ(static_cast<Array_c*>(over)->getLast(), b);
    for (id o : {array, made, over})
        static_cast<Object_s*>(o)->drop();
}

// Each array made from a customized creator allocates its own block filled from the default
// member, so two arrays add two blocks.
TEST_F(ArrayTest, CustomizedArraysEachGetABlock) {
    uint32_t blocks = zone->blockCount;
    id prototype = Array->perform_with(MSG("customizeBegin:"), zone);
    prototype->perform_with(MSG("setCount:"), reinterpret_cast<id>(uintptr_t{2}));
    prototype->perform_with(MSG("setDefaultMember:"), d);
    id creator = prototype->perform(MSG("customizeEnd"));
    auto* x = static_cast<Array_c*>(createWith(creator, zone));
    auto* y = static_cast<Array_c*>(createWith(creator, zone));
    EXPECT_STREQ(x->isa->name, "Array_c");
    EXPECT_NE(x->getMemberBlock(), y->getMemberBlock());
    EXPECT_EQ(zone->blockCount, blocks + 2);
    x->atOffset_put(0, a);
    // A write to x does not show in y.
    EXPECT_EQ(members(y), (std::vector<id>{d, d}));
    x->drop();
    y->drop();
    EXPECT_EQ(zone->blockCount, blocks);

    // Over an external block, later arrays share the caller's block.
    id slots[2] = {a, b};
    id external = Array->perform_with(MSG("customizeBegin:"), zone);
    external->perform_with_with(MSG("setMemberBlock:setCount:"), reinterpret_cast<id>(slots),
                                reinterpret_cast<id>(uintptr_t{2}));
    id sharing = external->perform(MSG("customizeEnd"));
    auto* z = static_cast<Array_c*>(createWith(sharing, zone));
    // Customized over an external block, the made array uses the caller's slots and allocates
    // nothing.
    EXPECT_EQ(z->getMemberBlock(), slots);
    z->drop();
    // Dropping the creators also drops their prototypes, and the zone's block count returns to its
    // start.
    for (id maker : {creator, sharing}) static_cast<Object_s*>(maker)->drop(); // and prototypes
    EXPECT_EQ(zone->blockCount, blocks);
}

} // namespace
