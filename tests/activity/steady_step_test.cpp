// A running model's time step allocates nothing once it is under way: merge
// actions and repeating actions go back into their schedules on reused
// entries, and a for-each walk reuses its activity and index (in random
// order too: its order block is shuffled again in place).
#include <vector>

#include "ActivityTestSupport.h"
#include "random/random.h"

namespace cohort::test {

// An agent whose step allocates nothing itself.
class Ticker : public CreateDrop {
    COHORT_CLASS(Ticker, CreateDrop)

    int ticks = 0;
    void tick() { ++ticks; }
};

COHORT_DEFINE_CLASS(Ticker) {
    c.method<&Ticker::tick>("tick");
}

namespace {

void stopTop() {
    getTopLevelActivity()->stop();
}

class SteadyStepTest : public ActivityTest {
  protected:
    CCohortProcess* newCohort() {
        return static_cast<CCohortProcess*>(createWith(CohortProcess, zone));
    }
    // A schedule repeating every time unit: `tick` to each of `agents`,
    // and to `single` on its own.
    Schedule_c* stepping(List_any* agents, Ticker* single) {
        Schedule_c* s = newSchedule(1);
        forEach = static_cast<ActionForEach_0*>(
            s->at_createActionForEach_message(0, agents, MSG("tick")));
        s->at_createActionTo_message(0, single, MSG("tick"));
        return s;
    }
    // A schedule that stops the run at each of `times`.
    Schedule_c* stopsAt(std::initializer_list<unsigned> times) {
        Schedule_c* s = newSchedule();
        for (unsigned t : times)
            s->at_createActionCall(t, &stopTop);
        return s;
    }
    List_any* tickers(int n) {
        List_any* l = newList();
        for (int i = 0; i < n; ++i)
            l->addLast(cohort::create<Ticker>(zone));
        return l;
    }
    ActionForEach_0* forEach = nullptr; // the last stepping schedule's
};

// The shape of a batch run: an outer container (its own stepping schedule,
// a stop schedule) holding a model container with stepping schedules (one
// of them through an action group), so merge actions meet at equal times in
// both containers.
TEST_F(SteadyStepTest, TimeStepsAllocateNothingOnceRunning) {
    Ticker* single = cohort::create<Ticker>(zone);
    List_any* agents = tickers(5);
    CCohortProcess* model = newCohort();
    CCohortProcess* batch = newCohort();
    Schedule_c* stops = stopsAt({3, 20, 40});

    Activity_c* top = batch->activateIn(nullptr);
    stepping(agents, single)->activateIn(batch);
    model->activateIn(batch);
    stepping(agents, single)->activateIn(model);
    stepping(tickers(0), single)->activateIn(model); // a walk over nothing
    // An action group performed every step, as a model's schedule holds one.
    auto* group = static_cast<ActionGroup_c*>(newGroup());
    group->createActionForEach_message(agents, MSG("tick"));
    group->createActionTo_message(single, MSG("tick"));
    Schedule_c* grouped = newSchedule(1);
    grouped->at_createAction(0, group);
    grouped->activateIn(model);
    // Walks in random order: a for-each action drawing from the model's own
    // stream, and a randomized group (a for-each action in random order and
    // a single send) drawing from the default one.
    id gen = MT19937gen::create_setStateFromSeed(MT19937gen::classRecord(), zone, 9);
    id own = UniformDist_s::create_setGenerator(UniformUnsignedDist::classRecord(), zone, gen);
    Schedule_c* shuffledEach = stepping(agents, single);
    forEach->setDefaultOrder(Randomized);
    forEach->setShuffler(own);
    shuffledEach->activateIn(model);
    id proto = ActionGroup->perform_with(MSG("createBegin:"), zone);
    proto->perform_with(MSG("setDefaultOrder:"), Randomized);
    auto* shuffled = static_cast<ActionGroup_c*>(proto->perform(MSG("createEnd")));
    shuffled->createActionForEach_message(agents, MSG("tick"))
        ->perform_with(MSG("setDefaultOrder:"), Randomized);
    shuffled->createActionTo_message(single, MSG("tick"));
    Schedule_c* shuffledEvery = newSchedule(1);
    shuffledEvery->at_createAction(0, shuffled);
    shuffledEvery->activateIn(model);
    stops->activateIn(batch);

    top->run(); // warm: to time 3
    uint64_t before = allocationsMade();
    top->run(); // to time 20
    EXPECT_EQ(allocationsMade() - before, 0u);
    EXPECT_EQ(static_cast<ScheduleActivity_c*>(top)->getCurrentTime(), 20u);
    // Every step reached everyone: five walks over the agents, six singles.
    auto* first = static_cast<Ticker*>(agents->getFirst());
    EXPECT_EQ(first->ticks, 5 * 21);
    EXPECT_EQ(single->ticks, 6 * 21);
    top->run();
    EXPECT_EQ(first->ticks, 5 * 41);
    top->drop();
}

// The walk a for-each action keeps between performs follows its list as it
// is at each perform: members that left are not reached (nor read: ASan),
// new ones are; a dropped list ends the walks over it.
TEST_F(SteadyStepTest, KeptWalksFollowTheirCollection) {
    List_any* agents = tickers(3);
    Ticker* single = cohort::create<Ticker>(zone);
    CCohortProcess* model = newCohort();
    Schedule_c* stops = stopsAt({2, 5, 8});
    Activity_c* top = model->activateIn(nullptr);
    stepping(agents, single)->activateIn(model);
    stops->activateIn(model);

    top->run(); // times 0 to 2
    auto* gone = static_cast<Ticker*>(agents->removeFirst());
    gone->drop();
    auto* added = cohort::create<Ticker>(zone);
    agents->addFirst(added);
    top->run(); // times 3 to 5
    EXPECT_EQ(added->ticks, 3);
    EXPECT_EQ(static_cast<Ticker*>(agents->getLast())->ticks, 6);
    agents->drop();
    top->run(); // times 6 to 8: the walk ends at once
    EXPECT_EQ(added->ticks, 3);
    EXPECT_EQ(single->ticks, 9);
    top->drop();
}

// A long list's walk over members scattered in memory remembers them to ask
// for them ahead; over members in the order they were made, or over a short
// list, it does not need to. Either way, after members left (dropped), came
// in and changed places, each walk still sends to exactly the members the
// list holds then, in its order.
class LongWalkTest : public SteadyStepTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LongWalkTest, FollowsItsListAfterItChanges) {
    bool scattered = GetParam();
    List_any* agents = tickers(static_cast<int>(WalkOrder::FollowFrom) + 76); // past the caches
    if (scattered) {
        // Every 37th member, round and round: far from the last.
        std::vector<id> made;
        agents->forEachMember([&](id m) { made.push_back(m); });
        agents->removeAll();
        for (size_t i = 0; i < made.size(); ++i)
            agents->addLast(made[i * 37 % made.size()]);
    }
    Ticker* single = cohort::create<Ticker>(zone);
    CCohortProcess* model = newCohort();
    Schedule_c* stops = stopsAt({1, 3});
    Activity_c* top = model->activateIn(nullptr);
    stepping(agents, single)->activateIn(model);
    stops->activateIn(model);
    top->run(); // times 0 and 1: every agent twice
    // The second walk kept the order only where the first jumped far.
    EXPECT_EQ(forEach->walk->memberWalk->order.following(), scattered);

    // Every third agent leaves, the last one moves to the front, new ones
    // come in at both ends.
    std::vector<Ticker*> members;
    agents->forEachMember([&](id m) { members.push_back(static_cast<Ticker*>(m)); });
    for (size_t i = 0; i < members.size(); i += 3) {
        agents->remove(members[i]);
        members[i]->drop();
    }
    agents->addFirst(agents->removeLast());
    auto* front = cohort::create<Ticker>(zone);
    auto* back = cohort::create<Ticker>(zone);
    agents->addFirst(front);
    agents->addLast(back);
    top->run(); // times 2 and 3

    std::vector<int> ticks;
    agents->forEachMember([&](id m) { ticks.push_back(static_cast<Ticker*>(m)->ticks); });
    std::vector<int> expected(ticks.size(), 4);
    expected.front() = expected.back() = 2;
    EXPECT_EQ(ticks, expected);
    top->drop();
}

INSTANTIATE_TEST_SUITE_P(Layouts, LongWalkTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Scattered" : "InOrder"; });

} // namespace
} // namespace cohort::test
