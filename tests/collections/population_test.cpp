// A zone's population is a member-linked list whose links are the two header
// words in front of each population object.
#include "CollectionsTestSupport.h"

using namespace cohort;
using namespace cohort::test;

namespace {

using PopulationTest = CollectionTest;

// The population's links sit in front of each object: the index-from-member offset is minus the
// size of PopulationLinks, and linksBefore steps back 16 bytes from the object.
TEST_F(PopulationTest, ThePopulationIsAMemberLinkedListOfTheHeaders) {
    auto* population = static_cast<List_any*>(zone->getPopulation());
    ASSERT_TRUE(population);
    EXPECT_STREQ(population->isa->name, "List_mlinks");
    EXPECT_EQ(population->getIndexFromMemberLoc(), -static_cast<int>(sizeof(PopulationLinks)));
    EXPECT_EQ(population->getZone(), zone);
    EXPECT_TRUE(population->zbits & ZoneBitComponent);

    uint32_t objects = zone->objectCount, blocks = zone->blockCount, allocs = zone->allocCount;
    std::vector<Bead*> b = beads(3);
    // A component from allocIVarsComponent is counted as an object but is not joined to the
    // population.
    id component = zone->allocIVarsComponent(Bead::classRecord());
    EXPECT_EQ(zone->objectCount, objects + 1); // the component object only
    EXPECT_EQ(zone->blockCount, blocks);
    EXPECT_EQ(zone->allocCount, allocs);
    // Beads join the population at the end, in creation order.
    EXPECT_EQ(population->getCount(), 3u);
    EXPECT_EQ(labels(population), "012");
    EXPECT_FALSE(population->contains(component));
    EXPECT_EQ(reinterpret_cast<char*>(Zone_c::linksBefore(b[1])), reinterpret_cast<char*>(b[1]) - 16);

    // An index made on a member walks the population both ways.
    auto* index = static_cast<ListIndex_any*>(population->createIndex_fromMember(scratchZone, b[1]));
    EXPECT_EQ(index->next(), b[2]);
    EXPECT_EQ(index->prev(), b[1]);
    EXPECT_EQ(index->prev(), b[0]);
    index->drop();

    // Dropping a member unlinks it from the population, and a copy made with copyIVars is appended
    // at the end.
    b[1]->drop();
    EXPECT_EQ(labels(population), "02");
    EXPECT_EQ(zone->getPopulationCount(), 2u);
    Bead* copy = static_cast<Bead*>(zone->copyIVars(b[0]));
    EXPECT_EQ(population->getLast(), copy);
    static_cast<Object_s*>(component)->drop();
}

// Bead::drops rising by exactly 5 covers the four beads in inner and the one in nested, which goes
// when inner is dropped. inner then leaves zone's population, leaving it empty.
TEST_F(PopulationTest, DroppingTheZoneEmptiesItsPopulationOnce) {
    Zone_c* inner = create<Zone_c>(zone);
    int drops = Bead::drops;
    for (int i = 0; i < 4; ++i) create<Bead>(inner);
    Zone_c* nested = create<Zone_c>(inner);
    create<Bead>(nested);
    EXPECT_EQ(inner->getPopulationCount(), 5u);
    inner->drop();
    EXPECT_EQ(Bead::drops, drops + 5);
    EXPECT_EQ(zone->getPopulationCount(), 0u);
}

} // namespace
