// forEach: over lists whose members change the list during the walk: each
// member still there when its turn comes is sent once, in order; removed
// records are never read (ASan); a dropped list ends the walk. C++ callers
// and text take different walks, which must agree.
#include <functional>
#include <stdexcept>

#include "CollectionsTestSupport.h"
#include "collections/WalkGuard.h"
#include "defobj/TextCall.h"

namespace cohort::test {

// A bead whose step logs its letter, then does once what its test asks.
class Walker : public Bead {
    COHORT_CLASS(Walker, Bead)

    static std::string log;
    static std::function<void(Walker*)> act; // run at most once per walk
    void step() {
        log += static_cast<char>('a' + label);
        if (act) std::exchange(act, nullptr)(this);
    }
    // Logs its letter and the other's.
    void meet(id other) {
        log += static_cast<char>('a' + label);
        log += static_cast<Walker*>(other)->letter();
    }
    char letter() const { return static_cast<char>('a' + label); }
};
std::string Walker::log;
std::function<void(Walker*)> Walker::act;
COHORT_DEFINE_CLASS(Walker) {
    c.method<&Walker::step>("step");
    c.method<&Walker::meet>("meet:");
}

namespace {

class ForEachTest : public CollectionTest {
  protected:
    void TearDown() override {
        Walker::act = nullptr;
        CollectionTest::TearDown();
    }
    Walker* walker(int label) {
        auto* w = create<Walker>(zone);
        w->label = label;
        return w;
    }
    // A list of walkers a b c d e, in `where`.
    List_any* walkers(bool memberLinked, Zone_c* where) {
        auto* l = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), where));
        if (memberLinked) l->setIndexFromMemberLoc(Bead::linksOffset());
        l = static_cast<List_any*>(l->createEnd());
        for (int i = 0; i < 5; ++i)
            l->addLast(walker(i));
        return l;
    }
    static std::string letters(List_any* l) {
        std::string out;
        l->forEachMember([&](id m) { out += static_cast<Walker*>(m)->letter(); });
        return out;
    }
    // Runs forEach: step from C++ or from text; false when it raised.
    static bool walk(List_any* l, bool fromText) {
        Walker::log.clear();
        if (!fromText) {
            l->forEach(MSG("step"));
            return true;
        }
        std::string report;
        bool ran = callFromText([&] { l->forEach(MSG("step")); }, &report);
        EXPECT_TRUE(ran) << report;
        return ran;
    }
};

// Each case: the walker that acts (by letter), what it does to the list,
// the walk's log and the letters left in the list after it.
TEST_F(ForEachTest, MembersChangingTheListMidWalk) {
    using Act = std::function<void(List_any*, Walker*)>;
    auto leave = [](List_any* l, id m) {
        l->remove(m);
        static_cast<Object_s*>(m)->drop();
    };
    auto nth = [](List_any* l, int i) { return l->atOffset(i); };
    auto replace = [&](List_any* l, id m) {
        auto* index = static_cast<Index_any*>(l->begin(zone));
        index->findNext(m);
        index->put(walker(5));
        index->drop();
    };
    struct Case {
        const char* label;
        char actor;
        Act act;
        const char* log;
        const char* left;
    } cases[] = {
        {"nothing", 'c', [](List_any*, Walker*) {}, "abcde", "abcde"},
        {"the first leaves", 'a', [&](List_any* l, Walker* w) { leave(l, w); }, "abcde", "bcde"},
        {"the current leaves", 'c', [&](List_any* l, Walker* w) { leave(l, w); }, "abcde", "abde"},
        {"the last leaves", 'e', [&](List_any* l, Walker* w) { leave(l, w); }, "abcde", "abcd"},
        {"the next leaves", 'b', [&](List_any* l, Walker*) { leave(l, nth(l, 2)); }, "abde",
         "abde"},
        {"one done leaves", 'd', [&](List_any* l, Walker*) { leave(l, nth(l, 0)); }, "abcde",
         "bcde"},
        {"the current and the next leave", 'b',
         [&](List_any* l, Walker* w) {
             leave(l, nth(l, 2));
             leave(l, w);
         },
         "abde", "ade"},
        // A member-linked list puts the new member's own links in place.
        {"the current is replaced", 'c', [&](List_any* l, Walker* w) { replace(l, w); }, "abcde",
         "abfde"},
        {"the next is replaced", 'b', [&](List_any* l, Walker*) { replace(l, nth(l, 2)); }, "abfde",
         "abfde"},
        {"all leave", 'b', [](List_any* l, Walker*) { l->removeAll(); }, "ab", ""},
        {"the current moves to the end", 'b',
         [](List_any* l, Walker* w) {
             l->remove(w);
             l->addLast(w);
         },
         "abcdeb", "acdeb"},
        {"one is added last", 'c', [&](List_any* l, Walker*) { l->addLast(walker(5)); }, "abcdef",
         "abcdef"},
        {"one is added first", 'c', [&](List_any* l, Walker*) { l->addFirst(walker(5)); }, "abcde",
         "fabcde"},
    };
    for (bool memberLinked : {false, true})
        for (bool fromText : {false, true})
            for (const Case& k : cases) {
                SCOPED_TRACE(std::string(k.label) + (memberLinked ? ", member-linked" : "") +
                             (fromText ? ", from text" : ""));
                List_any* l = walkers(memberLinked, zone);
                // Only the actor acts; the others pass the act on.
                std::function<void(Walker*)> once = [&](Walker* w) {
                    if (w->letter() != k.actor) {
                        Walker::act = once;
                        return;
                    }
                    k.act(l, w);
                };
                Walker::act = once;
                walk(l, fromText);
                EXPECT_EQ(Walker::log, k.log);
                EXPECT_EQ(letters(l), k.left);
                EXPECT_EQ(guardedWalks, nullptr);
                Walker::act = nullptr;
                l->drop();
            }
}

// A member's step drops the list (alone, or with the zone it lives in, or
// for a new list at the same place): the walk ends, reading nothing of it.
TEST_F(ForEachTest, AListDroppedMidWalkEndsIt) {
    for (bool memberLinked : {false, true})
        for (bool fromText : {false, true})
            for (int how = 0; how < 3; ++how) {
                SCOPED_TRACE(std::to_string(how) + (memberLinked ? ", member-linked" : "") +
                             (fromText ? ", from text" : ""));
                auto* inner =
                    static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), zone));
                List_any* l = walkers(memberLinked, inner);
                std::function<void(Walker*)> once = [&](Walker* w) {
                    if (w->letter() != 'c') {
                        Walker::act = once;
                        return;
                    }
                    if (how == 1) {
                        inner->drop();
                        return;
                    }
                    l->drop();
                    if (how == 2) walkers(memberLinked, inner); // likely at the same address
                };
                Walker::act = once;
                walk(l, fromText);
                EXPECT_EQ(Walker::log, "abc");
                EXPECT_EQ(guardedWalks, nullptr);
                Walker::act = nullptr;
                if (how != 1) inner->drop();
            }
}

// A member raising a C++ exception ends the walk: its guard and index go,
// and later removals from the list touch nothing of it.
TEST_F(ForEachTest, AnExceptionEndsTheWalkCleanly) {
    for (bool memberLinked : {false, true}) {
        List_any* l = walkers(memberLinked, zone);
        std::function<void(Walker*)> once = [&](Walker* w) {
            if (w->letter() != 'b') {
                Walker::act = once;
                return;
            }
            throw std::runtime_error("out of b");
        };
        Walker::act = once;
        Walker::log.clear();
        uint32_t scratchObjects = scratchZone->baseZone->objectCount;
        EXPECT_THROW(l->forEach(MSG("step")), std::runtime_error);
        EXPECT_EQ(Walker::log, "ab");
        EXPECT_EQ(guardedWalks, nullptr);
        EXPECT_EQ(scratchZone->baseZone->objectCount, scratchObjects); // the index went
        l->removeFirst();
        l->removeLast();
        EXPECT_EQ(letters(l), "bcd");
        l->drop();
    }
}

// Arguments reach every member, in either kind of list.
TEST_F(ForEachTest, ArgumentsReachEveryMember) {
    for (bool memberLinked : {false, true}) {
        List_any* l = walkers(memberLinked, zone);
        Walker::log.clear();
        l->forEach_(MSG("meet:"), walker(25));
        EXPECT_EQ(Walker::log, "azbzczdzez");
        l->drop();
    }
}

// A nil member (a linked list may hold one, put by an index) ends the walk
// as the index's next does; a member that does not answer the message is
// reported, whatever class came before it.
TEST_F(ForEachTest, NilAndUnansweringMembers) {
    List_any* l = walkers(false, zone);
    auto* index = static_cast<Index_any*>(l->begin(zone));
    index->setOffset(2);
    index->put(nullptr);
    index->drop();
    walk(l, false);
    EXPECT_EQ(Walker::log, "ab");
    l->removeAll();
    l->addLast(walker(0));
    l->addLast(bead(1));
    EXPECT_DEATH(l->forEach(MSG("step")), "Bead does not recognize step");
}

} // namespace
} // namespace cohort::test
