// Walks in random order (for-each actions and action groups) keep one
// block for their order and shuffle it in place at each perform. Each
// perform must still draw what a freshly made permutation of the collection
// draws and visit the members in its order, whatever the collection became
// since the last perform; and a walk given its own shuffler draws from it
// alone.
#include "ActivityTestSupport.h"

#include "collections/ListShuffler.h"
#include "random/random.h"

namespace cohort::test {
namespace {

class ShuffledWalkTest : public ActivityTest {
  protected:
    // A distribution over a fresh generator seeded with `seed`.
    UniformUnsignedDist* stream(uint32_t seed) {
        id gen = MT19937gen::create_setStateFromSeed(MT19937gen::classRecord(), zone, seed);
        return static_cast<UniformUnsignedDist*>(static_cast<Object*>(
            UniformDist_s::create_setGenerator(UniformUnsignedDist::classRecord(), zone, gen)));
    }
    // The names a permuted index over `collection`, drawing from `dist`, visits.
    static std::vector<std::string> permuted(id collection, id dist, bool actions) {
        auto* p = static_cast<PermutedIndex_c*>(
            PermutedIndex_c::createBegin(PermutedIndex_c::classRecord(), scratchZone));
        p->setCollection(collection);
        p->setUniformRandom(dist);
        p->createEnd();
        std::vector<std::string> names;
        while (id m = p->next()) {
            if (actions) m = static_cast<ActionTo_0*>(static_cast<Object*>(m))->target;
            names.push_back(static_cast<Agent*>(static_cast<Object*>(m))->name);
        }
        p->drop();
        return names;
    }
    Agent* agent() {
        std::string name = "a" + std::to_string(made++);
        return Agent::make(zone, name.c_str());
    }
    // Runs `plan` once at top level; answers what its agents logged.
    static std::vector<std::string> runOnce(id plan) {
        eventLog().clear();
        Activity_c* run = static_cast<Activity_c*>(plan->perform(MSG("activate")));
        EXPECT_EQ(run->run(), Completed);
        run->drop();
        return eventLog();
    }
    int made = 0;
};

// The draw the walks shuffle with answers what getUnsignedWithMin: 0
// withMax: n answers, word for word, whatever the range.
TEST_F(ShuffledWalkTest, ShuffleDrawsMatchTheDistributionsOwn) {
    UniformUnsignedDist* mine = stream(99);
    UniformUnsignedDist* twin = stream(99);
    for (uint32_t n : {0u, 1u, 2u, 3u, 7u, 1000u, 0x7fffffffu, 0x80000000u, 0xc0000001u,
                       0xfffffffdu}) {
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(mine->getUnsignedUpTo(n), twin->getUnsignedWithMin_withMax(0, n)) << n;
        EXPECT_EQ(mine->getCurrentCount(), twin->getCurrentCount());
    }
}

// The list between performs: each edit is applied before the next perform.
TEST_F(ShuffledWalkTest, ForEachWalksInTheOrderOfAFreshPermutation) {
    List_any* agents = newList();
    for (int i = 0; i < 6; ++i)
        agents->addLast(agent());
    auto* outer = static_cast<ActionGroup_c*>(newGroup());
    id each = outer->createActionForEach_message(agents, MSG("step"));
    each->perform_with(MSG("setDefaultOrder:"), Randomized);
    UniformUnsignedDist* mine = stream(11);
    UniformUnsignedDist* twin = stream(11);
    each->perform_with(MSG("setShuffler:"), mine);

    std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"as made", [] {}},
        {"again, unchanged", [] {}},
        {"grown at both ends",
         [&] {
             for (int i = 0; i < 5; ++i)
                 agents->addLast(agent());
             agents->addFirst(agent());
         }},
        {"shrunk in the middle",
         [&] {
             for (int i = 0; i < 3; ++i)
                 agents->remove(agents->atOffset(4));
         }},
        {"last moved to the front", [&] { agents->addFirst(agents->removeLast()); }},
        {"a member twice", [&] { agents->addLast(agents->getFirst()); }},
        {"emptied", [&] { agents->removeAll(); }},
        {"one member", [&] { agents->addLast(agent()); }},
        {"grown far past its block", [&] {
             for (int i = 0; i < 300; ++i)
                 agents->addLast(agent());
         }},
        // Long enough for a fill to ask ahead for the links the last met;
        // then changed where that order no longer holds.
        {"grown long", [&] {
             for (int i = 0; i < 5000; ++i)
                 agents->addLast(agent());
         }},
        {"again, unchanged and long", [] {}},
        {"thinned all along, grown at both ends", [&] {
             for (int offset = 4900; offset > 0; offset -= 7)
                 agents->remove(agents->atOffset(offset));
             for (int i = 0; i < 40; ++i) {
                 agents->addFirst(agent());
                 agents->addLast(agent());
             }
         }},
        {"reversed", [&] {
             List_any* was = newList();
             while (agents->getCount())
                 was->addFirst(agents->removeFirst());
             while (was->getCount())
                 agents->addLast(was->removeFirst());
         }}};
    for (auto& [label, edit] : edits) {
        edit();
        std::vector<std::string> expected = permuted(agents, twin, false);
        EXPECT_EQ(runOnce(outer), expected) << label;
        EXPECT_EQ(mine->getCurrentCount(), twin->getCurrentCount()) << label;
    }
}

TEST_F(ShuffledWalkTest, RandomizedGroupRunsInTheOrderOfAFreshPermutation) {
    id proto = ActionGroup->perform_with(MSG("createBegin:"), zone);
    proto->perform_with(MSG("setDefaultOrder:"), Randomized);
    auto* group = static_cast<ActionGroup_c*>(proto->perform(MSG("createEnd")));
    UniformUnsignedDist* mine = stream(5);
    UniformUnsignedDist* twin = stream(5);
    group->setShuffler(mine);
    std::vector<id> actions;
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i)
            actions.push_back(group->createActionTo_message(agent(), MSG("step")));
    };
    add(4);
    for (int round = 0; round < 6; ++round) {
        if (round == 2) add(70); // past the block the walk kept
        if (round == 3) {
            group->remove(actions[1]);
            group->remove(actions[30]);
        }
        if (round == 4) group->addFirst(group->removeLast());
        std::vector<std::string> expected = permuted(group, twin, true);
        EXPECT_EQ(runOnce(group), expected) << "round " << round;
        EXPECT_EQ(mine->getCurrentCount(), twin->getCurrentCount());
    }
}

// Without a shuffler of its own a walk draws count - 1 numbers from the
// default distribution; with one, never from it, and the same seed gives
// the same orders whatever else drew from the defaults meanwhile.
TEST_F(ShuffledWalkTest, AWalksOwnShufflerAloneOrdersIt) {
    List_any* agents = newList();
    for (int i = 0; i < 40; ++i)
        agents->addLast(agent());
    auto* outer = static_cast<ActionGroup_c*>(newGroup());
    id each = outer->createActionForEach_message(agents, MSG("step"));
    each->perform_with(MSG("setDefaultOrder:"), Randomized);
    auto* defaults = static_cast<UniformUnsignedDist*>(defaultUniformUnsignedDist);

    unsigned long long before = defaults->getCurrentCount();
    runOnce(outer);
    EXPECT_EQ(defaults->getCurrentCount() - before, 39u);

    // Through a ListShuffler and through a bare distribution alike.
    for (bool throughShuffler : {true, false}) {
        std::vector<std::vector<std::string>> runs[2];
        for (auto& orders : runs) {
            UniformUnsignedDist* own = stream(2024);
            id chosen = throughShuffler ? ListShuffler_c::create_setUniformRandom(
                                              ListShuffler_c::classRecord(), zone, own)
                                        : own;
            each->perform_with(MSG("setShuffler:"), chosen);
            EXPECT_EQ(each->perform(MSG("getShuffler")), chosen);
            before = defaults->getCurrentCount();
            for (int step = 0; step < 3; ++step) {
                orders.push_back(runOnce(outer));
                // Other draws from the default objects: a different number each run.
                for (size_t k = 0; k < 1 + 2 * runs[0].size(); ++k)
                    defaults->getUnsignedWithMin_withMax(0, 99);
            }
            EXPECT_EQ(orders.back().size(), 40u);
            EXPECT_NE(orders[0], orders[1]);
        }
        EXPECT_EQ(runs[0], runs[1]);
    }
    // nil: the default again.
    each->perform_with(MSG("setShuffler:"), nullptr);
    EXPECT_EQ(each->perform(MSG("getShuffler")), nullptr);
    before = defaults->getCurrentCount();
    runOnce(outer);
    EXPECT_EQ(defaults->getCurrentCount() - before, 39u);
}

// A shuffler dropped after it was given ends the walk's perform with an
// error naming it, before anything was made or sent; the walk never reads
// the dropped object.
TEST_F(ShuffledWalkTest, ADroppedShufflerIsReportedNotRead) {
    List_any* agents = newList();
    agents->addLast(agent());
    agents->addLast(agent());
    auto* outer = static_cast<ActionGroup_c*>(newGroup());
    id each = outer->createActionForEach_message(agents, MSG("step"));
    each->perform_with(MSG("setDefaultOrder:"), Randomized);
    UniformUnsignedDist* own = stream(3);
    id shuffler = ListShuffler_c::create_setUniformRandom(ListShuffler_c::classRecord(), zone, own);
    each->perform_with(MSG("setShuffler:"), shuffler);
    runOnce(outer);
    own->drop();
    EXPECT_DEATH(runOnce(outer), "the shuffler given to a for-each action draws from a "
                                 "distribution that was dropped");
    shuffler->perform(MSG("drop"));
    EXPECT_EQ(each->perform(MSG("getShuffler")), nullptr);
    EXPECT_DEATH(runOnce(outer), "the shuffler given to a for-each action was dropped");
}

} // namespace
} // namespace cohort::test
