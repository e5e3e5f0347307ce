// TclBridgeList and HashTable, the wrappers' two containers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestSupport.h"
#include "defobj/TextCall.h"
#include "tclbridge/HashTable.h"
#include "tclbridge/TclBridgeList.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// Each test gets six fresh HashTables that serve only as distinct objects. TearDown frees them, so
// a test that stores them in a container frees only the container.
class ContainersTest : public ::testing::Test {
  protected:
    // Plain heap objects to put in the containers (equal only to themselves).
    id items[6] = {};
    void SetUp() override {
        ensureFoundation();
        for (id& item : items)
            item = HashTable::make("@", "@");
    }
    void TearDown() override {
        for (id item : items)
            item->free();
    }
};

// Default capacity is 2. Trace: adding the second item doubles it to 4. Shrinking happens on
// removal: at count 1 it halves to 2, and at count 0 it drops to 1. An insert past count and a
// null insert are refused with nullptr and leave count at 0.
TEST_F(ContainersTest, BridgeListInsertsRemovesAndResizes) {
    TclBridgeList* list = TclBridgeList::make();
    EXPECT_EQ(list->capacity(), 2u);
    EXPECT_EQ(list->insertObject_at(items[0], 1), nullptr); // count + 1
    EXPECT_EQ(list->insertObject_at(nullptr, 0), nullptr);
    EXPECT_EQ(list->count(), 0u);
    EXPECT_EQ(list->addObject(items[0]), list);
    EXPECT_EQ(list->capacity(), 2u);
    list->addObject(items[1]);
    EXPECT_EQ(list->capacity(), 4u);
    list->insertObject_at(items[2], 0); // items 2 0 1
    EXPECT_EQ(list->objectAt(0), items[2]);
    EXPECT_EQ(list->objectAt(2), items[1]);
    // objectAt past the end answers nullptr.
    EXPECT_EQ(list->objectAt(3), nullptr);
    EXPECT_EQ(list->lastObject(), items[1]);
    EXPECT_EQ(list->indexOf(items[0]), 1u);
    EXPECT_EQ(list->indexOf(items[5]), TclBridgeList::NotFound);

    // Replacing by index answers the old element. An index out of range or a null replacement is
    // refused with nullptr.
    EXPECT_EQ(list->replaceObjectAt_with(1, items[3]), items[0]); // 2 3 1
    EXPECT_EQ(list->replaceObjectAt_with(3, items[3]), nullptr);
    EXPECT_EQ(list->replaceObjectAt_with(0, nullptr), nullptr);
    // items[3] is already present, so the count stays 3.
    list->addObjectIfAbsent(items[3]);
    EXPECT_EQ(list->count(), 3u);
    // Replacing by value answers the element that was replaced.
    EXPECT_EQ(list->replaceObject_with(items[1], items[4]), items[1]); // 2 3 4

    EXPECT_EQ(list->removeObjectAt(5), nullptr);
    EXPECT_EQ(list->removeObject(items[3]), items[3]); // 2 4
    EXPECT_EQ(list->capacity(), 4u);
    EXPECT_EQ(list->removeLastObject(), items[4]);
    EXPECT_EQ(list->capacity(), 2u); // 1 is below half of 4
    EXPECT_EQ(list->removeLastObject(), items[2]);
    EXPECT_EQ(list->capacity(), 1u);
    EXPECT_EQ(list->removeLastObject(), nullptr);

    // A capacity of 0 is refused, and 10 is taken exactly as given.
    EXPECT_EQ(list->setAvailableCapacity(0), nullptr);
    EXPECT_EQ(list->setAvailableCapacity(10), list);
    EXPECT_EQ(list->capacity(), 10u);
    list->free();
}

TEST_F(ContainersTest, BridgeListOfCapacityZeroOrOneGrowsBeforeItOverflows) {
    // The lists start at capacity 0 and then 1, and six additions must still succeed, leaving the
    // capacity above 6.
    for (unsigned capacity : {0u, 1u}) {
        TclBridgeList* list = TclBridgeList::make(capacity);
        for (id item : items)
            list->addObject(item);
        EXPECT_EQ(list->count(), 6u);
        EXPECT_EQ(list->lastObject(), items[5]);
        EXPECT_GT(list->capacity(), 6u);
        list->free();
    }
}

TEST_F(ContainersTest, BridgeListCopiesCompareAndAppend) {
    TclBridgeList* a = TclBridgeList::make();
    a->addObject(items[0]);
    a->addObject(items[1]);
    // The copy gets its own storage but compares equal by contents.
    auto* b = static_cast<TclBridgeList*>(a->copy());
    EXPECT_NE(b->dataPtr, a->dataPtr);
    EXPECT_TRUE(a->isEqual(b));
    // Appending the list to itself gives 0 1 0 1, so index 3 is items[1]. empty then resets the
    // count but keeps the grown capacity of 8. isEqual is false for a non-list and for null.
    b->appendList(b);
    EXPECT_EQ(b->count(), 4u);
    EXPECT_EQ(b->objectAt(3), items[1]);
    EXPECT_FALSE(a->isEqual(b));
    EXPECT_FALSE(a->isEqual(items[2])); // not a list
    b->empty();
    EXPECT_EQ(b->count(), 0u);
    EXPECT_EQ(b->capacity(), 8u);
    EXPECT_FALSE(a->isEqual(nullptr));
    a->free();
    b->free();
}

TEST_F(ContainersTest, BridgeListFreeObjectsReleasesTheElements) {
    TclBridgeList* owner = TclBridgeList::make();
    owner->addObject(TclBridgeList::make());
    owner->addObject(TclBridgeList::make());
    // freeObjects frees the two lists it holds and leaves the owner empty, so it can still be
    // freed.
    owner->freeObjects();
    EXPECT_EQ(owner->count(), 0u);
    owner->free(); // LeakSanitizer checks that the elements went too
}

TEST_F(ContainersTest, HashTableWithStringKeysComparesCharacters) {
    // With "*" keys are compared by their characters, so a different buffer with the same text
    // finds the entry. The default bucket count is 32.
    HashTable* table = HashTable::make("*", "@");
    EXPECT_EQ(table->_nbBuckets, 32u);
    std::string key = "alpha";
    EXPECT_EQ(table->insertKey_value(key.c_str(), items[0]), nullptr);
    std::string sameText = "alpha";
    EXPECT_TRUE(table->isKey(sameText.c_str()));
    EXPECT_EQ(table->valueForKey(sameText.c_str()), items[0]);
    // A second insert under an equal key replaces the value, answers the old one, and leaves the
    // count at 1.
    EXPECT_EQ(table->insertKey_value(sameText.c_str(), items[1]), items[0]);
    EXPECT_EQ(table->count(), 1u);
    // removeKey answers nullptr here, yet the key is gone afterwards. A null key looks up nullptr.
    EXPECT_EQ(table->removeKey("alpha"), nullptr);
    EXPECT_FALSE(table->isKey("alpha"));
    EXPECT_EQ(table->valueForKey(nullptr), nullptr);
    table->free();
}

// A second init (a script may send one) starts the table over with the new
// descriptions; what the first made is released (LeakSanitizer checks).
TEST_F(ContainersTest, HashTableInitAgainStartsOver) {
    // The table starts with 64 buckets and "*" keys. The second init switches to object keys with
    // 4 buckets and no entries.
    HashTable* table = HashTable::make("*", "@", 64);
    table->insertKey_value("alpha", items[0]);
    table->initKeyDesc_valueDesc_capacity("@", "@", 4);
    EXPECT_EQ(table->count(), 0u);
    EXPECT_EQ(table->_nbBuckets, 4u);
    EXPECT_STREQ(table->keyDesc, "@");
    EXPECT_EQ(table->insertKey_value(items[1], items[2]), nullptr);
    EXPECT_EQ(table->valueForKey(items[1]), items[2]);
    // init with no arguments empties the table as well.
    table->init();
    EXPECT_EQ(table->count(), 0u);
    // A capacity too large to allocate is refused with the table as it was
    // (it used to keep its freed buckets).
    table->insertKey_value(items[3], items[4]);
    std::string report;
    // callFromText runs the call and reports failure through its answer and the report text. A
    // capacity of 2^31 raises InvalidAllocSize, and the entry from before is still found.
    EXPECT_FALSE(
        callFromText([&] { table->initKeyDesc_valueDesc_capacity("*", "@", 1u << 31); }, &report));
    EXPECT_NE(report.find("InvalidAllocSize"), std::string::npos);
    EXPECT_EQ(table->valueForKey(items[3]), items[4]);
    // A later init with a small capacity still succeeds.
    table->initKeyDesc_valueDesc_capacity("@", "@", 4);
    EXPECT_EQ(table->count(), 0u);
    table->free();
}

TEST_F(ContainersTest, HashTableKindsGrowthAndIteration) {
    // The same checks run for object, pointer and integer keys. Starting from 4 buckets, 100
    // insertions grow the table to at least 100 buckets, always a power of two, so n & (n - 1) is
    // 0. Keys are multiples of 8 and each value is items[key / 8 % 6]; for example key 616 maps to
    // items[5].
    for (const char* desc : {"@", "^", "l"}) {
        SCOPED_TRACE(desc);
        HashTable* table = HashTable::make(desc, "@", 4);
        EXPECT_EQ(table->_nbBuckets, 4u);
        // Keys 1..100 as words: objects, pointers and integers alike.
        for (uintptr_t k = 1; k <= 100; ++k)
            table->insertKey_value(reinterpret_cast<void*>(k * 8), items[k % 6]);
        EXPECT_EQ(table->count(), 100u);
        EXPECT_GE(table->_nbBuckets, 100u);
        EXPECT_EQ(table->_nbBuckets & (table->_nbBuckets - 1), 0u);
        EXPECT_EQ(table->valueForKey(reinterpret_cast<void*>(77 * 8)), items[77 % 6]);
        EXPECT_FALSE(table->isKey(reinterpret_cast<void*>(101 * 8)));

        std::set<uintptr_t> seen;
        // Iteration starts from initState and ends when nextState_key_value answers false. All 100
        // keys must appear, each with its value.
        HashState state = table->initState();
        const void* key = nullptr;
        void* value = nullptr;
        while (table->nextState_key_value(&state, &key, &value)) {
            seen.insert(reinterpret_cast<uintptr_t>(key));
            EXPECT_EQ(value, items[reinterpret_cast<uintptr_t>(key) / 8 % 6]);
        }
        EXPECT_EQ(seen.size(), 100u);

        // The shallow copy keeps its 100 entries after the original is emptied.
        auto* copy = static_cast<HashTable*>(table->shallowCopy());
        table->empty();
        EXPECT_EQ(table->count(), 0u);
        EXPECT_EQ(copy->count(), 100u);
        EXPECT_EQ(copy->valueForKey(reinterpret_cast<void*>(8)), items[1]);
        copy->free();
        table->free();
    }
}

TEST_F(ContainersTest, HashTableFreeObjectsReleasesObjectValues) {
    HashTable* table = HashTable::make("i", "@");
    table->insertKey_value(reinterpret_cast<void*>(1), TclBridgeList::make());
    table->insertKey_value(reinterpret_cast<void*>(2), TclBridgeList::make());
    // freeObjects frees the object values and leaves the table empty.
    table->freeObjects();
    EXPECT_EQ(table->count(), 0u);
    table->free();
}

TEST(ContainersDeathTest, HashTableRefusesANullDescription) {
    ensureFoundation();
    // A null description aborts the process with a message naming the init method and the null
    // argument.
    EXPECT_DEATH(HashTable::make(nullptr, "@"), "in initKeyDesc:valueDesc:capacity:, NULL keyDesc");
    EXPECT_DEATH(HashTable::make("*", nullptr),
                 "in initKeyDesc:valueDesc:capacity:, NULL valueDesc");
}

} // namespace
