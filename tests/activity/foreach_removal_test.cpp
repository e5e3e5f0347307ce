// Members leaving the collection a for-each action walks, during the walk:
// agents that die in their step, or kill others, in lists, maps, sets and
// arrays, walked in order and at random. Removed members are never sent to
// again, everyone else exactly once, and no freed record is read (ASan).
#include "ActivityTestSupport.h"

#include <map>

namespace cohort::test {
namespace {

enum class Kind { List, Set, Map, Array };

// The collection under test and how a member leaves it.
struct Population {
    Kind kind;
    id collection = nullptr;
    std::map<id, int> keyOf; // the map key or array offset of each member

    void leave(id member) {
        switch (kind) {
        case Kind::List:
        case Kind::Set:
            collection->perform_with(MSG("remove:"), member);
            break;
        case Kind::Map:
            static_cast<Map_c*>(collection)
                ->removeKey(reinterpret_cast<id>(static_cast<intptr_t>(keyOf.at(member))));
            break;
        case Kind::Array:
            static_cast<Array_c*>(collection)->atOffset_put(keyOf.at(member), nullptr);
            break;
        }
    }
};

Population* population = nullptr;
std::set<std::string> gone;

// Logs its step, then takes its victims (itself among them, perhaps) out of
// the collection and drops them.
struct Mortal : CreateDrop {
    COHORT_CLASS(Mortal, CreateDrop)
    char name[8] = {};
    Mortal* victims[2] = {};

    void step() {
        EXPECT_EQ(gone.count(name), 0u) << name << " stepped after it left";
        eventLog().push_back(name);
        Mortal* doomed[2] = {victims[0], victims[1]}; // this one may go too
        for (Mortal* v : doomed) {
            if (!v) continue;
            gone.insert(v->name);
            population->leave(v);
            v->drop();
        }
    }
};
COHORT_DEFINE_CLASS(Mortal) {
    c.method<&Mortal::step>("step");
}

struct Case {
    const char* label;
    Kind kind;
    bool randomized;
};

class ForEachRemovalTest : public ActivityTest, public ::testing::WithParamInterface<Case> {
  protected:
    void walkOnce(const Case& k);
};

// a b c d e f: b dies; c kills d (still to come); e kills a (done) and
// itself; f kills nobody. In order: a b c e f.
void ForEachRemovalTest::walkOnce(const Case& k) {
    Population pop{k.kind, nullptr, {}};
    population = &pop;
    gone.clear();
    switch (k.kind) {
    case Kind::List:
        pop.collection = newList();
        break;
    case Kind::Set:
        pop.collection = createWith(Set, zone);
        break;
    case Kind::Map: {
        auto* m = static_cast<Map_c*>(CreateDrop_s::createBegin(static_cast<Class*>(Map), zone));
        m->setCompareFunction(&compareIntegers);
        pop.collection = m->createEnd();
        break;
    }
    case Kind::Array:
        pop.collection = Array_c::create_setCount(static_cast<Class*>(Array), zone, 6);
        break;
    }
    Mortal* m[6];
    const char* names = "abcdef";
    for (int i = 0; i < 6; ++i) {
        m[i] = cohort::create<Mortal>(zone);
        m[i]->name[0] = names[i];
        pop.keyOf[m[i]] = i;
        switch (k.kind) {
        case Kind::List:
            static_cast<List_any*>(pop.collection)->addLast(m[i]);
            break;
        case Kind::Set:
            pop.collection->perform_with(MSG("add:"), m[i]);
            break;
        case Kind::Map:
            static_cast<Map_c*>(pop.collection)
                ->at_insert(reinterpret_cast<id>(static_cast<intptr_t>(i)), m[i]);
            break;
        case Kind::Array:
            static_cast<Array_c*>(pop.collection)->atOffset_put(i, m[i]);
            break;
        }
    }
    m[1]->victims[0] = m[1];
    m[2]->victims[0] = m[3];
    m[4]->victims[0] = m[0];
    m[4]->victims[1] = m[4];

    auto* g = static_cast<ActionGroup_c*>(newGroup());
    id each = g->createActionForEach_message(pop.collection, MSG("step"));
    if (k.randomized) each->perform_with(MSG("setDefaultOrder:"), Randomized);
    g->createActionTo_message(Agent::make(zone, "after"), MSG("step"));
    Activity_c* run = g->activate();
    EXPECT_EQ(run->run(), Completed);
    if (!k.randomized) {
        EXPECT_EQ(joinedLog(), "a b c e f after");
    } else {
        // Whoever was not killed before its turn stepped exactly once.
        std::vector<std::string> log = eventLog();
        EXPECT_EQ(log.back(), "after");
        std::set<std::string> stepped(log.begin(), log.end() - 1);
        EXPECT_EQ(stepped.size(), log.size() - 1);
        for (const char* must : {"b", "c", "e", "f"})
            EXPECT_EQ(stepped.count(must), 1u) << must;
    }
    run->drop();
    population = nullptr;
}

// Random orders differ from run to run: several runs meet several orders.
TEST_P(ForEachRemovalTest, MembersLeavingMidWalkAreSkippedAndNeverRead) {
    for (int round = 0; round < (GetParam().randomized ? 12 : 1); ++round) {
        eventLog().clear();
        walkOnce(GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Collections, ForEachRemovalTest,
    ::testing::Values(Case{"List", Kind::List, false}, Case{"Set", Kind::Set, false},
                      Case{"Map", Kind::Map, false}, Case{"Array", Kind::Array, false},
                      Case{"RandomList", Kind::List, true}, Case{"RandomMap", Kind::Map, true},
                      Case{"RandomArray", Kind::Array, true}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace cohort::test
