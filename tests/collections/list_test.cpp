// Lists: the choice of implementation, the ends, every index move and
// operation in each location, copies and release of link records.
#include <algorithm>

#include "CollectionsTestSupport.h"
#include "defobj/LiveObjects.h"
#include "random/random.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// Adds helpers over CollectionTest that build lists through the two-phase createBegin:/createEnd
// protocol, either linked or member-linked, and that read a member's label back.
class ListTest : public CollectionTest {
  protected:
    List_any* makeList(bool memberLinked) {
        auto* l = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), zone));
        // The links offset must be given in the creating phase, before createEnd. Giving it is
        // what selects List_mlinks; without it createEnd yields List_linked, as the first test
        // checks.
        if (memberLinked) l->setIndexFromMemberLoc(Bead::linksOffset());
        return static_cast<List_any*>(l->perform(MSG("createEnd")));
    }
    // A list of beads labelled 0 .. n-1.
    List_any* filled(bool memberLinked, int n) {
        List_any* l = makeList(memberLinked);
        // addLast keeps the order of beads(n), so a walk from Start meets labels 0, 1, ... n-1.
        for (Bead* b : beads(n)) l->addLast(b);
        return l;
    }
    // A new index stands at Start, before the first member, as the walking test checks.
    ListIndex_any* begin(List_any* l) { return static_cast<ListIndex_any*>(l->begin(zone)); }
    // Answers -1 for nil, so a walk that runs off an end can be compared with a number: next past
    // the last member gives -1.
    static int label(id member) { return member ? static_cast<Bead*>(member)->label : -1; }
};

// createEnd changes the class of the object it was sent to rather than making a new one. The same
// pointer comes back, with its isa moved from the creating phase to the chosen implementation.
TEST_F(ListTest, CreateEndTurnsTheObjectIntoAnImplementationInPlace) {
    auto* begun = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), zone));
    // In the creating phase the object answers only setup messages, so addLast: is not yet
    // understood.
    EXPECT_STREQ(begun->isa->name, "List_any.Creating");
    EXPECT_FALSE(begun->respondsTo(MSG("addLast:")));
    id done = begun->perform(MSG("createEnd"));
    EXPECT_EQ(done, static_cast<id>(begun));
    EXPECT_STREQ(done->isa->name, "List_linked");
    EXPECT_TRUE(dynamic_cast<List_linked*>(done));
    EXPECT_TRUE(done->respondsTo(MSG("addLast:")));
    // setDequeOnly: is a creating-phase message and is no longer answered once createEnd has run.
    EXPECT_FALSE(done->respondsTo(MSG("setDequeOnly:")));

    // With a member-links offset the implementation is List_mlinks, and the list reports back the
    // offset it was given.
    List_any* linked = makeList(true);
    EXPECT_STREQ(linked->isa->name, "List_mlinks");
    EXPECT_TRUE(dynamic_cast<List_mlinks*>(linked));
    EXPECT_EQ(linked->getIndexFromMemberLoc(), Bead::linksOffset());
    // The expected description lines are formatted with the same offset the list was given, then
    // searched for in its description.
    char line[64];
    std::snprintf(line, sizeof line, "> number of members: 0\n> internal links at offset: %d\n",
                  Bead::linksOffset());
    EXPECT_NE(describe(linked).find(line), std::string::npos) << describe(linked);
    // createWith on the class runs both phases at once and gives the plain linked form.
    EXPECT_STREQ(createWith(List, zone)->isa->name, "List_linked");
    // setCountPerBlock: is a known creating-phase message, yet a member-linked list raises
    // NotImplemented for it and for its getter. The raise ends the process, so EXPECT_DEATH runs
    // each call in a child.
    EXPECT_TRUE(List_any::classRecord()->creatingPhase->lookup(MSG("setCountPerBlock:")));
    EXPECT_DEATH(linked->setCountPerBlock(4), "event raised for error: NotImplemented\n");
    EXPECT_DEATH(linked->getCountPerBlock(), "NotImplemented");
}

// setInitialValue: copies the source's members into the new list in the same order and leaves the
// source as it was.
TEST_F(ListTest, InitialValueGivesTheSameMembersInOrder) {
    List_any* source = filled(false, 4);
    auto* begun = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), zone));
    begun->perform_with(MSG("setInitialValue:"), source);
    auto* copy = static_cast<List_any*>(begun->perform(MSG("createEnd")));
    EXPECT_STREQ(copy->isa->name, "List_linked");
    EXPECT_EQ(labels(copy), "0123");
    EXPECT_EQ(labels(source), "0123");

    // An initial value and a member-links offset together are refused at createEnd with
    // InvalidCombination.
    auto* both = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), zone));
    both->setInitialValue(source);
    both->setIndexFromMemberLoc(Bead::linksOffset());
    EXPECT_DEATH(both->createEnd(),
                 "InvalidCombination\n.*\n> cannot specify an initial value with "
                 "IndexFromMemberLoc option\n");
}

// customizeBegin:/customizeEnd turn a configured prototype into a creator object. Each createWith
// on it yields a fresh list with the prototype's settings, in the zone asked for.
TEST_F(ListTest, CustomizedListsAreMadeFromThePrototype) {
    auto* proto = static_cast<List_any*>(List->perform_with(MSG("customizeBegin:"), zone));
    proto->setIndexFromMemberLoc(Bead::linksOffset());
    id creator = proto->customizeEnd();
    // With options only, the creator is Create_bycopy; with an initial value, further down, it is
    // Create_byboth.
    EXPECT_STREQ(creator->isa->name, "Create_bycopy");
    auto* a = static_cast<List_any*>(createWith(creator, zone));
    auto* b = static_cast<List_any*>(createWith(creator, zone));
    EXPECT_NE(a, b);
    for (List_any* l : {a, b}) {
        EXPECT_STREQ(l->isa->name, "List_mlinks");
        EXPECT_EQ(l->getIndexFromMemberLoc(), Bead::linksOffset());
        EXPECT_EQ(l->getZone(), zone);
    }
    // The two made lists share no state: adding to one leaves the other empty.
    a->addLast(bead(1));
    EXPECT_EQ(b->getCount(), 0u);

    List_any* source = filled(false, 3);
    auto* withMembers = static_cast<List_any*>(List->perform_with(MSG("customizeBegin:"), zone));
    withMembers->setInitialValue(source);
    id filler = withMembers->customizeEnd();
    EXPECT_STREQ(filler->isa->name, "Create_byboth");
    // Each list made from the filled prototype gets the three members in order, every time it is
    // made.
    for (int i = 0; i < 2; ++i) {
        id made = createWith(filler, zone);
        EXPECT_STREQ(made->isa->name, "List_linked");
        EXPECT_EQ(labels(made), "012");
    }
    // The creators own their prototypes.
    static_cast<Object_s*>(creator)->drop();
    static_cast<Object_s*>(filler)->drop();
}

// Runs once per implementation; the ends must behave the same for both.
TEST_F(ListTest, AddingAndRemovingAtTheEnds) {
    for (bool memberLinked : {false, true}) {
        SCOPED_TRACE(memberLinked ? "member-linked" : "linked");
        List_any* l = makeList(memberLinked);
        std::vector<Bead*> b = beads(4);
        l->addLast(b[1]);
        // addFirst in front of b[1], then two addLast calls, give 0 1 2 3. The message form
        // addLast: must act like the direct call.
        l->addFirst(b[0]);
        l->addLast(b[2]);
        l->perform_with(MSG("addLast:"), b[3]);
        EXPECT_EQ(labels(l), "0123");
        EXPECT_EQ(l->getCount(), 4u);
        EXPECT_EQ(l->getFirst(), b[0]);
        EXPECT_EQ(l->getLast(), b[3]);
        EXPECT_EQ(l->removeLast(), b[3]);
        EXPECT_EQ(l->removeFirst(), b[0]);
        EXPECT_EQ(labels(l), "12");
        EXPECT_EQ(l->removeFirst(), b[1]);
        EXPECT_EQ(l->removeLast(), b[2]);
        EXPECT_EQ(l->getCount(), 0u);
        // Removing the last member leaves no first link, which is what makes the emptied list
        // behave as new for the next add.
        EXPECT_EQ(l->firstLink, nullptr);
        // Removing from an empty list raises NoMembers and stops execution, from either end.
        EXPECT_DEATH(l->removeFirst(), "event raised for error: NoMembers\n.*\n\\*\\*\\* execution");
        EXPECT_DEATH(l->removeLast(), "NoMembers");
        // Emptied, the list is as new.
        l->addLast(b[2]);
        EXPECT_EQ(labels(l), "2");
    }
}

// An index has four places: Start before the first member, Member on one, End after the last, and
// Removed after a remove through it.
TEST_F(ListTest, WalkingBothWaysAndRunningOffTheEnds) {
    for (bool memberLinked : {false, true}) {
        SCOPED_TRACE(memberLinked ? "member-linked" : "linked");
        ListIndex_any* empty = begin(makeList(memberLinked));
        EXPECT_EQ(empty->getLoc(), Start);
        // On an empty list, next goes straight from Start to End answering nil, and prev goes from
        // End back to Start. Moving past either end again raises AlreadyAtStart or AlreadyAtEnd.
        EXPECT_DEATH(empty->prev(), "AlreadyAtStart");
        EXPECT_EQ(empty->next(), nullptr);
        EXPECT_EQ(empty->getLoc(), End);
        EXPECT_DEATH(empty->next(), "event raised for error: AlreadyAtEnd\n");
        EXPECT_EQ(empty->prev(), nullptr);
        EXPECT_EQ(empty->getLoc(), Start);

        List_any* l = filled(memberLinked, 4);
        ListIndex_any* index = begin(l);
        // Offsets count from 0 at the first member. Away from a member the offset is -1 and get
        // answers nil.
        EXPECT_EQ(index->getOffset(), -1);
        EXPECT_EQ(index->get(), nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(label(index->next()), i);
            EXPECT_EQ(index->getLoc(), Member);
            EXPECT_EQ(index->getOffset(), i);
        }
        EXPECT_EQ(index->next(), nullptr);
        EXPECT_EQ(index->getLoc(), End);
        EXPECT_EQ(index->getOffset(), -1);
        // From End, prev lands on the last member, which is offset 3 of 4.
        EXPECT_EQ(label(index->prev()), 3);
        EXPECT_EQ(index->getOffset(), 3);
        for (int i = 2; i >= 0; --i) EXPECT_EQ(label(index->prev()), i);
        EXPECT_EQ(index->prev(), nullptr);
        EXPECT_EQ(index->getLoc(), Start);
        EXPECT_EQ(index->getCollection(), l);

        // setOffset moves straight to a member and answers it; from offset 2, next gives 3.
        EXPECT_EQ(label(index->setOffset(2)), 2);
        EXPECT_EQ(index->getOffset(), 2);
        EXPECT_EQ(label(index->next()), 3);
        index->setLoc(End);
        EXPECT_EQ(label(index->prev()), 3);
        index->setLoc(Start);
        EXPECT_EQ(label(index->next()), 0);
        // setLoc accepts only Start and End, since Member names no member. Offsets must lie in
        // 0..count-1, so 4 and -1 on a list of four are both out of range.
        EXPECT_DEATH(index->setLoc(Member), "event raised for error: InvalidLocSymbol\n");
        EXPECT_DEATH(index->setOffset(4), "event raised for error: OffsetOutOfRange\n");
        EXPECT_DEATH(index->setOffset(-1), "OffsetOutOfRange");
        index->drop();
        empty->drop();
    }
}

TEST_F(ListTest, RemovingThroughAnIndexContinuesFromTheNeighbours) {
    for (bool memberLinked : {false, true}) {
        SCOPED_TRACE(memberLinked ? "member-linked" : "linked");
        // Every member, one after the other.
        List_any* all = filled(memberLinked, 3);
        ListIndex_any* index = begin(all);
        // Each pass moves onto the next member and removes it. From Removed, next goes to what
        // followed, so every member goes and the final next lands at End.
        while (index->next()) {
            index->remove();
            EXPECT_EQ(index->getLoc(), Removed);
            EXPECT_EQ(index->get(), nullptr);
            EXPECT_EQ(index->getOffset(), -1);
        }
        EXPECT_EQ(all->getCount(), 0u);
        EXPECT_EQ(index->getLoc(), End);
        index->drop();

        // The first: next answers the new first; prev goes to Start.
        List_any* l = filled(memberLinked, 5);
        index = begin(l);
        // After the first is removed, next gives the new first at offset 0. Once that one is
        // removed too, prev finds no predecessor and goes to Start.
        index->next();
        EXPECT_EQ(label(index->remove()), 0);
        EXPECT_EQ(label(index->next()), 1);
        EXPECT_EQ(index->getOffset(), 0);
        EXPECT_EQ(label(index->remove()), 1);
        EXPECT_EQ(index->prev(), nullptr);
        EXPECT_EQ(index->getLoc(), Start);

        // A middle one: next answers its successor at its offset, prev its
        // predecessor.
        index->setOffset(1); // the list is now 2 3 4
        // Removing 3 from 2 3 4: next answers 4 at offset 1, the place 3 left.
        EXPECT_EQ(label(index->remove()), 3);
        EXPECT_EQ(label(index->next()), 4);
        EXPECT_EQ(index->getOffset(), 1);
        EXPECT_EQ(label(index->remove()), 4);
        EXPECT_EQ(index->getLoc(), Removed);
        EXPECT_EQ(index->next(), nullptr); // the removed one was the last
        EXPECT_EQ(index->getLoc(), End);
        EXPECT_EQ(labels(l), "2");
        // With the list now 2 5, removing offset 1 and then calling prev answers 2, at offset 0.
        l->addLast(bead(5));
        index->setOffset(1);
        index->remove();
        EXPECT_EQ(label(index->prev()), 2);
        EXPECT_EQ(index->getOffset(), 0);
        index->drop();
    }
}

// Three indexes on one list stand at Start, End and Removed. put, replace and remove need a member
// and raise InvalidIndexLoc at each of them, while get and getOffset just answer nil and -1.
TEST_F(ListTest, OperationsRefusedAwayFromAMember) {
    List_any* l = filled(false, 2);
    ListIndex_any* start = begin(l);
    ListIndex_any* end = begin(l);
    end->setLoc(End);
    ListIndex_any* removed = begin(l);
    removed->next();
    removed->remove();
    Bead* b = bead(9);
    for (ListIndex_any* index : {start, end, removed}) {
        SCOPED_TRACE(static_cast<Symbol_c*>(index->getLoc())->getName());
        EXPECT_DEATH(index->put(b), "event raised for error: InvalidIndexLoc\n");
        EXPECT_DEATH(index->replace(b), "InvalidIndexLoc");
        EXPECT_DEATH(index->remove(), "InvalidIndexLoc");
        EXPECT_EQ(index->get(), nullptr);
        EXPECT_EQ(index->getOffset(), -1);
    }
    // addAfter has no place at End or Removed, and addBefore none at Start or Removed. addAfter at
    // Start and addBefore at End are allowed, as the next test shows.
    EXPECT_DEATH(end->addAfter(b), "InvalidIndexLoc");
    EXPECT_DEATH(removed->addAfter(b), "InvalidIndexLoc");
    EXPECT_DEATH(start->addBefore(b), "InvalidIndexLoc");
    EXPECT_DEATH(removed->addBefore(b), "InvalidIndexLoc");
}

TEST_F(ListTest, InsertingThroughAnIndex) {
    for (bool memberLinked : {false, true}) {
        SCOPED_TRACE(memberLinked ? "member-linked" : "linked");
        List_any* l = makeList(memberLinked);
        ListIndex_any* index = begin(l);
        // Adding 2 and then 1 after Start gives 1 2, with the index staying at Start each time.
        index->addAfter(bead(2)); // at Start: the new first, the index stays
        index->addAfter(bead(1));
        EXPECT_EQ(index->getLoc(), Start);
        index->setLoc(End);
        index->addBefore(bead(4)); // at End: the new last
        EXPECT_EQ(index->getLoc(), End);
        EXPECT_EQ(labels(l), "124");

        index->setOffset(0);
        // Inserting before the member the index stands on shifts that member: the index keeps it,
        // now at offset 1.
        index->addBefore(bead(0)); // before the first: the new first
        EXPECT_EQ(label(l->getFirst()), 0);
        EXPECT_EQ(index->getOffset(), 1);
        EXPECT_EQ(label(index->get()), 1);
        index->setOffset(2);
        // 0 1 2 4 becomes 0 1 2 3 4; the index keeps its member and offset, and the new member is
        // its successor.
        index->perform_with(MSG("addAfter:"), bead(3));
        EXPECT_EQ(index->getOffset(), 2);
        index->setOffset(4);
        // At offset 4, on the last member 4, addAfter appends 5, which next then reaches.
        index->addAfter(bead(5)); // after the last
        EXPECT_EQ(labels(l), "012345");
        EXPECT_EQ(label(index->next()), 5);
        EXPECT_EQ(l->getCount(), 6u);
        index->drop();
    }
}

// put swaps the member the index stands on for a new one at the same place and answers the old
// one. It is tried at the first, a middle and the last place; for at = 2 the labels become 0173.
TEST_F(ListTest, PutKeepsTheOrder) {
    for (bool memberLinked : {false, true}) {
        SCOPED_TRACE(memberLinked ? "member-linked" : "linked");
        for (int at : {0, 2, 3}) {
            List_any* l = filled(memberLinked, 4);
            Bead* old = static_cast<Bead*>(l->atOffset(at));
            ListIndex_any* index = begin(l);
            index->setOffset(at);
            EXPECT_EQ(index->put(bead(7)), old);
            EXPECT_EQ(label(index->get()), 7);
            std::string expected = "0123";
            expected[static_cast<size_t>(at)] = '7';
            EXPECT_EQ(labels(l), expected);
            EXPECT_FALSE(l->contains(old));
            // After a put, next continues to the old member's successor, or answers nil (-1 here)
            // after the last.
            EXPECT_EQ(label(index->next()), at == 3 ? -1 : at + 1);
            // Backwards as well: the links of the new member are whole.
            l->removeLast();
            std::string back;
            index->setLoc(End);
            for (id m; (m = index->prev());) back += std::to_string(label(m));
            EXPECT_EQ(back, std::string(expected.rbegin() + 1, expected.rend()));
            index->drop();
        }
        List_any* single = filled(memberLinked, 1);
        // atOffset_put on a one-member list replaces both its first and its last.
        EXPECT_EQ(label(single->atOffset_put(0, bead(8))), 0);
        EXPECT_EQ(labels(single), "8");
        EXPECT_EQ(label(single->getLast()), 8);
    }
}

TEST_F(ListTest, IndexMadeOnAMemberKnowsNoOffsetUntilSet) {
    List_any* l = filled(true, 5);
    id third = l->atOffset(2);
    // An index made on a member by createIndex:fromMember: stands on it without knowing its
    // offset. getOffset stays -1 while it moves by links; only a walk that passes Start counts
    // again.
    auto* index = static_cast<ListIndex_any*>(l->createIndex_fromMember(zone, third));
    EXPECT_STREQ(index->isa->name, "ListIndex_mlinks");
    EXPECT_EQ(index->get(), third);
    EXPECT_EQ(index->getLoc(), Member);
    EXPECT_EQ(index->getOffset(), -1);
    EXPECT_EQ(label(index->next()), 3);
    EXPECT_EQ(index->getOffset(), -1);
    EXPECT_EQ(label(index->prev()), 2);
    EXPECT_EQ(label(index->prev()), 1);
    // Removing 1 from 0 1 2 3 4: next goes to 2 and prev from there to 0, both still without an
    // offset.
    EXPECT_EQ(label(index->remove()), 1);
    EXPECT_EQ(label(index->next()), 2);
    EXPECT_EQ(index->getOffset(), -1);
    EXPECT_EQ(label(index->prev()), 0);
    EXPECT_EQ(index->prev(), nullptr);
    EXPECT_EQ(label(index->next()), 0);
    // Going through Start is what lets the index count again, so the first member reports offset
    // 0.
    EXPECT_EQ(index->getOffset(), 0); // found again from Start
    EXPECT_EQ(labels(l), "0234");
    index->drop();

    // Made on the last member, the index reaches End with next, and setOffset gives it a known
    // offset again.
    index = static_cast<ListIndex_any*>(l->createIndex_fromMember(zone, l->getLast()));
    EXPECT_EQ(index->next(), nullptr);
    EXPECT_EQ(index->getLoc(), End);
    index->setOffset(3);
    EXPECT_EQ(index->getOffset(), 3);
    index->drop();

    // Only member-linked lists can make an index from a member; a linked list raises SourceMessage
    // instead.
    List_any* linked = filled(false, 1);
    EXPECT_DEATH(linked->createIndex_fromMember(zone, linked->getFirst()),
                 "SourceMessage\n.*\n> createIndex:fromMember: requires IndexFromMemberLoc "
                 "value\n");
}

// Copying keeps the members and their order but not the options. The copy of a replace-only,
// deque-only list is a plain List_linked in the zone passed to copy:.
TEST_F(ListTest, CopiesHoldTheSameMembersWithoutTheOptions) {
    auto* begun = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), zone));
    begun->setReplaceOnly(true);
    begun->setDequeOnly(true);
    auto* l = static_cast<List_any*>(begun->createEnd());
    EXPECT_TRUE(l->getReplaceOnly());
    EXPECT_TRUE(l->getDequeOnly());
    for (Bead* b : beads(3)) l->addLast(b);
    Zone_c* other = create<Zone_c>(globalZone);
    auto* copy = static_cast<List_any*>(l->perform_with(MSG("copy:"), other));
    EXPECT_STREQ(copy->isa->name, "List_linked");
    EXPECT_EQ(copy->getZone(), other);
    EXPECT_EQ(labels(copy), "012");
    EXPECT_FALSE(copy->getReplaceOnly());
    EXPECT_FALSE(copy->getDequeOnly());
    // Removing from the copy leaves the source untouched.
    copy->removeFirst();
    EXPECT_EQ(labels(l), "012");

    // Members already carry a member-linked list's links: its copy keeps
    // records of its own.
    List_any* linked = filled(true, 3);
    // Because the members' links belong to the source list, a member-linked list copies into
    // List_linked with link records of its own. Emptying the copy leaves the source whole.
    auto* linkedCopy = static_cast<List_any*>(linked->copy(other));
    EXPECT_STREQ(linkedCopy->isa->name, "List_linked");
    EXPECT_EQ(labels(linkedCopy), "012");
    linkedCopy->removeAll();
    EXPECT_EQ(labels(linked), "012");
    other->drop();
}

// An index class of the kind a scheduler derives from member-linked list
// indexes.
class GroupWalk : public ListIndex_mlinks {
    // Adds one field to ListIndex_mlinks; the test needs only its class record.
    COHORT_CLASS(GroupWalk, ListIndex_mlinks)

    id activity = nullptr;
};
COHORT_DEFINE_CLASS(GroupWalk) {}

TEST_F(ListTest, IndexesOfSubclassesAndInPermutedOrder) {
    List_any* l = filled(true, 4);
    // _createIndex:forIndexSubclass: makes an index of the given subclass, here GroupWalk, placed
    // at Start like begin:.
    auto* walk = static_cast<GroupWalk*>(l->_createIndex__forIndexSubclass(zone, GroupWalk::classRecord()));
    EXPECT_STREQ(walk->isa->name, "GroupWalk");
    EXPECT_EQ(walk->getLoc(), Start);
    EXPECT_EQ(label(walk->next()), 0);
    walk->drop();

    // Permuted indexes draw on the default random distribution, which is set up here if it does
    // not exist yet.
    if (!defaultUniformUnsignedDist) randomInit(nullptr);
    // Both permuted forms must visit each member once in some order, so sorting what they saw must
    // give 0123.
    for (id shuffled : {l->beginPermuted(zone),
                        l->_createPermutedIndex__forIndexSubclass(zone, GroupWalk::classRecord())}) {
        std::string seen;
        for (id m; (m = static_cast<Index_any*>(shuffled)->next());) seen += std::to_string(label(m));
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, "0123");
        static_cast<Object_s*>(shuffled)->drop();
    }
}

// An index remembers which collection it walks, not only where: once the
// collection is freed, a newer object made at the same address (as the
// allocator is free to do) does not make the index usable again. The reuse
// is staged on the live-object set, since the sanitizers delay reuse.
TEST_F(ListTest, AnIndexIsNotFooledByANewObjectAtItsCollectionsAddress) {
    List_any* l = filled(false, 2);
    id m = Map->perform_with(MSG("create:"), zone);
    if (!defaultUniformUnsignedDist) randomInit(nullptr);
    Index_any* indexes[] = {begin(l), static_cast<Index_any*>(m->perform_with(MSG("begin:"), zone)),
                            static_cast<Index_any*>(l->beginPermuted(zone))};
    // Before the collections go, all three indexes are usable.
    for (Index_any* index : indexes) EXPECT_EQ(index->unusableReason(), nullptr);

    // The list and the map go, and new objects take their addresses.
    for (id gone : {static_cast<id>(l), m}) {
        // noteFreedObject followed by noteLiveObject on the same address mimics a new object
        // taking the dropped one's place. isLiveObject then answers true, so the index must tell
        // the difference by something other than liveness.
        noteFreedObject(gone);
        noteLiveObject(gone);
        EXPECT_TRUE(isLiveObject(gone));
    }
    EXPECT_STREQ(indexes[0]->unusableReason(), "walks a collection that was dropped");
    EXPECT_STREQ(indexes[1]->unusableReason(), "walks a collection that was dropped");
    // The permuted index walks its own permutation, which is still there,
    // but its remove and put reach the source collection: it goes with it.
    EXPECT_STREQ(indexes[2]->unusableReason(), "walks a collection that was dropped");

    // The drops come after the checks, since the notes above only staged the reuse.
    for (Index_any* index : indexes) index->drop();
    l->drop();
    m->perform(MSG("drop"));
}

// Writes "(b<label>)" for its archive form.
class Pearl : public Bead {
    COHORT_CLASS(Pearl, Bead)

    void lispOutDeep(id stream) { catC(stream, ("(b" + std::to_string(label) + ")").c_str()); }
    void lispOutShallow(id stream) { catC(stream, "nil"); }
};
COHORT_DEFINE_CLASS(Pearl) {
    // Registering the archive methods on Pearl's class lets a list's lispOutDeep: and
    // lispOutShallow: reach them for each member.
    c.method<&Pearl::lispOutDeep>("lispOutDeep:");
    c.method<&Pearl::lispOutShallow>("lispOutShallow:");
}

// The deep form writes each member's own deep form after the class name, then the options that
// were set. The shallow form writes members shallowly, so a Pearl shows as nil.
TEST_F(ListTest, ArchiveFormListsTheMembersAndOptions) {
    auto* sink = create<TextSink>(zone);
    auto* begun = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), zone));
    begun->setReplaceOnly(true);
    begun->setIndexFromMemberLoc(Bead::linksOffset());
    auto* l = static_cast<List_any*>(begun->createEnd());
    for (int i = 1; i <= 2; ++i) {
        auto* p = create<Pearl>(zone);
        p->label = i;
        l->addLast(p);
    }
    l->perform_with(MSG("lispOutDeep:"), sink);
    EXPECT_EQ(sink->text, "(make-instance 'List(b1)(b2) #:replace-only #t #:index-from-member-loc " +
                              std::to_string(Bead::linksOffset()) + ")");
    sink->text.clear();
    // A plain list has no options set, so nothing follows its member.
    auto* plain = static_cast<List_any*>(createWith(List, zone));
    plain->addLast(l->getFirst());
    plain->lispOutShallow(sink);
    EXPECT_EQ(sink->text, "(make-instance 'Listnil)");
}

// remove: by member past a few members goes through the list's member
// table; every other change keeps the table right, so what remove: and
// contains: answer, and the order left behind, match a walk's.
TEST_F(ListTest, RemoveByMemberKeepsItsAnswersWithTheTable) {
    for (bool memberLinked : {false, true}) {
        SCOPED_TRACE(memberLinked ? "member-linked" : "linked");
        // Forty members are enough for the first remove: to build the table. model follows each
        // change, so check can compare walk order, count and contains: for every bead, including
        // the four never added.
        const int n = 40;
        std::vector<Bead*> b = beads(n + 4);
        List_any* l = makeList(memberLinked);
        std::vector<Bead*> model;
        for (int i = 0; i < n; ++i) {
            l->addLast(b[i]);
            model.push_back(b[i]);
        }
        // ASSERT inside a lambda returns only from the lambda, so a failure ends that check while
        // the test goes on.
        auto check = [&] {
            std::vector<Bead*> walked;
            l->forEachMember([&](id m) { walked.push_back(static_cast<Bead*>(m)); });
            ASSERT_EQ(walked, model);
            ASSERT_EQ(l->getCount(), model.size());
            for (Bead* x : b)
                ASSERT_EQ(l->contains(x), std::find(model.begin(), model.end(), x) != model.end())
                    << x->label;
        };
        // Answers whether remove: gave the member back when it was present and nil when it was
        // absent, and mirrors a real removal in model.
        auto removed = [&](Bead* x) {
            auto at = std::find(model.begin(), model.end(), x);
            id answer = l->perform_with(MSG("remove:"), x);
            if (at == model.end()) return answer == nullptr;
            model.erase(at);
            return answer == x;
        };
        EXPECT_TRUE(removed(b[17])); // makes the table
        ASSERT_NE(l->memberTable, nullptr);
        check();
        EXPECT_TRUE(removed(b[17])); // gone: nil, nothing changes
        EXPECT_TRUE(removed(b[n]));  // never there
        // Removing nil answers nil.
        EXPECT_EQ(l->remove(nullptr), nullptr);
        // Every way in and out keeps the table: the ends, indexes, put:.
        l->addFirst(b[n]);
        model.insert(model.begin(), b[n]);
        EXPECT_EQ(l->removeLast(), b[n - 1]);
        model.pop_back();
        ListIndex_any* index = begin(l);
        // Offset 5 is read in model after the addFirst. After the remove the index is at Removed,
        // next lands on the member now at 5, addAfter puts the new bead at 6, and next moves onto
        // it for the put.
        index->setOffset(5);
        EXPECT_EQ(index->remove(), model[5]);
        model.erase(model.begin() + 5);
        index->next();
        index->addAfter(b[n + 1]);
        model.insert(model.begin() + 6, b[n + 1]);
        index->next();
        EXPECT_EQ(index->put(b[n + 2]), b[n + 1]);
        model[6] = b[n + 2];
        index->drop();
        check();
        // b[n+1] was replaced by put and b[39] went with removeLast, so both answer nil. The rest
        // are present and come back.
        for (Bead* x : {b[n + 1], b[n + 2], b[0], b[n], b[39], b[20]}) EXPECT_TRUE(removed(x));
        check();
        // Removing every member one by one, then adding one and calling removeAll, leaves the
        // table matching an empty list.
        for (Bead* x : model) EXPECT_EQ(l->perform_with(MSG("remove:"), x), x);
        model.clear();
        check();
        l->addLast(b[3]);
        model.push_back(b[3]);
        check();
        l->removeAll();
        model.clear();
        check();
        l->drop();
    }
}

// A plain list may hold a member more than once: remove: takes its first
// place each time, whichever way the places came.
TEST_F(ListTest, RemoveByMemberTakesTheFirstOfSeveralPlaces) {
    std::vector<Bead*> b = beads(20);
    List_any* l = makeList(false);
    for (Bead* x : b) l->addLast(x);
    // Removing 19 builds the table. Afterwards 7 is added at both ends and put at offset 3, where
    // it replaces 2, so 7 stands in four places.
    EXPECT_EQ(l->remove(b[19]), b[19]); // the table first, then the places
    l->addFirst(b[7]);                  // 7 0 1 ... 18
    l->addLast(b[7]);                   // ... 18 7
    l->atOffset_put(3, b[7]);           // 7 0 1 7 3 ...
    auto labelsOf = [&] {
        std::vector<int> out;
        l->forEachMember([&](id m) { out.push_back(static_cast<Bead*>(m)->label); });
        return out;
    };
    std::vector<int> expected = labelsOf();
    ASSERT_EQ((std::vector<int>{expected.begin(), expected.begin() + 5}),
              (std::vector<int>{7, 0, 1, 7, 3}));
    // 2 was replaced by the put, so it is no longer there.
    EXPECT_EQ(l->remove(b[2]), nullptr); // replaced by a 7
    // Four places: the first, the one put:, its own, the last.
    for (int left = 4; left; --left) {
        EXPECT_TRUE(l->contains(b[7]));
        EXPECT_EQ(l->remove(b[7]), b[7]);
        expected.erase(std::find(expected.begin(), expected.end(), 7));
        EXPECT_EQ(labelsOf(), expected) << left;
    }
    EXPECT_FALSE(l->contains(b[7]));
    EXPECT_EQ(l->remove(b[7]), nullptr);
    l->drop();
}

// A member-linked list answers nil for a member that keeps its links in
// another list at the same place, and leaves both lists as they were.
TEST_F(ListTest, RemoveByMemberLeavesAnotherListsMembersAlone) {
    std::vector<Bead*> b = beads(30);
    List_any* one = makeList(true);
    List_any* other = makeList(true);
    // Beads alternate between two member-linked lists with the same offset: even labels go to one,
    // odd labels to other.
    for (int i = 0; i < 30; ++i) (i % 2 ? other : one)->addLast(b[i]);
    for (Bead* x : b) {
        List_any* holder = x->label % 2 ? other : one;
        List_any* stranger = x->label % 2 ? one : other;
        // Asking the list that does not hold a bead to remove it answers nil and leaves both
        // counts at 15.
        EXPECT_EQ(stranger->remove(x), nullptr) << x->label;
        EXPECT_EQ(stranger->getCount(), 15u);
        EXPECT_EQ(holder->getCount(), 15u);
    }
    EXPECT_EQ(one->remove(b[4]), b[4]);
    EXPECT_EQ(other->remove(b[5]), b[5]);
    // Each list then removes one of its own members, leaving 30 less 2.
    EXPECT_EQ(one->getCount() + other->getCount(), 28u);
    one->drop();
    other->drop();
}

TEST_F(ListTest, LinkRecordsComeFromTheListsZoneAndGoBackOnDrop) {
    // Each member of a linked list takes one block of the list's zone for its link record.
    // Removing a member gives one back, and dropping the list gives back the rest without dropping
    // the members, as Bead::drops shows.
    uint32_t blocks = zone->blockCount;
    List_any* l = filled(false, 3);
    EXPECT_EQ(zone->blockCount, blocks + 3);
    l->removeFirst();
    EXPECT_EQ(zone->blockCount, blocks + 2);
    int drops = Bead::drops;
    l->drop();
    EXPECT_EQ(zone->blockCount, blocks);
    EXPECT_EQ(Bead::drops, drops);

    List_any* linked = filled(true, 3);
    // Member-linked lists keep their links in the members, so they take no blocks for them.
    EXPECT_EQ(zone->blockCount, blocks);
    linked->drop();

    // The member table is a block of the zone too, and goes with the list.
    for (bool memberLinked : {false, true}) {
        List_any* big = filled(memberLinked, 20);
        uint32_t before = zone->blockCount;
        // remove: builds the member table. A member-linked list ends up one block higher; for a
        // linked list the table's block balances the link record just freed. Dropping either
        // brings the zone back to where it started.
        big->remove(big->getLast());
        EXPECT_NE(big->memberTable, nullptr);
        EXPECT_EQ(zone->blockCount, before + (memberLinked ? 1 : 0));
        big->drop();
        EXPECT_EQ(zone->blockCount, blocks);
    }
}

} // namespace

// Text may not use an index standing on a record its list may have freed
// since it last moved; the index's own remove, or moving it again, is fine.
TEST_F(ListTest, TextRefusesAnIndexStandingWhereItsListRemovedMembers) {
    // unusableReason reports an index whose list removed members since the index last moved.
    // Moving it to Start clears this, and the index's own remove does not set it.
    List_any* l = filled(false, 3);
    auto* index = static_cast<ListIndex_any*>(begin(l));
    index->next();
    EXPECT_EQ(index->unusableReason(), nullptr);
    // The index stands on member 0 while removeLast takes member 2 elsewhere, yet the index is
    // still reported.
    l->removeLast();
    EXPECT_STREQ(index->unusableReason(),
                 "stands where its list removed members since it last moved (begin a new walk)");
    index->setLoc(Start);
    EXPECT_EQ(index->unusableReason(), nullptr);
    index->next();
    index->remove();
    EXPECT_EQ(index->unusableReason(), nullptr);
    EXPECT_NE(index->next(), nullptr);
    index->drop();
    l->drop();

    // A member-linked list replacing a member takes its links out too.
    l = filled(true, 2);
    index = begin(l);
    index->next();
    auto* replacing = begin(l);
    replacing->next();
    replacing->put(bead(7));
    EXPECT_EQ(replacing->unusableReason(), nullptr);
    EXPECT_STREQ(index->unusableReason(),
                 "stands where its list removed members since it last moved (begin a new walk)");
    EXPECT_EQ(labels(l), "71");
    replacing->drop();
    index->drop();
    l->drop();
}
