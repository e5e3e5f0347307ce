// Activities: the run loop, stop, step, next and terminate, the context
// queries and their errors, and the drop rules.
#include "ActivityTestSupport.h"

namespace cohort::test {
namespace {

using RunControlTest = ActivityTest;

// Once an activity has completed, it can be neither run nor stepped again; only drop remains.
TEST_F(RunControlTest, RunTwiceAndSubActivityRunsAreRefused) {
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    g->createActionTo_message(Agent::make(zone, "a"), MSG("step"));
    Activity_c* run = g->activate();
    EXPECT_EQ(run->run(), Completed);
    EXPECT_DEATH(run->run(), "> cannot run an activity that is already completed");
    EXPECT_DEATH(run->step(), "> cannot step an activity that is already completed");
    run->drop();
}

TEST_F(RunControlTest, StopFromInsideAnActionThenRunGoesOn) {
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    Agent* a = Agent::make(zone, "a");
    Agent* b = Agent::make(zone, "b");
    g->createActionTo_message(a, MSG("step"));
    g->createActionTo_message(a, MSG("stopTop"));
    g->createActionTo_message(b, MSG("step"));
    Activity_c* run = g->activate();
    // The run stops right after the stopTop action. b has not been performed yet, and the next run
    // resumes with it.
    EXPECT_EQ(run->run(), Stopped);
    EXPECT_EQ(joinedLog(), "a a:stop");
    EXPECT_EQ(run->getStatus(), Stopped);
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "a a:stop b");
    run->drop();
}

TEST_F(RunControlTest, StepStopsInsideAForEachNextStepsOverIt) {
    List_any* list = newList();
    for (const char* n : {"p", "q", "r"})
        list->addLast(Agent::make(zone, n));
    Agent* z = Agent::make(zone, "z");
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    g->createActionForEach_message(list, MSG("step"));
    g->createActionTo_message(z, MSG("step"));
    g->createActionForEach_message(list, MSG("step"));
    g->createActionTo_message(z, MSG("step"));

    Activity_c* run = g->activate();
    EXPECT_EQ(run->step(), Stopped); // the for-each action, stopped before its first member
    EXPECT_EQ(joinedLog(), "");
    ASSERT_NE(run->currentSubactivity, nullptr);
    // leaf is the innermost activity, here the for-each walk, which is stopped as well.
    EXPECT_EQ(run->leaf()->getStatus(), Stopped);
    // A second step performs exactly one member, p.
    EXPECT_EQ(run->step(), Stopped);
    EXPECT_EQ(joinedLog(), "p");
    EXPECT_EQ(run->next(), Stopped); // one more member: the walk is the executing level
    EXPECT_EQ(joinedLog(), "p q");
    // Terminating the stopped run lets run complete it at once, so the activity can be dropped.
    run->terminate();
    EXPECT_EQ(run->run(), Completed);
    run->drop();

    eventLog().clear();
    run = g->activate();
    // At the top level, next treats the whole first walk as a single step.
    EXPECT_EQ(run->next(), Stopped); // the whole walk, stopped before z
    EXPECT_EQ(joinedLog(), "p q r");
    EXPECT_EQ(run->next(), Stopped);
    EXPECT_EQ(joinedLog(), "p q r z");
    EXPECT_EQ(run->run(), Completed);
    // The final run performs the second walk and the last z.
    EXPECT_EQ(joinedLog(), "p q r z p q r z");
    run->drop();
}

TEST_F(RunControlTest, TerminateFromInsideNestedPlansCompletesEveryLevel) {
    auto* inner = static_cast<ActionGroup_c*>(newGroup());
    Agent* a = Agent::make(zone, "a");
    inner->createActionTo_message(a, MSG("terminateTop"));
    inner->createActionTo_message(a, MSG("step"));
    auto* outer = static_cast<ActionGroup_c*>(newGroup());
    outer->createAction(inner);
    outer->createActionTo_message(a, MSG("step"));
    Activity_c* run = outer->activate();
    EXPECT_EQ(run->run(), Completed);
    // Terminating from inside inner skips both inner's remaining step and outer's later step, and
    // no sub-activity is left behind.
    EXPECT_EQ(joinedLog(), "a:terminate");
    EXPECT_EQ(run->currentSubactivity, nullptr);
    run->drop();

    // Terminated while stopped with a sub-activity: the next run completes
    // both, performing nothing more (the owner's later actions neither).
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    List_any* list = newList();
    list->addLast(a);
    list->addLast(a);
    g->createActionForEach_message(list, MSG("step"));
    g->createActionTo_message(Agent::make(zone, "later"), MSG("step"));
    Activity_c* stopped = g->activate();
    // The step stops inside the for-each before its first member, so a sub-activity exists.
    stopped->step();
    ASSERT_NE(stopped->currentSubactivity, nullptr);
    std::string before = joinedLog();
    stopped->terminate();
    EXPECT_EQ(stopped->run(), Completed);
    EXPECT_EQ(joinedLog(), before);
    stopped->drop();
}

// Each method acts on the running activity from inside an action; top must be set to that activity
// before the run.
struct Probe : CreateDrop {
    COHORT_CLASS(Probe, CreateDrop)
    Activity_c* top = nullptr;
    Activity_c* seen = nullptr;
    void look() { seen = getTopLevelActivity(); }
    void askTime() { getCurrentTime(); }
    void dropTop() { top->drop(); }
    void terminateAndDropTop() {
        top->terminate();
        top->drop();
    }
};
COHORT_DEFINE_CLASS(Probe) {
    c.method<&Probe::look>("look");
    c.method<&Probe::askTime>("askTime");
    c.method<&Probe::dropTop>("dropTop");
    c.method<&Probe::terminateAndDropTop>("terminateAndDropTop");
}

TEST_F(RunControlTest, ContextQueries) {
    // Outside any running activity, getCurrentTime fails; the parentheses are escaped because the
    // expected message is a regular expression.
    EXPECT_DEATH(getCurrentTime(),
                 "> getCurrentTime\\(\\): there is no currently running activity from which\n");
    auto* p = cohort::create<Probe>(zone);
    auto* inner = newSchedule();
    // Run as an action at time 4 in a schedule nested in the group, look still sees the outer
    // top-level activity.
    inner->at_createActionTo_message(4, p, MSG("look"));
    auto* outer = static_cast<ActionGroup_c*>(newGroup());
    outer->createAction(inner);
    Activity_c* run = outer->activate();
    run->run();
    EXPECT_EQ(p->seen, run);
    run->drop();

    auto* g = static_cast<ActionGroup_c*>(newGroup());
    g->createActionTo_message(p, MSG("askTime"));
    Activity_c* timeless = g->activate();
    // An activity of a plain group has no cohort or schedule above it, so asking for the time
    // fails.
    EXPECT_DEATH(timeless->run(), "> getCurrentTime\\(\\): an Cohort or Schedule does not exist");
    timeless->drop();
}

TEST_F(RunControlTest, DropRules) {
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    List_any* list = newList();
    list->addLast(Agent::make(zone, "a"));
    auto* p = cohort::create<Probe>(zone);
    g->createActionForEach_message(list, MSG("step"));
    g->createActionTo_message(p, MSG("dropTop"));
    Activity_c* run = g->activate();
    p->top = run;
    run->step();
    Activity_c* sub = run->currentSubactivity;
    // The walk's sub-activity is neither top-level nor terminated, so it cannot be dropped on its
    // own.
    EXPECT_DEATH(sub->drop(),
                 "> can only drop a top-level activity or a terminated activity that is not\n"
                 "> currently running");
    // A running activity is never freed, even after its termination.
    EXPECT_DEATH(run->run(), "> cannot drop an activity while it is running");
    // The failing run happened in a child process; here run is still stopped, and dropping it
    // takes the sub-activity with it.
    run->drop(); // stopped: allowed, with its sub-activity

    auto* g2 = static_cast<ActionGroup_c*>(newGroup());
    g2->createActionTo_message(p, MSG("terminateAndDropTop"));
    Activity_c* run2 = g2->activate();
    p->top = run2;
    // Terminating first does not help: the activity is still running while its action executes.
    EXPECT_DEATH(run2->run(), "> cannot drop an activity while it is running");
    run2->drop();
}

TEST_F(RunControlTest, SerialModeAndOwnerQueries) {
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    Activity_c* run = g->activate();
    run->setSerialMode(true);
    EXPECT_TRUE(run->getSerialMode());
    // Once serial mode is set, switching it back off is refused.
    EXPECT_DEATH(run->setSerialMode(false), "> A concurrent processing mode that would allow");
    EXPECT_EQ(run->getOwnerActivity(), nullptr);
    EXPECT_EQ(run->getTopLevelActivity(), run);
    // A top-level activity has no owner, is its own top, and reports the group it runs as its
    // action type.
    EXPECT_EQ(run->getActionType(), g);
    // With no current subactivity, asking for one is refused instead of creating one.
    EXPECT_DEATH(run->getCurrentSubactivity(), "> creation of a subactivity to obtain reference");
    EXPECT_DEATH(run->setOwnerActivity(run), "> new owner activity is not a cohort activity");
    std::string text = describe(run);
    EXPECT_NE(
        text.find("> current activity status:Initialized\n> compound action being processed:"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("> activity has no current subactivity\n"), std::string::npos);
    run->drop();
}

TEST_F(RunControlTest, ScriptReachableMessagesCheckTheirArguments) {
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    id action = g->createActionTo_message(Agent::make(zone, "a"), MSG("step"));
    // Each internal message checks its arguments: _performAction_: needs an activity, and
    // _performPlan_ needs a running activity. _activateIn_::: refuses an activity class that does
    // not suit a group, and _createActivity_::: refuses an index class that does not.
    EXPECT_DEATH(action->perform_with(MSG("_performAction_:"), newList()),
                 "> _performAction_: needs an activity, not");
    EXPECT_DEATH(g->perform(MSG("_performPlan_")), "> _performPlan_: no activity is running");
    EXPECT_DEATH(g->perform_with_with_with(MSG("_activateIn_:::"), nullptr,
                                           ScheduleActivity_c::classRecord(),
                                           GroupIndex_c::classRecord()),
                 "is not an activity class for ActionGroup_c");
    EXPECT_DEATH(g->perform_with_with_with(MSG("_createActivity_:::"), nullptr,
                                           Activity_c::classRecord(), List_any::classRecord()),
                 "is not an index class for ActionGroup_c");
    // With the right activity and index classes, the activity is made; the group is empty, so it
    // completes at once.
    Activity_c* made = static_cast<Activity_c*>(g->perform_with_with_with(
        MSG("_activateIn_:::"), nullptr, Activity_c::classRecord(), GroupIndex_c::classRecord()));
    EXPECT_EQ(made->run(), Completed);
    made->drop();
}

} // namespace
} // namespace cohort::test
