// Shuffling, permutations and permuted indexes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "collections/Array.h"
#include "collections/List.h"
#include "collections/ListShuffler.h"
#include "collections/Permutation.h"
#include "random/random.h"

using namespace cohort;

namespace {

// A distribution that always answers its minimum and records each range.
class MinDist : public CreateDrop {
    COHORT_CLASS(MinDist, CreateDrop)

    unsigned draws = 0;
    // Only the first 64 maxima are kept, while draws keeps counting past that, so a test can check
    // an exact draw count even for a long shuffle.
    unsigned maxima[64] = {};
    // Returning min keeps every shuffle deterministic, so the expected orders below can be traced
    // by hand.
    unsigned getUnsignedWithMin_withMax(unsigned min, unsigned max) {
        if (draws < 64) maxima[draws] = max;
        ++draws;
        return min;
    }
    // Clamps to 64 so the vector never reads past the recorded maxima.
    std::vector<unsigned> ranges() const {
        return std::vector<unsigned>(maxima, maxima + std::min(draws, 64u));
    }
};
COHORT_DEFINE_CLASS(MinDist) {
    // Binds the selector getUnsignedWithMin:withMax: to this member, so messages sent under that
    // name reach it.
    c.method<&MinDist::getUnsignedWithMin_withMax>("getUnsignedWithMin:withMax:");
}

class PermutationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureFoundation();
        // Each test gets its own zone under globalZone, and TearDown drops it along with every
        // object the test made there.
        zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
        // Ten text sinks serve as distinct members; the tests only compare their identities.
        for (auto& m : m_)
            m = create<test::TextSink>(zone);
        dist = create<MinDist>(zone);
    }
    void TearDown() override { zone->drop(); }

    // n must not exceed 10, the size of m_; members are appended in order, so offset i holds
    // m_[i].
    List_any* list(unsigned n) {
        auto* l = static_cast<List_any*>(createWith(List, zone));
        for (unsigned i = 0; i < n; ++i)
            l->addLast(m_[i]);
        return l;
    }
    // Same limit of 10; the array is created with count n and filled so offset i holds m_[i].
    Array_c* array(unsigned n) {
        auto* a = static_cast<Array_c*>(
            Array_c::create_setCount(creationClass(Array_c::classRecord()), zone, n));
        for (unsigned i = 0; i < n; ++i)
            a->atOffset_put(static_cast<int>(i), m_[i]);
        return a;
    }
    ListShuffler_c* shuffler() {
        return static_cast<ListShuffler_c*>(ListShuffler_c::create_setUniformRandom(
            creationClass(ListShuffler_c::classRecord()), zone, dist));
    }
    PermutedIndex_c* permuted(id source) {
        auto* index = static_cast<PermutedIndex_c*>(
            PermutedIndex_c::createBegin(PermutedIndex_c::classRecord(), zone));
        index->setCollection(source);
        index->setUniformRandom(dist);
        return static_cast<PermutedIndex_c*>(index->createEnd());
    }
    // Reads any collection through the generic begin: and next messages, so lists, arrays and
    // permutations are read the same way. The index is made in scratchZone and dropped here.
    static std::vector<id> contents(id collection) {
        std::vector<id> out;
        id index = collection->perform_with(MSG("begin:"), scratchZone);
        for (id m; (m = index->perform(MSG("next")));)
            out.push_back(m);
        index->perform(MSG("drop"));
        return out;
    }
    // Stops at the first nil, so it reads from the index's current location and leaves the index
    // at End.
    static std::vector<id> walk(Index_any* index) {
        std::vector<id> out;
        for (id m; (m = index->next());)
            out.push_back(m);
        return out;
    }

    Zone_c* zone = nullptr;
    MinDist* dist = nullptr;
    id m_[10] = {};
    // Aliases for the first five members, used in the expected orders.
    id &a = m_[0], &b = m_[1], &c = m_[2], &d = m_[3], &e = m_[4];
};

// Each case is traced with every draw taking its low end. For size 4, [0 1 2 3] swaps slot 3 with
// 0 to give [3 1 2 0], then slot 2 with 0 to give [2 1 3 0], then slot 1 with 0 to give [1 2 3 0].
// The draw maxima are 3, 2, 1. A partial count of 2 makes one draw with maximum 1 and touches only
// the first two slots. A count of 7 on 3 members acts as a whole shuffle, and sizes 0 and 1 draw
// nothing.
TEST_F(PermutationTest, FisherYatesFromTheTop) {
    struct Case {
        unsigned size, partial; // partial 0: the whole collection
        std::vector<int> order; // offsets of the original members, after
        std::vector<unsigned> ranges;
    } cases[] = {
        {0, 0, {}, {}},
        {1, 0, {0}, {}},
        {4, 0, {1, 2, 3, 0}, {3, 2, 1}},
        {10, 2, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9}, {1}},
        {3, 7, {1, 2, 0}, {2, 1}},
    };
    ListShuffler_c* s = shuffler();
    for (const Case& k : cases) {
        // Arrays and lists must give the same order and the same draws.
        for (bool useList : {false, true}) {
            // Reset so that ranges() shows only this shuffle's draws.
            dist->draws = 0;
            id collection = useList ? static_cast<id>(list(k.size)) : array(k.size);
            // shuffleWholeList hands back the collection it shuffled in place; the partial form's
            // result is not checked.
            if (k.partial)
                s->shufflePartialList_Num(collection, k.partial);
            else
                EXPECT_EQ(s->shuffleWholeList(collection), collection);
            std::vector<id> expected;
            for (int i : k.order)
                expected.push_back(m_[i]);
            EXPECT_EQ(contents(collection), expected) << k.size << (useList ? " list" : " array");
            EXPECT_EQ(dist->ranges(), k.ranges) << k.size;
            // Each collection is dropped before the next case builds its own.
            static_cast<Object_s*>(collection)->drop();
        }
    }
    s->drop();
}

// The distribution must be a distribution object and may be set only once: nil and a text sink are
// rejected, and so is a second assignment.
TEST_F(PermutationTest, ShufflerNeedsADistribution) {
    auto* s = createBegin<ListShuffler_c>(zone);
    EXPECT_DEATH(
        s->setUniformRandom(nullptr),
        "InvalidArgument\n.*\nListShuffler: need a UniformUnsigned distribution object!\n");
    EXPECT_DEATH(s->setUniformRandom(a), "need a UniformUnsigned distribution object!");
    s->setUniformRandom(dist);
    EXPECT_DEATH(s->setUniformRandom(dist),
                 "InvalidArgument\n.*\nListShuffler: You can only set the UniformUnsigned object "
                 "once\n");
    s->drop();

    // Without one, the default distribution of the random start-up.
    auto* plain = createBegin<ListShuffler_c>(zone);
    // randomInit may already have run in an earlier test of this process; then a default exists
    // and createEnd succeeds, so the death is expected only without one.
    if (!defaultUniformUnsignedDist) {
        EXPECT_DEATH(plain->createEnd(), "need a UniformUnsigned distribution object!");
    }
    // randomInit(nullptr) provides the default distribution that a shuffler with none set takes at
    // createEnd.
    randomInit(nullptr);
    createEnd(plain);
    EXPECT_EQ(plain->uniformRandom, static_cast<id>(defaultUniformUnsignedDist));
    plain->drop();
}

// With every draw at its low end, five members end at positions {1,2,3,4,0}, the same top-down
// trace as the size-4 case. Each item records its member's original offset, so getItem equals
// m_[getPosition()].
TEST_F(PermutationTest, PermutationHoldsShuffledItems) {
    List_any* source = list(5);
    auto* p = createBegin<Permutation_c>(zone);
    p->setCollection(source);
    p->setUniformRandom(dist);
    createEnd(p);
    EXPECT_EQ(p->getCollection(), source);
    ASSERT_EQ(p->getCount(), 5u);
    std::vector<int> positions;
    for (unsigned i = 0; i < 5; ++i) {
        PermutationItem_c* item = p->itemAt(i);
        positions.push_back(item->getPosition());
        EXPECT_EQ(item->getItem(), m_[item->getPosition()]);
    }
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(contents(source), (std::vector<id>{a, b, c, d, e})) << "the source is not shuffled";

    auto* sink = create<test::TextSink>(zone);
    p->describe(sink);
    EXPECT_EQ(sink->text.rfind("Permutation:\n", 0), 0u);
    EXPECT_NE(sink->text.find(": PermutationItem_c\n"), std::string::npos);

    // The copy builds its own items but keeps the same order, so its first item is a different
    // object that still holds b.
    auto* copy = static_cast<Permutation_c*>(p->copy(zone));
    EXPECT_NE(copy->itemAt(0), p->itemAt(0));
    EXPECT_EQ(copy->itemAt(0)->getItem(), b);
    copy->drop();
    p->drop();

    // createEnd rejects a permutation that has no source collection.
    auto* orphan = createBegin<Permutation_c>(zone);
    EXPECT_DEATH(orphan->createEnd(),
                 "InvalidArgument\n.*\nSource collection required for Permutation");
    orphan->drop();
}

// The index walks the permutation rather than the source, so it visits b c d e a, the order traced
// above.
TEST_F(PermutationTest, PermutedIndexVisitsEachMemberOnce) {
    List_any* source = list(5);
    PermutedIndex_c* index = permuted(source);
    EXPECT_EQ(static_cast<Permutation_c*>(index->getCollection())->getCollection(), source);
    EXPECT_EQ(index->getLoc(), Start);
    EXPECT_EQ(walk(index), (std::vector<id>{b, c, d, e, a}));
    EXPECT_EQ(index->getLoc(), End);
    // From End, prev steps back onto the last slot, which is offset 4.
    EXPECT_EQ(index->prev(), a);
    EXPECT_EQ(index->getOffset(), 4);
    EXPECT_EQ(index->setOffset(1), c);
    EXPECT_EQ(index->get(), c);
    // From offset 1 (c), findNext searches forward and finds a at offset 4; findPrev then searches
    // back to c.
    EXPECT_EQ(index->findNext(a), a);
    EXPECT_EQ(index->findPrev(c), c);

    // Five items need four draws, one per slot from the top down to slot 1.
    dist->draws = 0;
    // Shuffling b c d e a by the same steps fills each slot from the next one, giving c d e a b.
    // reshuffle also returns the index to Start.
    index->reshuffle();
    EXPECT_EQ(dist->draws, 4u);
    EXPECT_EQ(index->getLoc(), Start);
    // The second shuffle starts from the first one's order.
    EXPECT_EQ(walk(index), (std::vector<id>{c, d, e, a, b}));
    // setLoc(Start) rewinds without reshuffling, so next gives c again.
    index->setLoc(Start);
    EXPECT_EQ(index->next(), c);
    index->drop();
}

TEST_F(PermutationTest, RemoveAndPutReachTheRightSourceMembers) {
    List_any* source = list(5);
    PermutedIndex_c* index = permuted(source); // visits b c d e a
    EXPECT_EQ(index->next(), b);
    // remove takes b out of the source and leaves the index between items, where get answers nil.
    EXPECT_EQ(index->remove(), b);
    EXPECT_EQ(index->getLoc(), Removed);
    EXPECT_EQ(index->get(), nullptr);
    EXPECT_EQ(contents(source), (std::vector<id>{a, c, d, e}));
    EXPECT_EQ(index->next(), c) << "next goes on with the next present item";
    // c, d and e moved down in the source; put: and remove still find them.
    EXPECT_EQ(index->put(m_[5]), c);
    EXPECT_EQ(contents(source), (std::vector<id>{a, m_[5], d, e}));
    // The permutation slot that held c now holds m_[5].
    EXPECT_EQ(index->get(), m_[5]);
    EXPECT_EQ(index->next(), d);
    EXPECT_EQ(index->remove(), d);
    EXPECT_EQ(index->next(), e);
    EXPECT_EQ(index->remove(), e);
    EXPECT_EQ(contents(source), (std::vector<id>{a, m_[5]}));
    EXPECT_EQ(index->next(), a);
    EXPECT_EQ(index->put(m_[6]), a);
    // put: on a's slot replaces a where it sits in the source, which is the front.
    EXPECT_EQ(contents(source), (std::vector<id>{m_[6], m_[5]}));
    EXPECT_EQ(index->next(), nullptr);
    // A fresh walk skips the removed items.
    index->setLoc(Start);
    // Removed slots are skipped and replaced slots hold their new members in permutation order:
    // c's slot (m_[5]) comes before a's slot (m_[6]).
    EXPECT_EQ(walk(index), (std::vector<id>{m_[5], m_[6]}));
    index->drop();
}

// put: and remove need the index on a present member. At Start, right after a remove, and at End,
// they stop the process with InvalidIndexLoc.
TEST_F(PermutationTest, PutAndRemoveOffAMemberStop) {
    List_any* source = list(3);
    PermutedIndex_c* index = permuted(source);
    const char* report = "InvalidIndexLoc\n.*\n> %s through a permuted index that is not at a "
                         "present member\n";
    // Puts the operation name into the expected report.
    auto expected = [&](const char* op) {
        std::string r = report;
        return r.replace(r.find("%s"), 2, op);
    };
    EXPECT_DEATH(index->put(a), expected("put:"));
    EXPECT_DEATH(index->remove(), expected("remove"));
    // EXPECT_DEATH runs each statement in a child process, so only this remove changes the source,
    // leaving two of the three members.
    index->next();
    index->remove();
    EXPECT_DEATH(index->remove(), expected("remove"));
    EXPECT_DEATH(index->put(a), expected("put:"));
    while (index->next()) {
    }
    EXPECT_DEATH(index->put(a), expected("put:"));
    EXPECT_EQ(contents(source).size(), 2u);
    index->drop();
}

// The order comes from the default distribution and can't be predicted, so the check only asks
// that each member appear exactly once: the same count, and the same members after sorting.
TEST_F(PermutationTest, EveryCollectionBeginsPermuted) {
    randomInit(nullptr);
    List_any* source = list(5);
    id index = source->perform_with(MSG("beginPermuted:"), zone);
    std::vector<id> seen = walk(static_cast<Index_any*>(index));
    EXPECT_EQ(seen.size(), 5u);
    std::sort(seen.begin(), seen.end());
    std::vector<id> all(m_, m_ + 5);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(seen, all);
    index->perform(MSG("drop"));
}

TEST_F(PermutationTest, DroppingAPermutedIndexReleasesWhatItMade) {
    Array_c* source = array(6);
    // Counts are taken after the source exists, so they cover only what the permuted index makes.
    // Even after a walk and a reshuffle, dropping the index must bring objects, blocks and
    // population back to these values.
    uint32_t objects = zone->objectCount, blocks = zone->blockCount,
             population = zone->getPopulationCount();
    PermutedIndex_c* index = permuted(source);
    EXPECT_GT(zone->objectCount, objects);
    walk(index);
    index->reshuffle();
    index->drop();
    EXPECT_EQ(zone->objectCount, objects);
    EXPECT_EQ(zone->blockCount, blocks);
    EXPECT_EQ(zone->getPopulationCount(), population);
    EXPECT_EQ(contents(source).size(), 6u) << "the source and its members stay";

    // Dropped before it was finished.
    auto* begun = static_cast<PermutedIndex_c*>(
        PermutedIndex_c::createBegin(PermutedIndex_c::classRecord(), zone));
    // An index dropped between createBegin and createEnd must also leave nothing behind.
    begun->setUniformRandom(dist);
    begun->drop();
    EXPECT_EQ(zone->objectCount, objects);
}

// customizeBegin: and customizeEnd turn a configured prototype into a creator, and each createWith
// builds a fresh permutation with its own shuffler and items.
TEST_F(PermutationTest, CustomizedPermutationsEachOwnTheirParts) {
    List_any* source = list(4);
    id prototype = Permutation->perform_with(MSG("customizeBegin:"), zone);
    prototype->perform_with(MSG("setCollection:"), source);
    prototype->perform_with(MSG("setUniformRandom:"), dist);
    id creator = prototype->perform(MSG("customizeEnd"));
    auto* first = static_cast<Permutation_c*>(createWith(creator, zone));
    auto* second = static_cast<Permutation_c*>(createWith(creator, zone));
    EXPECT_STREQ(first->isa->name, "Permutation_c");
    EXPECT_NE(first->shuffler, second->shuffler);
    EXPECT_NE(first->itemAt(0), second->itemAt(0));
    EXPECT_EQ(first->itemAt(0)->getItem(), b);
    // first is dropped before second is read, which shows second shares none of the dropped parts.
    // With four members the low-end trace gives b c d a, so slot 3 holds a.
    first->drop();
    EXPECT_EQ(second->itemAt(3)->getItem(), a);
    second->drop();
    // The prototype and its shuffler go with the creator.
    static_cast<Object_s*>(creator)->drop(); // and its prototype
}

} // namespace
