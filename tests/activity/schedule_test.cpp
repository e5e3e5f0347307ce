// Schedules: entries by time, concurrent groups, repeat intervals and
// relative time, insertion and removal (also while running), the walk of
// time by a schedule activity, and the errors.
#include "ActivityTestSupport.h"

#include "defobj/TextCall.h"

#include <functional>
#include <map>
#include <utility>

namespace cohort::test {
namespace {

using ScheduleTest = ActivityTest;

std::vector<unsigned> times(Schedule_c* s) {
    std::vector<unsigned> keys;
    s->entries()->forEachMember([&](id e) {
        keys.push_back(static_cast<unsigned>(
            reinterpret_cast<uintptr_t>(reinterpret_cast<MapEntry*>(e)->key)));
    });
    return keys;
}

TEST_F(ScheduleTest, EntriesConcurrentGroupsAndOwners) {
    Schedule_c* s = newSchedule();
    Agent* a = Agent::make(zone, "a");
    id at5 = s->at_createActionTo_message(5, a, MSG("step"));
    s->at_createActionTo_message(1, a, MSG("step"));
    s->at_createActionTo_message(3, a, MSG("step"));
    EXPECT_EQ(times(s), (std::vector<unsigned>{1, 3, 5}));
    EXPECT_EQ(at5->perform(MSG("getOwner")), s);

    id second = s->at_createActionTo_message_(5, a, MSG("stepWith:"), a);
    id third = s->at_createActionCall(5, reinterpret_cast<ActionFunction>(&noteCall));
    auto* c = dynamic_cast<ActionConcurrent_c*>(s->at(reinterpret_cast<id>(uintptr_t{5})));
    ASSERT_NE(c, nullptr);
    auto* group = static_cast<ActionGroup_c*>(c->concurrentGroup);
    EXPECT_EQ(group->getCount(), 3u);
    EXPECT_EQ(group->getFirst(), at5);
    EXPECT_EQ(group->getLast(), third);
    for (id action : {at5, second, third})
        EXPECT_EQ(action->perform(MSG("getOwner")), group);
    EXPECT_EQ(s->insertGroup(5), group);
    EXPECT_EQ(s->getCount(), 3u);
    char expected[128];
    std::snprintf(expected, sizeof expected, "[%p: ConcurrentGroup_c (concurrent group)]\n",
                  static_cast<void*>(group));
    EXPECT_EQ(describe(c), expected);

    // With singleton groups even a single action sits in a group.
    id proto = Schedule->perform_with(MSG("createBegin:"), zone);
    proto->perform_with(MSG("setSingletonGroups:"), reinterpret_cast<id>(intptr_t{1}));
    auto* singles = static_cast<Schedule_c*>(proto->perform(MSG("createEnd")));
    id alone = singles->at_createActionTo_message(2, a, MSG("step"));
    EXPECT_NE(dynamic_cast<ActionConcurrent_c*>(singles->at(reinterpret_cast<id>(uintptr_t{2}))),
              nullptr);
    EXPECT_NE(alone->perform(MSG("getOwner")), singles);
}

TEST_F(ScheduleTest, RepeatIntervalAndRelativeTime) {
    Schedule_c* s = newSchedule(10);
    EXPECT_EQ(s->getRepeatInterval(), 10u);
    EXPECT_TRUE(s->getRelativeTime());
    Agent* a = Agent::make(zone, "a");
    s->at_createActionTo_message(0, a, MSG("step"));
    s->at_createActionTo_message(9, a, MSG("step"));
    EXPECT_DEATH(s->at_createActionTo_message(10, a, MSG("step")),
                 "> cannot insert action at time greater than or equal to repeat interval");
    s->setRepeatInterval(20); // a repeating schedule may change its period
    EXPECT_DEATH(s->setRepeatInterval(0), "> repeat interval must be greater than zero");
    EXPECT_DEATH(newSchedule()->setRepeatInterval(3),
                 "> cannot specify a repeat interval after schedule created without it");

    id proto = Schedule->perform_with(MSG("createBegin:"), zone);
    proto->perform_with(MSG("setRelativeTime:"), nullptr);
    proto->perform_with(MSG("setRepeatInterval:"), reinterpret_cast<id>(uintptr_t{4}));
    EXPECT_DEATH(proto->perform(MSG("createEnd")),
                 "> cannot specify both a repeat interval and absolute time");
    // Nor later, once the schedule repeats.
    EXPECT_DEATH(s->setRelativeTime(false),
                 "> cannot specify both a repeat interval and absolute time");

    EXPECT_TRUE(newSchedule()->keepEmptyFlag);
    EXPECT_FALSE(static_cast<Schedule_c*>(createWith(ConcurrentSchedule, zone))->keepEmptyFlag);
    EXPECT_DEATH(createWith(ConcurrentSchedule, zone)->perform_with(MSG("addLast:"), a),
                 "> A concurrent schedule requires either that a subclass override the method\n");
}

TEST_F(ScheduleTest, RemovingActions) {
    Schedule_c* s = newSchedule();
    Agent* a = Agent::make(zone, "a");
    id single = s->at_createActionTo_message(1, a, MSG("step"));
    id first = s->at_createActionTo_message(2, a, MSG("step"));
    id second = s->at_createActionTo_message(2, a, MSG("step"));
    EXPECT_EQ(s->remove(second), second);
    auto* c = static_cast<ActionConcurrent_c*>(s->at(reinterpret_cast<id>(uintptr_t{2})));
    EXPECT_EQ(static_cast<Collection_any*>(c->concurrentGroup)->getCount(), 1u);
    EXPECT_EQ(s->remove(first), first);
    EXPECT_EQ(times(s), std::vector<unsigned>{1});
    EXPECT_EQ(s->remove(single), single);
    EXPECT_EQ(s->getCount(), 0u);
    // Removed actions are the caller's to drop.
    for (id removed : {single, first, second})
        static_cast<Object_s*>(removed)->drop();

    EXPECT_DEATH(s->remove(a), "> object to be removed from schedule is not an action");
    Schedule_c* other = newSchedule();
    id elsewhere = other->at_createActionTo_message(3, a, MSG("step"));
    other->at_createActionTo_message(3, a, MSG("step"));
    EXPECT_DEATH(s->remove(elsewhere),
                 "> action to be removed from schedule does not belong to schedule");
    EXPECT_DEATH(s->perform_with_with(MSG("at:insert:"), nullptr, a),
                 "> at:insert: takes an action, not Agent");
}

TEST_F(ScheduleTest, TopLevelRunWalksTimesInOrder) {
    Schedule_c* s = newSchedule();
    Agent* a = Agent::make(zone, "a");
    Agent* b = Agent::make(zone, "b");
    s->at_createActionTo_message(5, b, MSG("stepTimed"));
    s->at_createActionTo_message(1, a, MSG("stepTimed"));
    s->at_createActionTo_message(3, a, MSG("stepTimed"));
    s->at_createActionTo_message(3, b, MSG("stepTimed"));
    auto* run = static_cast<ScheduleActivity_c*>(s->activate());
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "a@1 a@3 b@3 b@5");
    EXPECT_EQ(run->getCurrentTime(), 5u);
    run->drop();

    Schedule_c* ten = newSchedule();
    for (unsigned t = 1; t <= 10; ++t)
        ten->at_createActionTo_message(t, a, MSG("step"));
    auto* stepping = static_cast<ScheduleActivity_c*>(ten->activate());
    EXPECT_EQ(stepping->stepUntil(5), Stopped);
    EXPECT_EQ(stepping->getCurrentTime(), 5u);
    EXPECT_EQ(stepping->stepUntil(50), Completed);
    stepping->drop();
}

// A walk reads ahead where the last walk found the entries: entries taken
// out (and freed) or put in between two runs must not lead it astray.
TEST_F(ScheduleTest, RunsAgainAfterEntriesChangeBetweenRuns) {
    Schedule_c* s = newSchedule();
    Agent* a = Agent::make(zone, "a");
    std::vector<id> actions;
    for (unsigned t = 0; t < 200; ++t)
        actions.push_back(s->at_createActionTo_message(t * 2, a, MSG("step")));
    Activity_c* first = s->activate();
    EXPECT_EQ(first->run(), Completed);
    first->drop();
    EXPECT_EQ(a->steps, 200);

    for (unsigned t = 0; t < 200; t += 3)
        static_cast<CAction*>(s->remove(actions[t]))->drop();
    for (unsigned t = 1; t < 400; t += 10)
        s->at_createActionTo_message(t, a, MSG("stepTimed"));
    auto* again = static_cast<ScheduleActivity_c*>(s->activate());
    EXPECT_EQ(again->run(), Completed);
    again->drop();
    EXPECT_EQ(a->steps, 200 + 200 - 67);
    std::vector<std::string> expected;
    for (unsigned t = 1; t < 400; t += 10)
        expected.push_back("a@" + std::to_string(t));
    std::vector<std::string> got;
    for (const std::string& e : eventLog())
        if (e.find('@') != std::string::npos) got.push_back(e);
    EXPECT_EQ(got, expected);
}

// A run after the first reads ahead where the first found the entries and
// actions. Changes under a running walk, near it (the next entries, which it
// has already asked for) and far ahead, with freed blocks coming back at once
// for new entries and actions, must leave nothing stale performed: checked
// against the times the schedule should hold, and under the sanitizers.
TEST_F(ScheduleTest, ChangesUnderARunThatReadsAhead) {
    for (bool whileStopped : {false, true}) {
        SCOPED_TRACE(whileStopped ? "changed while stopped" : "changed by its own action");
        Schedule_c* s = newSchedule();
        Agent* a = Agent::make(zone, "a");
        Agent* b = Agent::make(zone, "b");
        Agent* doomed = Agent::make(zone, "d");
        auto* editor = cohort::create<Editor>(zone);
        std::map<unsigned, id> actions;                // a's actions by time
        std::multimap<unsigned, std::string> expected; // what a run performs
        for (unsigned t = 0; t < 240; t += 2) {
            actions[t] = s->at_createActionTo_message(t, a, MSG("stepTimed"));
            expected.emplace(t, "a@" + std::to_string(t));
        }
        s->at_createActionTo_message(41, whileStopped ? static_cast<id>(b) : editor,
                                     whileStopped ? MSG("stopTop") : MSG("edit"));
        expected.emplace(41, whileStopped ? "b:stop" : "edit@41");
        s->at_createActionTo_message(61, doomed, MSG("stepTimed"));
        auto runAll = [&] {
            eventLog().clear();
            Activity_c* run = s->activate();
            Symbol_c* status = run->run();
            if (status == Stopped) {
                if (auto f = std::exchange(Editor::edits(), nullptr)) f();
                status = run->run();
            }
            EXPECT_EQ(status, Completed);
            run->drop();
            std::vector<std::string> want;
            for (const auto& [t, text] : expected)
                want.push_back(text);
            return want;
        };
        expected.emplace(61, "d@61");
        std::vector<std::string> want = runAll(); // fills the walk order
        EXPECT_EQ(eventLog(), want);

        Editor::edits() = [&] {
            auto drop = [&](unsigned t) {
                static_cast<Object_s*>(s->remove(actions[t]))->drop();
                expected.erase(t);
            };
            auto add = [&](unsigned t) {
                s->at_createActionTo_message(t, b, MSG("stepTimed"));
                expected.emplace(t, "b@" + std::to_string(t));
            };
            for (unsigned t : {42u, 44u, 46u, 48u, 100u})
                drop(t);
            add(48); // where an entry just left: its blocks come back
            add(45);
            add(43);
            add(300);
            doomed->drop(); // its action stays and sends nothing
            expected.erase(61);
        };
        want = runAll();
        EXPECT_EQ(eventLog(), want);

        // Before the current time: not this run's any more, the next one's.
        // At it: performed next by an action of the entry, but a stopped run
        // has already been handed its next entry (43).
        Editor::edits() = [&] {
            s->at_createActionTo_message(41, b, MSG("stepTimed"));
            s->at_createActionTo_message(30, b, MSG("stepTimed"));
        };
        want = runAll();
        std::vector<std::string> after41 = want;
        if (!whileStopped)
            after41.insert(std::find(after41.begin(), after41.end(), "b@43"), "b@41");
        EXPECT_EQ(eventLog(), after41);
        expected.emplace(41, "b@41");
        expected.emplace(30, "b@30");
        want = runAll();
        EXPECT_EQ(eventLog(), want);
        s->deleteAll();
    }
}

// A walk starting on a large schedule its walk order does not know fills
// the order from the schedule's tree first: the times must come in order
// for the first run, and again after entries changed.
TEST_F(ScheduleTest, LargeScheduleRunsInTimeOrderFromItsFirstRun) {
    Schedule_c* s = newSchedule();
    Agent* a = Agent::make(zone, "a");
    std::vector<unsigned> due;
    std::vector<id> actions;
    for (unsigned i = 0; i < 6000; ++i) {
        unsigned t = (i * 7919u) % 6007u; // distinct, in no order
        due.push_back(t);
        actions.push_back(s->at_createActionTo_message(t, a, MSG("stepTimed")));
    }
    auto runLog = [&] {
        eventLog().clear();
        Activity_c* run = s->activate();
        EXPECT_EQ(run->run(), Completed);
        run->drop();
        return eventLog();
    };
    auto expected = [&] {
        std::vector<unsigned> sorted = due;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::string> want;
        for (unsigned t : sorted)
            want.push_back("a@" + std::to_string(t));
        return want;
    };
    EXPECT_EQ(runLog(), expected());
    EXPECT_EQ(runLog(), expected());
    for (size_t i = 0; i < actions.size(); i += 5)
        static_cast<Object_s*>(s->remove(actions[i]))->drop();
    std::vector<unsigned> kept;
    for (size_t i = 0; i < due.size(); ++i)
        if (i % 5) kept.push_back(due[i]);
    due = kept;
    EXPECT_EQ(runLog(), expected());
    s->deleteAll();
}

// Once a schedule has run, later runs make its message actions' sends from
// copies kept in time order, without reading the actions. Every change to
// an action or its target, between runs or from an earlier action of the
// same run, must show in the very next send (and nothing freed be read).
TEST_F(ScheduleTest, ActionEditsShowInTheNextSend) {
    using Edit = std::function<void(Schedule_c*, ActionTo_0*, Agent * b)>;
    struct Case {
        const char* name;
        Edit edit;        // changes the action at time 30, which sends stepTimed to d
        const char* at30; // what time 30 logs afterwards (nothing when empty)
    };
    const Case cases[] = {
        {"setTarget:", [](Schedule_c*, ActionTo_0* x, Agent* b) { x->setTarget(b); }, "b@30"},
        {"setMessageSelector:",
         [](Schedule_c*, ActionTo_0* x, Agent*) { x->setMessageSelector(MSG("step")); }, "d"},
        {"target dropped",
         [](Schedule_c*, ActionTo_0* x, Agent*) { static_cast<Object_s*>(x->getTarget())->drop(); },
         ""},
        {"target set by text",
         [](Schedule_c*, ActionTo_0* x, Agent* b) {
             EXPECT_TRUE(callFromText([&] { x->setTarget(b); }, nullptr));
         },
         "b@30"},
        {"replaced by a call",
         [](Schedule_c* s, ActionTo_0* x, Agent* b) {
             static_cast<Object_s*>(s->remove(x))->drop();
             s->at_createActionCall_(30, reinterpret_cast<ActionFunction>(&noteCall), b);
         },
         "call:b"},
    };
    for (const Case& c : cases)
        for (bool fromItsRun : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromItsRun ? ", from the run" : ", between runs"));
            Schedule_c* s = newSchedule();
            Agent* a = Agent::make(zone, "a");
            Agent* b = Agent::make(zone, "b");
            Agent* d = Agent::make(zone, "d");
            for (unsigned t = 0; t < 60; t += 2)
                if (t != 30) s->at_createActionTo_message(t, a, MSG("stepTimed"));
            auto* x =
                static_cast<ActionTo_0*>(s->at_createActionTo_message(30, d, MSG("stepTimed")));
            s->at_createActionTo_message(25, cohort::create<Editor>(zone), MSG("edit"));
            auto expected = [](const std::string& at30) {
                std::vector<std::string> want;
                for (unsigned t = 0; t < 60; t += 2) {
                    if (t == 26) want.push_back("edit@25");
                    if (t != 30)
                        want.push_back("a@" + std::to_string(t));
                    else if (!at30.empty())
                        want.push_back(at30);
                }
                return want;
            };
            auto runAll = [&] {
                eventLog().clear();
                Activity_c* run = s->activate();
                EXPECT_EQ(run->run(), Completed);
                run->drop();
                return eventLog();
            };
            EXPECT_EQ(runAll(), expected("d@30"));
            EXPECT_EQ(runAll(), expected("d@30")); // sends copied by now
            if (fromItsRun)
                Editor::edits() = [&] { c.edit(s, x, b); };
            else
                c.edit(s, x, b);
            EXPECT_EQ(runAll(), expected(c.at30));
            EXPECT_EQ(runAll(), expected(c.at30));
            s->deleteAll();
        }
}

// Run control reaches into a walk that makes its sends from copies: a step
// performs one action, a stop from an action ends the run after it, and
// the run resumes where it stopped.
TEST_F(ScheduleTest, StepAndStopInARunOfCopiedSends) {
    Schedule_c* s = newSchedule();
    Agent* a = Agent::make(zone, "a");
    Agent* b = Agent::make(zone, "b");
    for (unsigned t = 0; t < 10; ++t)
        if (t == 6)
            s->at_createActionTo_message(t, b, MSG("stopTop"));
        else
            s->at_createActionTo_message(t, a, MSG("stepTimed"));
    for (int warm = 0; warm < 2; ++warm) {
        Activity_c* run = s->activate();
        EXPECT_EQ(run->run(), Stopped);
        EXPECT_EQ(run->run(), Completed);
        run->drop();
    }
    eventLog().clear();
    auto* run = static_cast<ScheduleActivity_c*>(s->activate());
    EXPECT_EQ(run->step(), Stopped);
    EXPECT_EQ(run->step(), Stopped);
    EXPECT_EQ(joinedLog(), "a@0 a@1");
    EXPECT_EQ(run->run(), Stopped);
    EXPECT_EQ(joinedLog(), "a@0 a@1 a@2 a@3 a@4 a@5 b:stop");
    EXPECT_EQ(run->getCurrentTime(), 7u); // the action kept back by the stop
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "a@0 a@1 a@2 a@3 a@4 a@5 b:stop a@7 a@8 a@9");
    run->drop();
}

TEST_F(ScheduleTest, RepeatingScheduleRunsPeriodAfterPeriod) {
    Schedule_c* s = newSchedule(10);
    Agent* a = Agent::make(zone, "a");
    s->at_createActionTo_message(0, a, MSG("stepTimed"));
    s->at_createActionTo_message(5, a, MSG("stepTimed"));
    auto* run = static_cast<ScheduleActivity_c*>(s->activate());
    run->stepUntil(25);
    // The action at 25 is handed out (the time is 25) but not yet performed.
    EXPECT_EQ(joinedLog(), "a@0 a@5 a@10 a@15 a@20");
    EXPECT_EQ(run->getCurrentTime(), 25u);
    run->drop();
}

TEST_F(ScheduleTest, AutoDropEmptiesTheSchedule) {
    id proto = Schedule->perform_with(MSG("createBegin:"), zone);
    proto->perform_with(MSG("setAutoDrop:"), reinterpret_cast<id>(intptr_t{1}));
    auto* s = static_cast<Schedule_c*>(proto->perform(MSG("createEnd")));
    Agent* a = Agent::make(zone, "a");
    s->at_createActionTo_message(1, a, MSG("step"));
    s->at_createActionTo_message(2, a, MSG("step"));
    s->at_createActionTo_message(2, a, MSG("step"));
    s->at_createActionTo_message(4, a, MSG("step"));
    Activity_c* run = s->activate();
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(a->steps, 4);
    EXPECT_EQ(s->getCount(), 0u);
    run->drop();
}

// Inserts into a running schedule from inside an action.
struct Planner : CreateDrop {
    COHORT_CLASS(Planner, CreateDrop)
    Schedule_c* schedule = nullptr;
    Agent* agent = nullptr;
    unsigned at = 0;
    void plan() {
        eventLog().push_back("plan@" + std::to_string(getCurrentTime()));
        schedule->at_createActionTo_message(at, agent, MSG("stepTimed"));
    }
    void removeSelf() {
        eventLog().push_back("remove");
        id self = schedule->remove(
            getTopLevelActivity()->currentSubactivity
                ? nullptr
                : static_cast<ScheduleIndex_c*>(getTopLevelActivity()->currentIndex)
                      ->currentAction());
        static_cast<Object_s*>(self)->drop();
    }
};
COHORT_DEFINE_CLASS(Planner) {
    c.method<&Planner::plan>("plan");
    c.method<&Planner::removeSelf>("removeSelf");
}

TEST_F(ScheduleTest, InsertionWhileRunning) {
    Schedule_c* s = newSchedule();
    auto* p = cohort::create<Planner>(zone);
    p->schedule = s;
    p->agent = Agent::make(zone, "x");
    s->at_createActionTo_message(2, p, MSG("plan"));
    s->at_createActionTo_message(6, p->agent, MSG("stepTimed"));
    // Later than now, earlier than the next entry; then at the current time,
    // next to the single action running (an entry-changed action).
    p->at = 3;
    Activity_c* run = s->activate();
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "plan@2 x@3 x@6");
    run->drop();

    eventLog().clear();
    Schedule_c* same = newSchedule();
    p->schedule = same;
    p->at = 4;
    same->at_createActionTo_message(4, p, MSG("plan"));
    same->at_createActionTo_message(7, p->agent, MSG("stepTimed"));
    run = same->activate();
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "plan@4 x@4 x@7");
    run->drop();
}

TEST_F(ScheduleTest, ActionRemovingItselfWhileRunning) {
    Schedule_c* s = newSchedule();
    auto* p = cohort::create<Planner>(zone);
    p->schedule = s;
    Agent* x = Agent::make(zone, "x");
    s->at_createActionTo_message(1, x, MSG("stepTimed"));
    s->at_createActionTo_message(2, p, MSG("removeSelf"));
    s->at_createActionTo_message(3, x, MSG("stepTimed"));
    Activity_c* run = s->activate();
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "x@1 remove x@3");
    EXPECT_EQ(times(s), (std::vector<unsigned>{1, 3}));
    run->drop();

    // Stopped on an action that is then removed: the run goes on after it.
    Agent* y = Agent::make(zone, "y");
    Schedule_c* s2 = newSchedule();
    s2->at_createActionTo_message(1, y, MSG("stopTop"));
    id victim = s2->at_createActionTo_message(2, x, MSG("stepTimed"));
    s2->at_createActionTo_message(3, y, MSG("stepTimed"));
    eventLog().clear();
    run = s2->activate();
    EXPECT_EQ(run->run(), Stopped);
    s2->remove(victim);
    static_cast<Object_s*>(victim)->drop();
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "y:stop y@3");
    run->drop();
}

TEST_F(ScheduleTest, SchedulePerformedAsAnActionAndDropRefusal) {
    Schedule_c* inner = newSchedule();
    Agent* a = Agent::make(zone, "a");
    inner->at_createActionTo_message(7, a, MSG("stepTimed"));
    Schedule_c* outer = newSchedule();
    outer->at_createActionTo_message(1, a, MSG("stepTimed"));
    outer->at_createAction(2, inner);
    outer->at_createActionTo_message(3, a, MSG("stepTimed"));
    Activity_c* run = outer->activate();
    run->run();
    // The inner schedule keeps its own time while it runs.
    EXPECT_EQ(joinedLog(), "a@1 a@7 a@3");
    EXPECT_DEATH(outer->drop(), "> cannot drop action plan still referenced");
    run->drop();
    std::string text = describe(inner);
    EXPECT_NE(text.find("Schedule"), std::string::npos);
    auto* sink = cohort::create<TextSink>(scratchZone);
    outer->describeForEach(sink);
    EXPECT_EQ(sink->text.rfind("at time: 1 action is:[", 0), 0u) << sink->text;
    sink->drop();
    outer->drop();
}

} // namespace
} // namespace cohort::test

namespace cohort::test {
namespace {

// Plans an action into another schedule whose activity waits, stopped,
// on a later entry.
struct Forecaster : CreateDrop {
    COHORT_CLASS(Forecaster, CreateDrop)
    Schedule_c* other = nullptr;
    Agent* agent = nullptr;
    void plan() { other->at_createActionTo_message(15, agent, MSG("stepTimed")); }
};
COHORT_DEFINE_CLASS(Forecaster) {
    c.method<&Forecaster::plan>("plan");
}

TEST_F(ScheduleTest, InsertionReTimesAWaitingActivity) {
    Agent* x = Agent::make(zone, "x");
    Schedule_c* waiting = newSchedule();
    waiting->at_createActionTo_message(10, x, MSG("stepTimed"));
    waiting->at_createActionTo_message(20, x, MSG("stepTimed"));
    auto* later = static_cast<ScheduleActivity_c*>(waiting->activate());
    EXPECT_EQ(later->step(), Stopped); // ran 10, stands on 20
    EXPECT_EQ(later->getCurrentTime(), 20u);

    auto* f = cohort::create<Forecaster>(zone);
    f->other = waiting;
    f->agent = x;
    Schedule_c* now = newSchedule();
    now->at_createActionTo_message(5, f, MSG("plan"));
    Activity_c* run = now->activate();
    EXPECT_EQ(run->run(), Completed);
    run->drop();
    // The waiting activity now waits for 15, ahead of 20.
    EXPECT_EQ(later->getCurrentTime(), 15u);
    EXPECT_EQ(later->run(), Completed);
    EXPECT_EQ(joinedLog(), "x@10 x@15 x@20");
    later->drop();
}

TEST_F(ScheduleTest, StopDeepInsideNestedPlansResumesWhereItStopped) {
    // schedule -> group -> for-each: s stops the whole tree from inside the walk.
    List_any* list = newList();
    Agent* q = Agent::make(zone, "q");
    Agent* stopper = Agent::make(zone, "s");
    stopper->stopAtStep = 1;
    list->addLast(Agent::make(zone, "p"));
    list->addLast(stopper);
    list->addLast(q);
    auto* group = static_cast<ActionGroup_c*>(newGroup());
    group->createActionForEach_message(list, MSG("step"));
    group->createActionTo_message(q, MSG("step"));
    Schedule_c* s = newSchedule(10);
    s->at_createAction(3, group);
    s->at_createActionTo_message(5, Agent::make(zone, "t"), MSG("terminateTop"));
    auto* run = static_cast<ScheduleActivity_c*>(s->activate());
    EXPECT_EQ(run->run(), Stopped);
    EXPECT_EQ(joinedLog(), "p s");
    ASSERT_NE(run->currentSubactivity, nullptr);
    EXPECT_NE(run->currentSubactivity->currentSubactivity, nullptr);
    EXPECT_EQ(run->next(), Stopped); // one member at the executing level
    EXPECT_EQ(joinedLog(), "p s q");
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "p s q q t:terminate");
    run->drop();
}

} // namespace
} // namespace cohort::test

namespace cohort::test {
namespace {

TEST_F(ScheduleTest, PlansChangeOnlyThroughTheirOwnMessages) {
    Agent* a = Agent::make(zone, "a");
    Schedule_c* s = newSchedule();
    s->at_createActionTo_message(1, a, MSG("step"));
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    id action = g->createActionTo_message(a, MSG("step"));

    id walk = s->begin(scratchZone);
    EXPECT_NE(walk->perform(MSG("next")), nullptr);
    EXPECT_DEATH(walk->perform(MSG("remove")), "> an index on an action plan cannot remove");
    EXPECT_DEATH(walk->perform_with(MSG("replace:"), a), "cannot change its entries");
    walk->perform(MSG("drop"));
    EXPECT_DEATH(s->perform_with_with(MSG("at:replace:"), nullptr, a),
                 "> a schedule's entries change only through its create messages and remove:");
    EXPECT_DEATH(
        s->perform_with_with_with(MSG("at:keySlot:memberSlot:"), nullptr, nullptr, nullptr),
        "entries change only");
    EXPECT_DEATH(s->perform_with(MSG("copy:"), zone), "> a schedule owns its actions");

    id groupWalk = g->begin(scratchZone);
    EXPECT_EQ(groupWalk->perform(MSG("next")), action);
    EXPECT_DEATH(groupWalk->perform_with(MSG("addAfter:"), a), "cannot add actions");
    EXPECT_DEATH(groupWalk->perform_with(MSG("put:"), a), "cannot replace its actions");
    groupWalk->perform(MSG("drop"));
}

// A group type that makes no concurrent group is refused at the first group,
// and what it made goes at once instead of staying until its zone does.
TEST_F(ScheduleTest, AGroupTypeThatMakesNoGroupLeavesNothingBehind) {
    Agent* a = Agent::make(zone, "a");
    Schedule_c* s = newSchedule();
    s->setConcurrentGroupType(List);
    s->at_createActionTo_message(3, a, MSG("step"));
    const uint32_t objects = zone->objectCount, bytes = zone->objectTotal;
    for (int i = 0; i < 3; ++i) {
        std::string report;
        EXPECT_FALSE(callFromText([&] { s->insertGroup(3); }, &report));
        EXPECT_NE(report.find("> concurrent group type makes List_linked, not a concurrent group"),
                  std::string::npos)
            << report;
    }
    EXPECT_EQ(zone->objectCount, objects);
    EXPECT_EQ(zone->objectTotal, bytes);
    EXPECT_EQ(s->getCount(), 1u);
}

// An entry's concurrent group run by an activity of its own keeps the whole
// schedule: dropping it, or all its entries, is refused before anything goes.
TEST_F(ScheduleTest, AnEntryGroupRunOnItsOwnKeepsItsSchedule) {
    Agent* a = Agent::make(zone, "a");
    Schedule_c* s = newSchedule();
    auto* group = static_cast<Object_s*>(s->insertGroup(3));
    id before = s->at_createActionTo_message(0, a, MSG("step"));
    Activity_c* run = static_cast<ActionGroup_c*>(group)->activate();
    for (auto attempt : {+[](Schedule_c* x) { x->drop(); }, +[](Schedule_c* x) { x->deleteAll(); }}) {
        std::string report;
        EXPECT_FALSE(callFromText([&] { attempt(s); }, &report));
        EXPECT_NE(report.find("> cannot drop action plan still referenced by an uncompleted"),
                  std::string::npos)
            << report;
        EXPECT_EQ(s->getCount(), 2u);
        EXPECT_EQ(before->perform(MSG("getOwner")), s);
    }
    run->drop();
    s->drop();
}

} // namespace
} // namespace cohort::test
