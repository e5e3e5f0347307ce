// Actions: every kind performed through a group, their accessors and
// descriptions, for-each walks in both orders, and their errors.
#include "ActivityTestSupport.h"

#include <cstring>

namespace cohort::test {
namespace {

using ActionTest = ActivityTest;

// Sent as a message so groups and schedules are activated alike.
Activity_c* activate(id plan) {
    return static_cast<Activity_c*>(plan->perform(MSG("activate")));
}

TEST_F(ActionTest, GroupPerformsEveryKindInCreationOrder) {
    Agent* a = Agent::make(zone, "a");
    Agent* b = Agent::make(zone, "b");
    List_any* list = newList();
    list->addLast(a);
    list->addLast(b);
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    g->createActionTo_message(a, MSG("step"));
    g->createActionTo_message_(b, MSG("stepWith:"), a);
    g->createActionCall_(reinterpret_cast<ActionFunction>(&noteCall), b);
    g->createActionForEach_message(list, MSG("step"));
    g->createActionForEach_message___(list, MSG("stepWith:and:and:"), a, a, a);
    Activity_c* run = activate(g);
    EXPECT_EQ(run->run(), Completed);
    // Creation order: step on a, stepWith: to b, noteCall on b, step over the list, then the
    // three-argument message over the list.
    EXPECT_EQ(joinedLog(), "a b(1) call:b a b a(3) b(3)");
    EXPECT_EQ(b->lastArg, a);
    run->drop();
}

TEST_F(ActionTest, AccessorsAndArgumentCounts) {
    Agent* a = Agent::make(zone, "a");
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    // Each action is paired with the argument count its creator was given: a call with none, then
    // two, two and three.
    struct Case {
        id action;
        int nargs;
    } cases[] = {
        {g->createActionCall(reinterpret_cast<ActionFunction>(&noteCall)), 0},
        {g->createActionTo_message__(a, MSG("step"), a, a), 2},
        {g->createActionForEach_message__(newList(), MSG("step"), a, a), 2},
        {g->createActionTo_message___(a, MSG("step"), a, a, a), 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reinterpret_cast<intptr_t>(c.action->perform(MSG("getNArgs"))), c.nargs);
        // An action made by a group reports no owner here.
        EXPECT_EQ(c.action->perform(MSG("getOwner")), nullptr);
    }
    id to = cases[1].action;
    // The action itself is a value distinct from a, so reading it back shows setArg2: stored it.
    to->perform_with(MSG("setArg2:"), to);
    EXPECT_EQ(to->perform(MSG("getArg2")), to);
    EXPECT_EQ(to->perform(MSG("getTarget")), a);
    EXPECT_EQ(reinterpret_cast<Sel>(to->perform(MSG("getMessageSelector"))), MSG("step"));
}

TEST_F(ActionTest, DescriptionsFollowTheirFormats) {
    Agent* a = Agent::make(zone, "a");
    List_any* list = newList();
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    auto f = reinterpret_cast<ActionFunction>(&noteCall);
    char expected[256];

    id call0 = g->createActionCall(f);
    // The expected text is built with %p so pointers are formatted the same way the description
    // formats them.
    std::snprintf(expected, sizeof expected, "(function at %p)()\n", reinterpret_cast<void*>(f));
    EXPECT_EQ(describe(call0), expected);

    id call2 = g->createActionCall__(f, a, list);
    std::snprintf(expected, sizeof expected, "(function at %p)(%p, %p)\n",
                  reinterpret_cast<void*>(f), static_cast<void*>(a), static_cast<void*>(list));
    EXPECT_EQ(describe(call2), expected);

    id to1 = g->createActionTo_message_(a, MSG("stepWith:"), list);
    std::snprintf(expected, sizeof expected, "[%p: Agent stepWith: %p]\n", static_cast<void*>(a),
                  static_cast<void*>(list));
    EXPECT_EQ(describe(to1), expected);

    id each = g->createActionForEach_message(list, MSG("step"));
    std::snprintf(expected, sizeof expected, "[[foreach: %p: %s] step]\n", static_cast<void*>(list),
                  list->isa->name);
    EXPECT_EQ(describe(each), expected);
}

TEST_F(ActionTest, DefaultOrderBits) {
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    auto* each = static_cast<CAction*>(g->createActionForEach_message(newList(), MSG("step")));
    each->perform_with(MSG("setDefaultOrder:"), Randomized);
    each->perform_with(MSG("setDefaultOrder:"), Concurrent);
    // Randomized and Concurrent set separate bits that combine; Sequential clears both.
    EXPECT_EQ(each->bits, uint32_t{OrderConcurrentBit | OrderRandomizedBit});
    each->perform_with(MSG("setDefaultOrder:"), Sequential);
    EXPECT_EQ(each->bits, 0u);
    // Completed is not an order, so setDefaultOrder raises InvalidArgument and the process dies.
    EXPECT_DEATH(each->perform_with(MSG("setDefaultOrder:"), Completed),
                 "event raised for error: InvalidArgument\n.*function: setDefaultOrder\\(\\)");
}

TEST_F(ActionTest, ForEachWalksEmptySequentialAndRandomized) {
    List_any* empty = newList();
    List_any* list = newList();
    const char* names[] = {"p", "q", "r", "s", "t", "u"};
    for (const char* n : names)
        list->addLast(Agent::make(zone, n));

    auto* g = static_cast<ActionGroup_c*>(newGroup());
    // The empty list contributes nothing, so the log holds only the six agents.
    g->createActionForEach_message(empty, MSG("step"));
    g->createActionForEach_message(list, MSG("step"));
    Activity_c* run = activate(g);
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "p q r s t u");
    run->drop();

    // Every performance draws a new order; over a few, two differ.
    auto* shuffled = static_cast<ActionGroup_c*>(newGroup());
    id each = shuffled->createActionForEach_message(list, MSG("step"));
    each->perform_with(MSG("setDefaultOrder:"), Randomized);
    std::vector<std::string> orders;
    // Six runs of six agents; with a uniform shuffle, all six runs agreeing has probability 720 to
    // the power -5.
    for (int i = 0; i < 6; ++i) {
        eventLog().clear();
        Activity_c* r = activate(shuffled);
        r->run();
        r->drop();
        orders.push_back(joinedLog());
        // Equal length shows every run stepped all six single-letter names, whatever the order.
        EXPECT_EQ(orders.back().size(), std::string("p q r s t u").size());
    }
    // After sorting, the first and last differ unless every order is the same.
    std::sort(orders.begin(), orders.end());
    EXPECT_NE(orders.front(), orders.back());
}

// An agent of a second class, with its own step.
class Shouter : public Agent {
    // Shouter overrides step and registers its own step, so a send of step reaches a per-class
    // method.
    COHORT_CLASS(Shouter, Agent)
    void step() override { eventLog().push_back(std::string(name) + "!"); }
};

} // namespace
COHORT_DEFINE_CLASS(Shouter) {
    c.method<&Shouter::step>("step");
}
namespace {

// A walk over agents of two classes keeps a method for each: each class
// gets its own, walk after walk, and a new message replaces both.
TEST_F(ActionTest, ForEachOverTwoClassesSendsEachItsOwnMethod) {
    List_any* list = newList();
    for (const char* n : {"a", "b", "c", "d"}) {
        Agent* agent =
            *n == 'b' || *n == 'd' ? cohort::create<Shouter>(zone) : cohort::create<Agent>(zone);
        std::strncpy(agent->name, n, sizeof agent->name - 1);
        list->addLast(agent);
    }
    Schedule_c* s = newSchedule();
    auto* each = static_cast<ActionTo_0*>(s->at_createActionForEach_message(0, list, MSG("step")));
    auto walk = [&] {
        eventLog().clear();
        Activity_c* run = activate(s);
        EXPECT_EQ(run->run(), Completed);
        run->drop();
        return joinedLog();
    };
    EXPECT_EQ(walk(), "a b! c d!");
    // The second walk repeats the first, so the kept per-class methods give the same sends.
    EXPECT_EQ(walk(), "a b! c d!");
    each->setMessageSelector(MSG("stepTimed"));
    // After the selector changes, all four agents get stepTimed, logged at time 0 because the
    // action sits at time 0.
    EXPECT_EQ(walk(), "a@0 b@0 c@0 d@0");
}

// A for-each action the toolkit made and ran (its walk kept, its member
// send cached) and then given its message by text sends only what the
// script could send itself: not a drop of a start-up symbol.
TEST_F(ActionTest, ForEachGivenItsMessageByTextAfterARunIsChecked) {
    List_any* list = newList();
    // Start is a start-up symbol; the walk's member is that symbol.
    list->addLast(Start);
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    auto* each = static_cast<ActionTo_0*>(g->createActionForEach_message(list, MSG("getZone")));
    Activity_c* run = activate(g);
    EXPECT_EQ(run->run(), Completed);
    run->drop();

    std::string report;
    Activity_c* again = nullptr;
    // callFromText runs the lambda as a send given by text; it answers false and fills report when
    // the send is refused.
    EXPECT_FALSE(callFromText(
        [&] {
            each->setMessageSelector(MSG("drop"));
            again = activate(g);
            again->run();
        },
        &report));
    EXPECT_NE(report.find("> action given by text: Symbol_c: drop: Symbol_c is kept"),
              std::string::npos)
        << report;
    // The refused drop leaves the symbol live, its name intact and the list unchanged.
    EXPECT_TRUE(isLiveObject(Start));
    EXPECT_STREQ(static_cast<Symbol_c*>(Start)->getName(), "Start");
    EXPECT_EQ(list->count, 1u);
    again->drop();
}

TEST_F(ActionTest, ErrorsAtPerformance) {
    Agent* a = Agent::make(zone, "a");
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    g->createActionTo_message(a, MSG("noSuchMessage"));
    Activity_c* run = activate(g);
    // An unknown message is only found at performance, which kills the process.
    EXPECT_DEATH(run->run(), "Agent does not recognize noSuchMessage");

    // A message taking an argument the action does not give.
    auto* g2 = static_cast<ActionGroup_c*>(newGroup());
    g2->createActionTo_message(a, MSG("stepWith:"));
    Activity_c* run2 = activate(g2);
    // A one-argument message given by an action with no arguments fails when performed.
    EXPECT_DEATH(run2->run(), "> message stepWith: takes 1 arguments, the action gives 0");

    // A for-each over something that is not a collection.
    auto* g3 = static_cast<ActionGroup_c*>(newGroup());
    // An Agent is not a collection, so the walk's begin: send fails.
    g3->createActionForEach_message(a, MSG("step"));
    Activity_c* run3 = activate(g3);
    EXPECT_DEATH(run3->run(), "Agent does not recognize begin:");
    // The death tests ran in child processes, so these parent-side activities are dropped here.
    for (Activity_c* r : {run, run2, run3})
        r->drop();
}

TEST_F(ActionTest, TargetDroppedBeforePerformanceIsSkipped) {
    Agent* a = Agent::make(zone, "a");
    Agent* b = Agent::make(zone, "b");
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    id toA = g->createActionTo_message(a, MSG("step"));
    g->createActionTo_message(b, MSG("step"));
    g->createActionTo_message(b, MSG("dropSelf"));
    g->createActionTo_message(b, MSG("step"));
    a->drop();
    // Dropping a before activation clears the action's target.
    EXPECT_EQ(toA->perform(MSG("getTarget")), nullptr);
    Activity_c* run = activate(g);
    EXPECT_EQ(run->run(), Completed);
    // a's action is skipped; b steps, drops itself, and the later step to b is skipped.
    EXPECT_EQ(joinedLog(), "b b:drop");
    run->drop();
}

} // namespace
} // namespace cohort::test

namespace cohort::test {
namespace {

struct ListDropper : CreateDrop {
    COHORT_CLASS(ListDropper, CreateDrop)
    List_any* list = nullptr;
    // Drops the list from inside the walk over that same list.
    void step() {
        eventLog().push_back("drop list");
        list->drop();
    }
};
COHORT_DEFINE_CLASS(ListDropper) {
    c.method<&ListDropper::step>("step");
}

TEST_F(ActionTest, WalkEndsWhenItsCollectionIsDropped) {
    List_any* list = newList();
    auto* dropper = cohort::create<ListDropper>(zone);
    dropper->list = list;
    list->addLast(Agent::make(zone, "p"));
    list->addLast(dropper);
    list->addLast(Agent::make(zone, "q"));
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    id each = g->createActionForEach_message(list, MSG("step"));
    g->createActionTo_message(Agent::make(zone, "after"), MSG("step"));
    Activity_c* run = g->activate();
    EXPECT_EQ(run->run(), Completed);
    // The walk stops once its list is dropped, so q never steps, while the next action, to
    // "after", still runs.
    EXPECT_EQ(joinedLog(), "p drop list after");
    // The dropped list is also cleared from the for-each action's target.
    EXPECT_EQ(each->perform(MSG("getTarget")), nullptr);
    run->drop();
}

} // namespace
} // namespace cohort::test
