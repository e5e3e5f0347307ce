// Action groups: orders, auto-drop, nested plans, the activity set and the
// drop refusal, and changes to a group while it runs.
#include "ActivityTestSupport.h"

namespace cohort::test {
namespace {

using GroupTest = ActivityTest;

// Keeps the three agents that fill makes together with the group holding their step actions, so a
// test can reach both the agents and the plan.
struct Abc {
    Agent *a, *b, *c;
    ActionGroup_c* group;
};

// Appends one step action per agent to g in the order A, B, C, so a sequential run of g logs "A B
// C"; g itself is returned inside the result.
Abc fill(ActionGroup_c* g, id zone) {
    Abc x{Agent::make(zone, "A"), Agent::make(zone, "B"), Agent::make(zone, "C"), g};
    for (Agent* agent : {x.a, x.b, x.c})
        g->createActionTo_message(agent, MSG("step"));
    return x;
}

TEST_F(GroupTest, OrdersOfAGroup) {
    Abc x = fill(static_cast<ActionGroup_c*>(newGroup()), zone);
    // A group from newGroup reports Sequential by default, and the activity that activate returns
    // stays Initialized until it is run.
    EXPECT_EQ(x.group->getDefaultOrder(), Sequential);
    Activity_c* run = x.group->activate();
    EXPECT_EQ(run->getStatus(), Initialized);
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "A B C");
    run->drop();

    // Concurrent is reported, and run in order.
    id concurrent = ActionGroup->perform_with(MSG("createBegin:"), zone);
    concurrent->perform_with(MSG("setDefaultOrder:"), Concurrent);
    auto* c = static_cast<ActionGroup_c*>(concurrent->perform(MSG("createEnd")));
    fill(c, zone);
    // The Concurrent order set before createEnd is reported back, yet the log below shows the
    // three actions still performed one after the other.
    EXPECT_EQ(c->perform(MSG("getDefaultOrder")), Concurrent);
    eventLog().clear();
    run = c->activate();
    run->run();
    run->drop();
    EXPECT_EQ(joinedLog(), "A B C");

    // Randomized: a fresh permutation per activation.
    id r = ActionGroup->perform_with(MSG("createBegin:"), zone);
    r->perform_with(MSG("setDefaultOrder:"), Randomized);
    auto* shuffled = static_cast<ActionGroup_c*>(r->perform(MSG("createEnd")));
    for (int i = 0; i < 5; ++i)
        shuffled->createActionTo_message(Agent::make(zone, "x"), MSG("step"));
    eventLog().clear();
    for (int i = 0; i < 8; ++i) {
        Activity_c* once = shuffled->activate();
        once->run();
        once->drop();
    }
    // Eight activations of five actions give 40 entries: each action runs once per activation,
    // whatever the permutation.
    EXPECT_EQ(eventLog().size(), 40u);
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        Activity_c* once = shuffled->activate();
        std::string order;
        // The walker is driven by hand so no action is performed; each action's address modulo 997
        // tags it, so the string spells out the order of this activation.
        while (CAction* next = static_cast<CAction*>(once->walker->nextAction(&once->status)))
            order += std::to_string(reinterpret_cast<uintptr_t>(next) % 997) + ",";
        // The status is set to Completed by hand because the walk ended without the run loop.
        once->status = Completed;
        seen.insert(order);
        once->drop();
    }
    // Eight activations are expected to produce more than one distinct order, so the permutation
    // changes between activations.
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(GroupTest, AutoDropEmptiesTheGroup) {
    id proto = ActionGroup->perform_with(MSG("createBegin:"), zone);
    // The flag travels as an id; the value 1 turns auto-drop on.
    proto->perform_with(MSG("setAutoDrop:"), reinterpret_cast<id>(intptr_t{1}));
    auto* g = static_cast<ActionGroup_c*>(proto->perform(MSG("createEnd")));
    fill(g, zone);
    EXPECT_TRUE(g->getAutoDrop());
    Activity_c* run = g->activate();
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "A B C");
    // With auto-drop on, the run empties the group: three actions ran and none is left in it.
    EXPECT_EQ(g->getCount(), 0u);
    run->drop();
}

TEST_F(GroupTest, PlanInsideAPlanRunsAtItsPosition) {
    auto* inner = static_cast<ActionGroup_c*>(newGroup());
    fill(inner, zone);
    auto* outer = static_cast<ActionGroup_c*>(newGroup());
    Agent* x = Agent::make(zone, "X");
    outer->createActionTo_message(x, MSG("step"));
    // Nesting a group makes an action whose target is that group, and it runs at its own position,
    // between the two X steps.
    id nested = outer->createAction(inner);
    outer->createActionTo_message(x, MSG("step"));
    EXPECT_EQ(nested->perform(MSG("getTarget")), inner);
    Activity_c* run = outer->activate();
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "X A B C X");
    run->drop();
    // A plain agent is not a plan, so createAction raises InvalidArgument and the process dies.
    EXPECT_DEATH(outer->createAction(x), "event raised for error: InvalidArgument");

    // A plan inside itself, directly or through another, is refused when run.
    inner->createAction(outer);
    Activity_c* loop = outer->activate();
    EXPECT_DEATH(loop->run(), "> ActionGroup_c is performed inside itself");
    // The death ran in a child process, so in this process the activity was never run and can
    // still be dropped.
    loop->drop();
}

TEST_F(GroupTest, DropIsRefusedWhileAnActivityExists) {
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    fill(g, zone);
    Activity_c* run = g->activate();
    // The activity is still uncompleted, so the group cannot be dropped; once the activity is
    // dropped, the group drop succeeds.
    EXPECT_DEATH(g->drop(),
                 "> cannot drop action plan still referenced by an uncompleted activity");
    run->drop();
    g->drop();
}

TEST_F(GroupTest, ContextsOtherThanACohortAreRefused) {
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    // Only nil or a cohort context is accepted, and a list is neither.
    EXPECT_DEATH(g->activateIn(newList()), "> argument is neither nil nor a valid cohort context");
    Activity_c* other = g->activate();
    // An activity that was made but never run does not count as an activated context.
    EXPECT_DEATH(g->activateIn(other), "> requested cohort context has not yet been activated");
    other->drop();
}

// Removing an action while its group runs, from inside that very action,
// and dropping it: the walk goes on with the next one.
struct Remover : CreateDrop {
    COHORT_CLASS(Remover, CreateDrop)
    ActionGroup_c* group = nullptr;
    id victim = nullptr;
    // The victim is removed before it is dropped, because dropping an action that a plan still
    // holds is refused (see OnlyFreeActionsJoinAGroup).
    void removeVictim() {
        eventLog().push_back("remove");
        group->remove(victim);
        static_cast<Object_s*>(victim)->drop();
    }
};
COHORT_DEFINE_CLASS(Remover) {
    c.method<&Remover::removeVictim>("removeVictim");
}

TEST_F(GroupTest, ActionsRemovedWhileTheGroupRuns) {
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    auto* r = cohort::create<Remover>(zone);
    r->group = g;
    Abc x = fill(g, zone);
    // The action that removes itself, then the one after it.
    r->victim = g->createActionTo_message(r, MSG("removeVictim"));
    g->createActionTo_message(x.a, MSG("step"));
    Activity_c* run = g->activate();
    EXPECT_EQ(run->run(), Completed);
    // The walk still reaches the fifth action, A; the count of 4 is the three fill actions plus
    // that A.
    EXPECT_EQ(joinedLog(), "A B C remove A");
    EXPECT_EQ(g->getCount(), 4u);
    run->drop();

    // A randomized walk does not reach an action removed meanwhile.
    id proto = ActionGroup->perform_with(MSG("createBegin:"), zone);
    proto->perform_with(MSG("setDefaultOrder:"), Randomized);
    auto* shuffled = static_cast<ActionGroup_c*>(proto->perform(MSG("createEnd")));
    r->group = shuffled;
    Agent* d = Agent::make(zone, "D");
    // The victim is D's step. If the remover comes first in the random order, D never steps and
    // the log is "remove"; if D comes first, the log is "D remove".
    r->victim = shuffled->createActionTo_message(d, MSG("step"));
    shuffled->createActionTo_message(r, MSG("removeVictim"));
    for (int i = 0; i < 4; ++i) {
        eventLog().clear();
        // Each run removes and drops the victim, so a fresh D action is made whenever the group no
        // longer contains the old one.
        if (!shuffled->contains(r->victim))
            r->victim = shuffled->createActionTo_message(d, MSG("step"));
        Activity_c* once = shuffled->activate();
        once->run();
        once->drop();
        std::string log = joinedLog();
        EXPECT_TRUE(log == "remove" || log == "D remove") << log;
    }
}

TEST_F(GroupTest, OnlyFreeActionsJoinAGroup) {
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    auto* other = static_cast<ActionGroup_c*>(newGroup());
    id held = other->createActionTo_message(Agent::make(zone, "a"), MSG("step"));
    // Only actions that no plan holds may join a group: a non-action is refused, and so is an
    // action still held by other. That held action cannot be dropped either, until other->remove
    // frees it.
    EXPECT_DEATH(g->perform_with(MSG("addLast:"), newList()), "> addLast: takes an action, not");
    EXPECT_DEATH(g->perform_with(MSG("addFirst:"), held),
                 "> addFirst:: the action belongs to a plan already");
    EXPECT_DEATH(static_cast<Object_s*>(held)->drop(),
                 "> cannot drop an action that an action plan still holds");
    other->remove(held);
    g->perform_with(MSG("addLast:"), held);
    EXPECT_EQ(g->getCount(), 1u);
}

} // namespace
} // namespace cohort::test

namespace cohort::test {
namespace {

// Replaces the action after it while the group runs.
struct Swapper : CreateDrop {
    COHORT_CLASS(Swapper, CreateDrop)
    ActionGroup_c* group = nullptr;
    id replacement = nullptr;
    id swapped = nullptr;
    void swapNext() {
        eventLog().push_back("swap");
        // Offset 1 is the action right after this one. atOffset_put returns the action it
        // replaced, which is kept so the test can drop it after the run.
        swapped = group->atOffset_put(1, replacement);
    }
};
COHORT_DEFINE_CLASS(Swapper) {
    c.method<&Swapper::swapNext>("swapNext");
}

TEST_F(GroupTest, MembersReplacedAndDeletedAroundARun) {
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    auto* spare = static_cast<ActionGroup_c*>(newGroup());
    auto* s = cohort::create<Swapper>(zone);
    s->group = g;
    g->createActionTo_message(s, MSG("swapNext"));
    g->createActionTo_message(Agent::make(zone, "old"), MSG("step"));
    // The replacement is made in spare and taken out again, so it is free to join g.
    s->replacement = spare->createActionTo_message(Agent::make(zone, "new"), MSG("step"));
    spare->remove(s->replacement);
    Activity_c* run = g->activate();
    EXPECT_EQ(run->run(), Completed);
    // "old" never logs, because the walk reaches offset 1 only after the swap.
    EXPECT_EQ(joinedLog(), "swap new");
    run->drop();
    // The replaced action no longer belongs to any plan, so dropping it is allowed.
    static_cast<Object_s*>(s->swapped)->drop();

    // A walk's current member is its per-member action, aimed at the member.
    List_any* list = newList();
    Agent* m = Agent::make(zone, "m");
    list->addLast(m);
    auto* w = static_cast<ActionGroup_c*>(newGroup());
    w->createActionForEach_message(list, MSG("step"));
    Activity_c* walking = w->activate();
    walking->step(); // inside the walk, stopped before m
    auto* each = static_cast<ForEachActivity_c*>(walking->currentSubactivity);
    ASSERT_NE(each, nullptr);
    // The current member is the per-member action, not the agent itself; its target is m.
    id member = each->getCurrentMember();
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->perform(MSG("getTarget")), m);
    // After terminate, the run completes without performing m, so the activity can be dropped.
    walking->terminate();
    walking->run();
    walking->drop();

    // deleteAll empties g of the swapper's action and the replacement it still holds.
    g->deleteAll();
    EXPECT_EQ(g->getCount(), 0u);
}

} // namespace
} // namespace cohort::test
