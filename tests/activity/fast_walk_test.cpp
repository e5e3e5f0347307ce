// A schedule that has run walks its entries from its kept order and makes
// its sends from copies, while no break function is set. Whatever an action
// does to the schedule, its actions, their targets or the run, that walk
// must give what the run loop gives action by action (a break function
// that never breaks keeps every action in the loop).
#include "ActivityTestSupport.h"

#include "defobj/TextCall.h"

#include <functional>
#include <utility>

namespace cohort::test {
namespace {

using FastWalkTest = ActivityTest;

// A schedule of a's actions at even times, an editor at 21, b's actions at
// 30 and 31 and a group of b's and a's at 35, with the pieces the edits reach for.
struct Walked {
    Schedule_c* s = nullptr;
    Agent* a = nullptr;
    Agent* b = nullptr;
    ActionTo_0* at30 = nullptr;
    ActionTo_0* at31 = nullptr;
    ActionTo_0* inGroup = nullptr; // the second of two actions at 35
    Zone_c* zone = nullptr;
};

Walked build(Zone_c* zone, Schedule_c* s, unsigned entries) {
    Walked u{s, Agent::make(zone, "a"), Agent::make(zone, "b"), nullptr, nullptr, nullptr, zone};
    for (unsigned t = 0; t < 2 * entries; t += 2)
        if (t != 30) s->at_createActionTo_message(t, u.a, MSG("stepTimed"));
    s->at_createActionTo_message(21, cohort::create<Editor>(zone), MSG("edit"));
    u.at30 = static_cast<ActionTo_0*>(s->at_createActionTo_message(30, u.b, MSG("stepTimed")));
    u.at31 = static_cast<ActionTo_0*>(s->at_createActionTo_message(31, u.b, MSG("stepTimed")));
    s->at_createActionTo_message(35, u.b, MSG("stepTimed"));
    u.inGroup = static_cast<ActionTo_0*>(s->at_createActionTo_message(35, u.a, MSG("stepTimed")));
    return u;
}

// What is done while a run stands stopped, before it goes on.
std::function<void()>& whileStopped() {
    static std::function<void()> f;
    return f;
}

// Another activity of the schedule, run to its end (inside a send of a run,
// or while a run stands stopped).
void runAnother(Schedule_c* s) {
    Activity_c* other = s->activate();
    EXPECT_EQ(other->run(), Completed);
    other->drop();
}

// One run of a new activity: its log, with the status it ended in.
std::vector<std::string> runOnce(Schedule_c* s, bool plain) {
    eventLog().clear();
    Activity_c* run = s->activate();
    if (plain) run->breakFunction = &neverBreak;
    Symbol_c* status = run->run();
    while (status == Stopped) {
        if (auto f = std::exchange(whileStopped(), nullptr)) f();
        status = run->run();
    }
    eventLog().push_back(status == Completed ? "completed" : "ended otherwise");
    run->drop();
    return eventLog();
}

// Edits made from inside the third run (the first two leave the order exact
// and the sends copied): the fast walk must log what the loop logs, in that
// run and the next.
TEST_F(FastWalkTest, EditsFromInsideARunShowAsInTheRunLoop) {
    struct Case {
        const char* name;
        unsigned entries; // a's actions (4096 and more: the order is filled from the tree)
        std::function<void(Walked&)> edit;
    };
    const Case cases[] = {
        {"remove: then at:insert: of the same action at its time", 40,
         [](Walked& u) {
             u.s->remove(u.at30);
             u.s->at_insert(reinterpret_cast<id>(uintptr_t{30}), u.at30);
         }},
        {"an entry removed and another made: the same count", 40,
         [](Walked& u) {
             static_cast<Object_s*>(u.s->remove(u.at31))->drop();
             u.s->at_createActionTo_message(31, u.a, MSG("stepTimed"));
         }},
        {"an action joins a later entry: it becomes a group", 40,
         [](Walked& u) { u.s->at_createActionTo_message(30, u.a, MSG("stepTimed")); }},
        {"a later group's actions removed, then one added back", 40,
         [](Walked& u) {
             static_cast<Object_s*>(u.s->remove(u.inGroup))->drop();
             u.s->at_createActionTo_message(35, u.b, MSG("step"));
         }},
        {"an entry made behind and ahead", 40,
         [](Walked& u) {
             u.s->at_createActionTo_message(3, u.a, MSG("stepTimed"));
             u.s->at_createActionTo_message(33, u.a, MSG("stepTimed"));
         }},
        {"the next action's target changed and changed back", 40,
         [](Walked& u) {
             u.at30->setTarget(u.a);
             u.at30->setTarget(u.b);
             u.at31->setTarget(u.a);
         }},
        {"a later message changed", 40, [](Walked& u) { u.at31->setMessageSelector(MSG("step")); }},
        {"the same schedule run to its end inside the send", 40,
         [](Walked& u) { runAnother(u.s); }},
        {"the same schedule run inside the send after changing it", 40,
         [](Walked& u) {
             static_cast<Object_s*>(u.s->remove(u.at31))->drop();
             runAnother(u.s);
             u.at31 = static_cast<ActionTo_0*>(
                 u.s->at_createActionTo_message(31, u.b, MSG("stepTimed")));
         }},
        {"auto-drop set", 40, [](Walked& u) { u.s->setAutoDrop(true); }},
        {"the run stopped", 40, [](Walked&) { getTopLevelActivity()->stop(); }},
        {"the run terminated", 40, [](Walked&) { getTopLevelActivity()->terminate(); }},
        {"a later target dropped, a new one of its class taken", 40,
         [](Walked& u) {
             u.b->drop();
             u.b = Agent::make(u.zone, "c");
             u.at31->setTarget(u.b);
         }},
        {"stopped, and while it stands another run changes and walks it", 40,
         [](Walked& u) {
             getTopLevelActivity()->stop();
             whileStopped() = [&u] {
                 u.at31->setTarget(u.a);
                 u.s->at_createActionTo_message(23, u.b, MSG("stepTimed"));
                 runAnother(u.s);
                 static_cast<Object_s*>(u.s->remove(u.at30))->drop();
             };
         }},
        {"large: stopped, and while it stands another run walks it", 5000,
         [](Walked& u) {
             getTopLevelActivity()->stop();
             whileStopped() = [&u] { runAnother(u.s); };
         }},
        {"large: the running action removed and inserted again at its time", 5000,
         [](Walked& u) {
             auto* self = static_cast<CAction*>(
                 static_cast<ScheduleIndex_c*>(getTopLevelActivity()->currentIndex)
                     ->currentAction());
             u.s->remove(self);
             u.s->at_insert(reinterpret_cast<id>(uintptr_t{21}), self);
         }},
        {"large: entries ahead removed and made", 5000,
         [](Walked& u) {
             static_cast<Object_s*>(u.s->remove(u.at31))->drop();
             for (unsigned t = 41; t < 9000; t += 1000)
                 u.s->at_createActionTo_message(t, u.b, MSG("stepTimed"));
         }},
        {"large: the same schedule run inside the send", 5000, [](Walked& u) { runAnother(u.s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> logs[2][2];
        for (bool plain : {false, true}) {
            Walked u = build(zone, newSchedule(), c.entries);
            runOnce(u.s, plain);
            runOnce(u.s, plain);
            Editor::edits() = [&] { c.edit(u); };
            logs[plain][0] = runOnce(u.s, plain);
            logs[plain][1] = runOnce(u.s, plain);
            u.s->deleteAll();
            u.s->drop();
        }
        EXPECT_EQ(logs[0][0], logs[1][0]);
        EXPECT_EQ(logs[0][1], logs[1][1]);
    }
}

// A repeating schedule walks each period after the first from its kept
// order: the times (relative to each period), an entry an action adds in
// the third period and the stop must come as the run loop gives them.
TEST_F(FastWalkTest, RepeatingScheduleMatchesTheRunLoop) {
    std::vector<std::string> logs[2];
    for (bool plain : {false, true}) {
        Schedule_c* s = newSchedule(10);
        Agent* a = Agent::make(zone, "a");
        Agent* stopper = Agent::make(zone, "stop");
        stopper->stopAtStep = 5;
        for (unsigned t : {0u, 3u, 7u})
            s->at_createActionTo_message(t, a, MSG("stepTimed"));
        s->at_createActionTo_message(5, cohort::create<Editor>(zone), MSG("edit"));
        s->at_createActionTo_message(9, stopper, MSG("step"));
        int periods = 0;
        std::function<void()> edit = [&] {
            if (++periods == 3)
                s->at_createActionTo_message(8, a, MSG("stepTimed"));
            else
                Editor::edits() = edit;
        };
        Editor::edits() = edit;
        eventLog().clear();
        auto* run = static_cast<ScheduleActivity_c*>(s->activate());
        if (plain) run->breakFunction = &neverBreak;
        EXPECT_EQ(run->run(), Stopped);
        eventLog().push_back("stopped@" + std::to_string(run->getCurrentTime()));
        logs[plain] = eventLog();
        run->drop();
        s->deleteAll();
        s->drop();
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_NE(std::find(logs[0].begin(), logs[0].end(), "a@28"), logs[0].end());
}

// An error from a send of a run called from text unwinds it: the run is
// left terminated, completes when run again, and a new run walks from the
// kept order as the run loop does.
TEST_F(FastWalkTest, RunUnwoundByAnErrorFromTextThenRunAgain) {
    std::vector<std::string> logs[2];
    for (bool plain : {false, true}) {
        Walked u = build(zone, newSchedule(), 40);
        runOnce(u.s, plain);
        runOnce(u.s, plain);
        Editor::edits() = [] { RAISE(InvalidArgument, "> edited\n"); };
        eventLog().clear();
        Activity_c* run = u.s->activate();
        if (plain) run->breakFunction = &neverBreak;
        std::string report;
        EXPECT_FALSE(callFromText([&] { run->run(); }, &report));
        EXPECT_NE(report.find("edited"), std::string::npos);
        EXPECT_EQ(run->getStatus(), Terminated);
        EXPECT_EQ(run->run(), Completed);
        run->drop();
        logs[plain] = eventLog();
        for (const std::string& line : runOnce(u.s, plain))
            logs[plain].push_back(line);
        u.s->deleteAll();
        u.s->drop();
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(logs[0].size(), 12 + 44 + 1u); // up to the error, then a whole run
}

} // namespace
} // namespace cohort::test
