// Sets and ordered sets.
#include "CollectionsTestSupport.h"

using namespace cohort;
using namespace cohort::test;

namespace {

class SetTest : public CollectionTest {
  protected:
    // An OrderedSet needs the offset of the links inside each member before createEnd, and
    // Bead::linksOffset supplies it.
    OrderedSet_c* makeOrderedSet() {
        auto* s = static_cast<OrderedSet_c*>(OrderedSet->perform_with(MSG("createBegin:"), zone));
        s->setIndexFromMemberLoc(Bead::linksOffset());
        return static_cast<OrderedSet_c*>(s->perform(MSG("createEnd")));
    }
};

// A Set keeps one entry per add, so b[0] added twice counts twice. remove takes out the earlier
// occurrence, leaving [b[1], b[0]].
TEST_F(SetTest, SetsHoldMembersByIdentityAndAllowRepeats) {
    auto* set = static_cast<Set_c*>(createWith(Set, zone));
    EXPECT_STREQ(set->isa->name, "Set_c");
    std::vector<Bead*> b = beads(3);
    EXPECT_EQ(set->add(b[0]), nullptr);
    set->perform_with(MSG("add:"), b[1]);
    set->add(b[0]);
    EXPECT_EQ(set->getCount(), 3u);
    // The count message answers the number in an id-sized value.
    EXPECT_EQ(set->perform(MSG("count")), reinterpret_cast<id>(3));
    EXPECT_TRUE(set->contains(b[0]));
    EXPECT_EQ(set->at(b[1]), b[1]);
    EXPECT_EQ(set->at(b[2]), nullptr);
    EXPECT_FALSE(set->contains(b[2]));
    EXPECT_EQ(set->remove(b[0]), b[0]);
    EXPECT_EQ(set->getCount(), 2u);
    EXPECT_TRUE(set->contains(b[0])); // one occurrence left
    EXPECT_EQ(set->remove(b[2]), nullptr);

    // From End, prev reaches b[0] at offset 1, then b[1]. replace swaps b[2] into that entry and
    // remove takes it out, so one member remains.
    auto* index = static_cast<SetIndex_c*>(set->begin(zone));
    index->setLoc(End);
    EXPECT_EQ(index->prev(), b[0]);
    EXPECT_EQ(index->getOffset(), 1);
    EXPECT_EQ(index->prev(), b[1]);
    EXPECT_EQ(index->replace(b[2]), b[1]);
    EXPECT_EQ(index->remove(), b[2]);
    EXPECT_EQ(index->getLoc(), Removed);
    // After a remove, next goes on with the following entry.
    EXPECT_EQ(index->next(), b[0]);
    EXPECT_EQ(index->setOffset(0), b[0]);
    EXPECT_DEATH(index->put(b[1]), "put: not implemented");
    index->drop();
    EXPECT_EQ(set->getCount(), 1u);

    // Keyed replace, member slots and indexes made from a member all raise NotImplemented on a
    // Set.
    EXPECT_DEATH(set->replace(b[1]), "event raised for error: NotImplemented\n");
    EXPECT_DEATH(set->at_memberSlot(b[1], nullptr), "NotImplemented");
    EXPECT_DEATH(set->createIndex_fromMember(zone, b[0]), "NotImplemented");
}

// The copy is made in another zone and emptied without touching the original. Dropping that zone
// and the set brings zone's counts back to where they began.
TEST_F(SetTest, SetCopiesAndReleases) {
    uint32_t objects = zone->objectCount, blocks = zone->blockCount;
    auto* set = static_cast<Set_c*>(createWith(Set, zone));
    for (Bead* b : beads(3)) set->add(b);
    Zone_c* other = create<Zone_c>(globalZone);
    auto* copy = static_cast<Set_c*>(set->copy(other));
    EXPECT_EQ(labels(copy), "012");
    copy->removeAll();
    EXPECT_EQ(copy->getCount(), 0u);
    EXPECT_EQ(labels(set), "012");
    other->drop();
    set->drop();
    EXPECT_EQ(zone->objectCount, objects);
    EXPECT_EQ(zone->blockCount, blocks);
}

// Links live inside each member at Bead::linksOffset, so adding allocates no blocks and remove
// unlinks the member directly. Removing a member that is not in the set, or was never added,
// answers nil.
TEST_F(SetTest, OrderedSetsRemoveThroughTheMembersLinks) {
    OrderedSet_c* set = makeOrderedSet();
    EXPECT_STREQ(set->isa->name, "OrderedSet_c");
    uint32_t blocks = zone->blockCount;
    std::vector<Bead*> b = beads(4);
    for (Bead* x : b) EXPECT_EQ(set->add(x), nullptr);
    EXPECT_EQ(zone->blockCount, blocks); // nothing allocated per member
    EXPECT_EQ(labels(set), "0123");
    EXPECT_TRUE(set->contains(b[2]));
    EXPECT_EQ(set->perform_with(MSG("remove:"), b[2]), b[2]);
    EXPECT_FALSE(set->contains(b[2]));
    EXPECT_EQ(set->remove(b[2]), nullptr); // no longer in it
    EXPECT_EQ(set->remove(bead(7)), nullptr);
    EXPECT_EQ(set->remove(b[0]), b[0]);
    EXPECT_EQ(labels(set), "13");
    set->addFirst(b[0]); // every list message
    EXPECT_EQ(set->removeLast(), b[3]);
    EXPECT_EQ(labels(set), "01");

    // Its index is an OrderedSetIndex_c and walks from the front.
    auto* index = static_cast<ListIndex_any*>(set->begin(zone));
    EXPECT_STREQ(index->isa->name, "OrderedSetIndex_c");
    EXPECT_EQ(index->next(), b[0]);
    index->drop();

    // createEnd stops the process when no IndexFromMemberLoc was set.
    auto* unplaced = static_cast<OrderedSet_c*>(OrderedSet->perform_with(MSG("createBegin:"), zone));
    EXPECT_DEATH(unplaced->createEnd(),
                 "SourceMessage\n.*\n> OrderedSet requires an IndexFromMemberLoc value\n");
}

// customizeEnd answers a Create_bycopy creator. Each createWith copies the prototype, so the two
// sets start alike but keep separate members.
TEST_F(SetTest, CustomizedOrderedSetsAreCopies) {
    auto* proto = static_cast<OrderedSet_c*>(OrderedSet->perform_with(MSG("customizeBegin:"), zone));
    proto->setIndexFromMemberLoc(Bead::linksOffset());
    id creator = proto->customizeEnd();
    EXPECT_STREQ(creator->isa->name, "Create_bycopy");
    auto* a = static_cast<OrderedSet_c*>(createWith(creator, zone));
    auto* b = static_cast<OrderedSet_c*>(createWith(creator, zone));
    EXPECT_STREQ(a->isa->name, "OrderedSet_c");
    a->add(bead(1));
    b->add(bead(2));
    EXPECT_EQ(labels(a), "1");
    EXPECT_EQ(labels(b), "2");
    static_cast<Object_s*>(creator)->drop(); // and the prototype it owns
}

} // namespace
