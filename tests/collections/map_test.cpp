// Maps: key order under each compare function, find-or-insert, removal,
// indexes by key and position, copies, release of entries, and a long random
// run against std::map that keeps checking the balanced tree.
#include <map>
#include <random>

#include "CollectionsTestSupport.h"
#include "random/random.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// A key object ordered by its number through compare:.
class Tag : public CreateDrop {
    // compare: answers -1, 0 or 1 by number; the bool from number > o converts to 1 or 0.
    COHORT_CLASS(Tag, CreateDrop)

    int number = 0;
    int compare(id other) const {
        int o = static_cast<Tag*>(other)->number;
        return number < o ? -1 : number > o;
    }
};
COHORT_DEFINE_CLASS(Tag) { c.method<&Tag::compare>("compare:"); }

class MapTest : public CollectionTest {
  protected:
    // A null function leaves the map's default, under which keys answer compare:, as the tests
    // with Tag show.
    Map_c* makeMap(MapCompareFunction f) {
        auto* m = static_cast<Map_c*>(Map->perform_with(MSG("createBegin:"), zone));
        if (f) m->perform_with(MSG("setCompareFunction:"), toWord(f));
        return static_cast<Map_c*>(m->perform(MSG("createEnd")));
    }
    // A map under compare-integers holding a bead labelled k at key k.
    Map_c* intMap(std::initializer_list<int> keys) {
        Map_c* m = makeMap(&compareIntegers);
        // Each insert must be new, so a key repeated in keys would fail this expectation.
        for (int k : keys) EXPECT_TRUE(m->at_insert(asWord(k), bead(k)));
        return m;
    }
    static std::string keysOf(Map_c* m) {
        auto* index = static_cast<MapIndex_c*>(m->begin(scratchZone));
        std::string out;
        // Walks in key order, turning each stored key word back into an int and writing it with a
        // trailing space. The index comes from scratchZone and is dropped afterwards.
        for (id key; index->next(&key);) out += std::to_string(static_cast<int>(reinterpret_cast<intptr_t>(key))) + " ";
        index->drop();
        return out;
    }
    Tag* tag(int n) {
        auto* t = create<Tag>(zone);
        t->number = n;
        return t;
    }
};

TEST_F(MapTest, EntriesStandInKeyOrderUnderEachCompareFunction) {
    Map_c* ints = intMap({5, 1, 3, -2});
    // labels reads members in key order, so under integer comparison -2 comes first.
    EXPECT_EQ(labels(ints), "-2135");
    EXPECT_EQ(keysOf(ints), "-2 1 3 5 ");
    EXPECT_EQ(ints->getCount(), 4u);

    Map_c* unsignedMap = makeMap(&compareUnsignedIntegers);
    // Under unsigned comparison -1 becomes the largest key, giving the order 0, 7, -1.
    for (int k : {-1, 7, 0}) unsignedMap->at_insert(asWord(static_cast<uint32_t>(k)), bead(k));
    EXPECT_EQ(labels(unsignedMap), "07-1"); // 0xffffffff is the largest

    Map_c* strings = makeMap(&compareCStrings);
    const char* words[] = {"pear", "apple", "fig"};
    // C-string keys compare by text: apple (1), fig (2), pear (0). A different buffer holding fig
    // finds the same entry.
    for (int i = 0; i < 3; ++i) strings->at_insert(asWord(words[i]), bead(i));
    EXPECT_EQ(labels(strings), "120");
    char probe[] = "fig"; // another copy of the text finds it
    EXPECT_EQ(static_cast<Bead*>(strings->at(asWord(probe)))->label, 2);

    // No function: keys answer compare:.
    Map_c* tagged = makeMap(nullptr);
    // A fresh Tag with the same number finds the entry, since compare: goes by number, not by
    // address.
    for (int k : {30, 10, 20}) tagged->at_insert(tag(k), bead(k / 10));
    EXPECT_EQ(labels(tagged), "123");
    EXPECT_EQ(static_cast<Bead*>(tagged->at(tag(20)))->label, 2);

    // compareIDs orders by address, so removing in sorted address order empties the map.
    Map_c* byAddress = makeMap(&compareIDs);
    std::vector<Bead*> b = beads(3);
    for (int i : {2, 0, 1}) byAddress->at_insert(b[static_cast<size_t>(i)], b[static_cast<size_t>(i)]);
    std::vector<Bead*> sorted = b;
    std::sort(sorted.begin(), sorted.end());
    for (Bead* x : sorted) EXPECT_EQ(byAddress->removeKey(x), x);
    EXPECT_EQ(byAddress->getCount(), 0u);
}

TEST_F(MapTest, InsertReplaceAndRemoveByKey) {
    Map_c* m = intMap({10, 20, 30});
    Bead* other = bead(99);
    // at:insert: refuses an existing key and keeps its member. at:replace: changes only an
    // existing key and answers the old member; for a missing key it answers nil and adds nothing.
    EXPECT_FALSE(m->at_insert(asWord(20), other));
    EXPECT_EQ(static_cast<Bead*>(m->at(asWord(20)))->label, 20);
    EXPECT_EQ(m->at_replace(asWord(25), other), nullptr);
    EXPECT_EQ(m->getCount(), 3u);
    EXPECT_EQ(m->at(asWord(25)), nullptr);
    EXPECT_EQ(static_cast<Bead*>(m->at_replace(asWord(20), other))->label, 20);
    EXPECT_EQ(m->at(asWord(20)), other);

    // Missing keys below, above and between the existing keys all answer nil and leave the count
    // alone.
    EXPECT_EQ(m->removeKey(asWord(5)), nullptr);  // below every key
    EXPECT_EQ(m->removeKey(asWord(35)), nullptr); // above every key
    EXPECT_EQ(m->removeKey(asWord(15)), nullptr);
    EXPECT_EQ(m->getCount(), 3u);
    EXPECT_EQ(m->perform_with(MSG("removeKey:"), asWord(20)), other);
    EXPECT_EQ(m->getCount(), 2u);
    EXPECT_EQ(keysOf(m), "10 30 ");
    // A removed key can be inserted again and stands back in order.
    EXPECT_TRUE(m->at_insert(asWord(20), other));
    EXPECT_EQ(keysOf(m), "10 20 30 ");
}

TEST_F(MapTest, FindOrInsertGivesTheEntrysSlots) {
    Map_c* m = makeMap(&compareUnsignedIntegers);
    id first = bead(1);
    id* slot = &first;
    // at:memberSlot: finds or inserts, answering true when it inserted; here the initial member
    // comes from *slot. The second call finds the key, answers false, and hands back the same slot
    // pointer, which holds first.
    EXPECT_TRUE(m->at_memberSlot(asWord(7), &slot)); // initial member given
    id* found = nullptr;
    EXPECT_FALSE(m->at_memberSlot(asWord(7), &found));
    EXPECT_EQ(found, slot);
    EXPECT_EQ(*found, first);

    id* empty = nullptr; // no initial member: the caller stores it
    id* key = nullptr;
    // at:keySlot:memberSlot: also gives the key's slot. With a null member pointer the entry is
    // made empty and the caller fills it through the slot, after which 3 sorts before 7.
    EXPECT_TRUE(m->at_keySlot_memberSlot(asWord(3), &key, &empty));
    *empty = bead(3);
    EXPECT_EQ(*key, asWord(3));
    EXPECT_EQ(m->getCount(), 2u);
    EXPECT_EQ(labels(m), "31");
}

TEST_F(MapTest, IndexesWalkAndEditByPosition) {
    Map_c* m = intMap({1, 2, 3, 4});
    // Map indexes act like list indexes and also report the key, through next:, get:, prev: or
    // getKey.
    auto* index = static_cast<MapIndex_c*>(m->perform_with(MSG("begin:"), zone));
    EXPECT_EQ(index->getLoc(), Start);
    EXPECT_EQ(index->getKey(), nullptr);
    EXPECT_EQ(index->replace(bead(0)), nullptr); // not at an entry: no change
    id key = nullptr;
    EXPECT_EQ(static_cast<Bead*>(index->next(&key))->label, 1);
    EXPECT_EQ(key, asWord(1));
    EXPECT_EQ(index->getOffset(), 0);
    EXPECT_EQ(static_cast<Bead*>(index->next())->label, 2);
    EXPECT_EQ(static_cast<Bead*>(index->get(&key))->label, 2);
    EXPECT_EQ(key, asWord(2));

    // Removing through the index continues from the neighbours, and the key
    // is gone from the map.
    EXPECT_EQ(static_cast<Bead*>(index->remove())->label, 2);
    EXPECT_EQ(index->getLoc(), Removed);
    EXPECT_EQ(m->getCount(), 3u);
    EXPECT_EQ(m->at(asWord(2)), nullptr);
    EXPECT_EQ(static_cast<Bead*>(index->next())->label, 3);
    EXPECT_EQ(index->getOffset(), 1);
    // replace swaps the member at key 3 and answers the old one.
    EXPECT_EQ(static_cast<Bead*>(index->replace(bead(7)))->label, 3);
    EXPECT_EQ(static_cast<Bead*>(m->at(asWord(3)))->label, 7);
    EXPECT_EQ(static_cast<Bead*>(index->prev(&key))->label, 1);
    EXPECT_EQ(key, asWord(1));
    EXPECT_EQ(static_cast<Bead*>(index->setOffset(2))->label, 4);
    EXPECT_EQ(index->getKey(), asWord(4));
    EXPECT_EQ(index->next(), nullptr);
    EXPECT_EQ(index->getLoc(), End);
    EXPECT_EQ(static_cast<Bead*>(index->prev())->label, 4);
    index->setLoc(Start);
    // remove at Start raises InvalidIndexLoc; put has no map form and raises
    // SubclassMustImplement.
    EXPECT_DEATH(index->remove(), "InvalidIndexLoc");
    EXPECT_DEATH(index->put(bead(0)), "SubclassMustImplement\n.*\nput: not implemented");
    index->drop();
}

TEST_F(MapTest, SetKeyFindsTheEntryOrGoesToStart) {
    Map_c* m = intMap({10, 20, 30, 40});
    auto* index = static_cast<MapIndex_c*>(m->begin(zone));
    // setKey moves to the key's entry and takes its offset. An absent key such as 25 answers nil
    // and leaves the index at Start.
    EXPECT_EQ(static_cast<Bead*>(index->setKey(asWord(30)))->label, 30);
    EXPECT_EQ(index->getOffset(), 2);
    EXPECT_EQ(static_cast<Bead*>(index->next())->label, 40);
    EXPECT_EQ(index->getOffset(), 3);
    EXPECT_EQ(static_cast<Bead*>(index->setKey(asWord(20)))->label, 20);
    EXPECT_EQ(static_cast<Bead*>(index->prev())->label, 10);
    EXPECT_EQ(index->setKey(asWord(25)), nullptr);
    EXPECT_EQ(index->getLoc(), Start);
    EXPECT_EQ(static_cast<Bead*>(index->next())->label, 10);
    // Removing the last entry, 40, leaves offset -1, and next goes to End.
    index->setKey(asWord(40));
    index->remove();
    EXPECT_EQ(index->getOffset(), -1);
    EXPECT_EQ(index->next(), nullptr);
    index->drop();
}

TEST_F(MapTest, IndexFromMemberStandsAtItsFirstEntry) {
    Map_c* m = intMap({1, 2, 3});
    Bead* twice = bead(9);
    m->at_replace(asWord(3), twice);
    m->at_replace(asWord(2), twice);
    // With 9 stored at keys 2 and 3, the index made from that member stands at key 2, the first in
    // key order. A member not in the map gives no index.
    auto* index = static_cast<MapIndex_c*>(m->createIndex_fromMember(zone, twice));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->getKey(), asWord(2));
    EXPECT_EQ(index->getOffset(), 1);
    EXPECT_EQ(index->next(), twice);
    EXPECT_EQ(index->getKey(), asWord(3));
    index->drop();
    EXPECT_EQ(m->createIndex_fromMember(zone, bead(5)), nullptr);
}

TEST_F(MapTest, CopiesAreIndependentAndOwnTheirEntries) {
    Map_c* m = intMap({3, 1, 2});
    Zone_c* other = create<Zone_c>(globalZone);
    // The copy lives in the other zone with the same compare function and takes one block there
    // per entry, three in all. Removing from it leaves the source unchanged.
    auto* copy = static_cast<Map_c*>(m->copy(other));
    EXPECT_EQ(copy->getZone(), other);
    EXPECT_EQ(copy->getCompareFunction(), &compareIntegers);
    EXPECT_EQ(copy->getCount(), 3u);
    EXPECT_EQ(labels(copy), "123");
    EXPECT_EQ(other->blockCount, 3u);
    copy->removeKey(asWord(2));
    EXPECT_EQ(labels(m), "123");
    EXPECT_EQ(mapTreeCheck(copy->root), 2);
    other->drop();

    // Dropping the source gives back its three entry blocks; the beads are not among them.
    uint32_t blocks = zone->blockCount;
    m->drop();
    EXPECT_EQ(zone->blockCount, blocks - 3);
}

TEST_F(MapTest, ClassesOfKeysAndMembers) {
    // An empty map answers true, false, true for allSameKeyClass, allStringKeys and allSameClass.
    Map_c* empty = makeMap(nullptr);
    EXPECT_TRUE(empty->allSameKeyClass());
    EXPECT_FALSE(empty->allStringKeys());
    EXPECT_TRUE(empty->allSameClass());

    Map_c* tagged = makeMap(nullptr);
    tagged->at_insert(tag(1), bead(1));
    tagged->at_insert(tag(2), bead(2));
    EXPECT_TRUE(tagged->allSameKeyClass());
    EXPECT_FALSE(tagged->allStringKeys());
    EXPECT_TRUE(tagged->allSameClass());
    // Adding a Tag as a member breaks allSameClass.
    tagged->at_insert(tag(3), tag(3));
    EXPECT_FALSE(tagged->allSameClass());

    Map_c* mixed = makeMap(&compareIDs);
    mixed->at_insert(bead(1), bead(1));
    mixed->at_insert(tag(1), bead(2));
    EXPECT_FALSE(mixed->allSameKeyClass());
    EXPECT_TRUE(mixed->allSameClass()); // with a compare function only members count

    // Integer keys are not objects: nothing to compare, never string keys.
    Map_c* ints = intMap({1, 2});
    EXPECT_TRUE(ints->allSameKeyClass());
    EXPECT_FALSE(ints->allStringKeys());
    EXPECT_TRUE(ints->allSameClass());
}

// Each compare function has an archive name. setCompareFunctionByName and compareFunctionName
// convert in both directions, nil has no name, and an unknown name raises InvalidArgument.
TEST_F(MapTest, CompareFunctionsByArchiveName) {
    struct Case {
        const char* name;
        MapCompareFunction function;
    } cases[] = {{"compare-ids", &compareIDs},
                 {"compare-integers", &compareIntegers},
                 {"compare-unsigned-integers", &compareUnsignedIntegers},
                 {"compare-c-strings", &compareCStrings}};
    for (const Case& c : cases) {
        auto* m = static_cast<Map_c*>(Map->perform_with(MSG("createBegin:"), zone));
        setCompareFunctionByName(m, c.name);
        EXPECT_EQ(m->compareFunc, c.function) << c.name;
        EXPECT_STREQ(compareFunctionName(c.function), c.name);
        // createEnd completes each begun map.
        m->createEnd();
    }
    EXPECT_EQ(compareFunctionName(nullptr), nullptr);
    auto* m = static_cast<Map_c*>(Map->perform_with(MSG("createBegin:"), zone));
    EXPECT_DEATH(setCompareFunctionByName(m, "compare-ints"),
                 "InvalidArgument\n.*\nUnknown compare function: compare-ints\\*\\*\\*");
}

TEST_F(MapTest, CustomizedMapsAreCompletedCopies) {
    // A customized map's creator is Create_byboth. Maps made from it get the prototype's compare
    // function but lists of their own.
    auto* proto = static_cast<Map_c*>(Map->perform_with(MSG("customizeBegin:"), zone));
    proto->setCompareFunction(&compareUnsignedIntegers);
    id creator = proto->customizeEnd();
    EXPECT_STREQ(creator->isa->name, "Create_byboth");
    auto* a = static_cast<Map_c*>(createWith(creator, zone));
    auto* b = static_cast<Map_c*>(createWith(creator, zone));
    for (Map_c* m : {a, b}) {
        EXPECT_STREQ(m->isa->name, "Map_c");
        EXPECT_EQ(m->getCompareFunction(), &compareUnsignedIntegers);
    }
    a->at_insert(asWord(1u), bead(1));
    EXPECT_EQ(b->getCount(), 0u);
    EXPECT_NE(a->list, b->list);
    static_cast<Object_s*>(creator)->drop(); // and the prototype it owns
}

TEST_F(MapTest, GenericOperationsWorkOnMembers) {
    Map_c* m = intMap({1, 2, 3, 4});
    // Collection messages act on members: atOffset 1 is key 2's member, and remove: by member
    // deletes its whole entry.
    Bead* second = static_cast<Bead*>(m->atOffset(1));
    EXPECT_EQ(second->label, 2);
    EXPECT_TRUE(m->contains(second));
    EXPECT_EQ(m->remove(second), second);
    EXPECT_EQ(m->at(asWord(2)), nullptr);
    // atOffset:put: at 0 replaces key 1's member and answers it. deleteAll then drops the three
    // remaining members and empties the tree, after which getFirst raises OffsetOutOfRange.
    EXPECT_EQ(static_cast<Bead*>(m->atOffset_put(0, bead(8)))->label, 1);
    EXPECT_EQ(static_cast<Bead*>(m->getFirst())->label, 8);
    EXPECT_EQ(static_cast<Bead*>(m->getLast())->label, 4);
    int drops = Bead::drops;
    m->deleteAll();
    EXPECT_EQ(Bead::drops, drops + 3);
    EXPECT_EQ(m->getCount(), 0u);
    EXPECT_EQ(m->root, nullptr);
    EXPECT_DEATH(m->getFirst(), "OffsetOutOfRange");
}

// An index class of the kind a scheduler derives from map indexes.
class TimeIndex : public MapIndex_c {
    // Adds one field to MapIndex_c; the test needs only its class record.
    COHORT_CLASS(TimeIndex, MapIndex_c)

    unsigned currentTime = 0;
};
COHORT_DEFINE_CLASS(TimeIndex) {}

TEST_F(MapTest, IndexesOfSubclassesAndInPermutedOrder) {
    Map_c* m = intMap({1, 2, 3, 4, 5});
    // The subclass index is made through the message form of _createIndex_:forIndexSubclass: and
    // starts at Start like begin:.
    auto* timed = static_cast<TimeIndex*>(
        m->perform_with_with(MSG("_createIndex_:forIndexSubclass:"), zone, TimeIndex::classRecord()));
    EXPECT_STREQ(timed->isa->name, "TimeIndex");
    EXPECT_EQ(timed->getLoc(), Start);
    EXPECT_EQ(static_cast<Bead*>(timed->next())->label, 1);
    timed->drop();

    if (!defaultUniformUnsignedDist) randomInit(nullptr);
    auto* shuffled = static_cast<MapIndex_c*>(
        m->_createPermutedIndex__forIndexSubclass(zone, MapIndex_c::classRecord()));
    std::string seen;
    id key;
    for (id member; (member = shuffled->next(&key));) {
        // Each key must equal its member's label, as intMap stored them.
        EXPECT_EQ(key, asWord(static_cast<Bead*>(member)->label));
        seen += std::to_string(static_cast<Bead*>(member)->label);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, "12345");
    // Removing through the permuted walk takes the entry out of the map.
    shuffled->setLoc(Start);
    id removedKey = nullptr;
    shuffled->next(&removedKey);
    shuffled->remove();
    EXPECT_EQ(m->getCount(), 4u);
    EXPECT_EQ(m->at(removedKey), nullptr);
    EXPECT_GT(mapTreeCheck(m->root), 0);
    shuffled->drop();
}

// Writes "<label>" for its archive form.
class Token : public CreateDrop {
    COHORT_CLASS(Token, CreateDrop)

    char text[8] = {};
    void lispOutDeep(id stream) { catC(stream, text); }
    void lispOutShallow(id stream) { catC(stream, "nil"); }
};
COHORT_DEFINE_CLASS(Token) {
    c.method<&Token::lispOutDeep>("lispOutDeep:");
    c.method<&Token::lispOutShallow>("lispOutShallow:");
}

TEST_F(MapTest, ArchiveFormNamesKeysByCompareFunction) {
    auto token = [&](const char* text) {
        auto* t = create<Token>(zone);
        // text holds at most seven characters; snprintf cuts anything longer and ends it with a
        // zero.
        std::snprintf(t->text, sizeof t->text, "%s", text);
        return t;
    };
    auto written = [&](Map_c* m, bool deep) {
        auto* sink = create<TextSink>(zone);
        m->perform_with(deep ? MSG("lispOutDeep:") : MSG("lispOutShallow:"), sink);
        return sink->text;
    };
    Map_c* ints = makeMap(&compareIntegers);
    ints->at_insert(asWord(-4), token("a"));
    ints->at_insert(asWord(7), token("b"));
    // The archive form lists (cons key member) pairs in key order, then the compare function's
    // name. Integer keys print signed or unsigned according to the function, string keys are
    // quoted, object keys use their own form, and a map with no function writes no compare option.
    EXPECT_EQ(written(ints, true), "(make-instance 'Map (cons -4 a) (cons 7 b) "
                                   "#:compare-function #:compare-integers)");
    EXPECT_EQ(written(ints, false), "(make-instance 'Map (cons -4 nil) (cons 7 nil) "
                                    "#:compare-function #:compare-integers)");

    auto* begun = static_cast<Map_c*>(Map->perform_with(MSG("createBegin:"), zone));
    begun->setReplaceOnly(true);
    setCompareFunctionByName(begun, "compare-unsigned-integers");
    auto* unsignedMap = static_cast<Map_c*>(begun->createEnd());
    unsignedMap->at_insert(asWord(0xfffffffeu), token("c"));
    EXPECT_EQ(written(unsignedMap, true),
              "(make-instance 'Map (cons 4294967294 c) #:replace-only #t "
              "#:compare-function #:compare-unsigned-integers)");

    Map_c* strings = makeMap(&compareCStrings);
    strings->at_insert(asWord("key"), token("d"));
    EXPECT_EQ(written(strings, true),
              "(make-instance 'Map (cons \"key\" d) #:compare-function #:compare-c-strings)");

    Map_c* objects = makeMap(nullptr);
    objects->at_insert(token("k"), token("v"));
    EXPECT_EQ(written(objects, true), "(make-instance 'Map (cons k v))");

    // A lambda has no archive name, so writing a map that uses it raises InvalidArgument.
    Map_c* custom = makeMap([](id, id) { return 0; });
    EXPECT_DEATH(written(custom, true), "InvalidArgument\n.*\nUnknown compare function\\*\\*\\*");
}

TEST_F(MapTest, LongRandomRunMatchesAnOrderedMap) {
    // Twenty thousand random steps with a fixed seed, two in three of them inserts, are checked
    // against std::map. The tree is checked every 1000 steps, and the final order is checked with
    // an index.
    Map_c* m = makeMap(&compareIntegers);
    std::map<int, int> expected;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> keys(-3000, 3000);
    for (int step = 0; step < 20000; ++step) {
        int k = keys(random);
        if (random() % 3) {
            // step + 1 starts at 1. emplace does not overwrite, which matches at:insert: keeping
            // the old member of an existing key.
            bool fresh = expected.emplace(k, step + 1).second; // members are never nil
            EXPECT_EQ(m->at_insert(asWord(k), asWord(step + 1)), fresh);
        } else {
            auto it = expected.find(k);
            id removed = m->removeKey(asWord(k));
            if (it == expected.end()) {
                EXPECT_EQ(removed, nullptr);
            } else {
                EXPECT_EQ(removed, asWord(it->second));
                expected.erase(it);
            }
        }
        if (step % 1000 == 0) {
            ASSERT_GT(mapTreeCheck(m->root), 0) << step;
        }
    }
    ASSERT_GT(mapTreeCheck(m->root), 0);
    ASSERT_EQ(m->getCount(), expected.size());
    auto* index = static_cast<MapIndex_c*>(m->begin(scratchZone));
    id key;
    // The index must walk keys in ascending order, as std::map iterates them.
    for (auto [k, v] : expected) {
        ASSERT_EQ(index->next(&key), asWord(v));
        ASSERT_EQ(key, asWord(k));
        ASSERT_EQ(m->at(asWord(k)), asWord(v));
    }
    EXPECT_EQ(index->next(), nullptr);
    // Removing through the index keeps the tree whole too.
    index->setLoc(Start);
    // Removing every second entry through the index leaves half, rounded up: with 5 entries, those
    // at 1 and 3 go and 3 stay.
    for (int i = 0; index->next(); ++i) {
        if (i % 2) index->remove();
    }
    EXPECT_GT(mapTreeCheck(m->root), 0);
    EXPECT_EQ(m->getCount(), (expected.size() + 1) / 2);
    index->drop();
    m->drop();
}

} // namespace
