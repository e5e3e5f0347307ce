/*
 * Implements the shared test pieces: class records for Agent and Editor, the event log kept as a
 * function-local static, agent messages that append to it, and the fixture. SetUp starts the
 * toolkit once per process, clears the log and creates a fresh zone under globalZone; TearDown
 * checks that no activity is still current and drops that zone. The helpers make groups, schedules
 * and lists in the test's zone and render an object's description as text.
 */
#include "ActivityTestSupport.h"

#include <cstring>
#include <utility>

#include "simtools/toolkitInit.h"

namespace cohort::test {

// Registering each method under a message name lets actions send it by selector; stepWith3 answers
// the three-argument message stepWith:and:and:.
COHORT_DEFINE_CLASS(Agent) {
    c.method<&Agent::step>("step");
    c.method<&Agent::stepTimed>("stepTimed");
    c.method<&Agent::stepWith>("stepWith:");
    c.method<&Agent::stepWith3>("stepWith:and:and:");
    c.method<&Agent::stopTop>("stopTop");
    c.method<&Agent::terminateTop>("terminateTop");
    c.method<&Agent::dropSelf>("dropSelf");
}

COHORT_DEFINE_CLASS(Editor) {
    c.method<&Editor::edit>("edit");
}

std::function<void()>& Editor::edits() {
    // One static slot holds at most one pending edit, shared by all tests.
    static std::function<void()> f;
    return f;
}

void Editor::edit() {
    eventLog().push_back("edit@" + std::to_string(getCurrentTime()));
    // std::exchange empties the slot before the call, so an edit runs once and may install another
    // for a later send.
    if (auto f = std::exchange(edits(), nullptr)) f();
}

std::vector<std::string>& eventLog() {
    static std::vector<std::string> log;
    return log;
}

std::string joinedLog() {
    std::string text;
    for (const std::string& s : eventLog())
        text += (text.empty() ? "" : " ") + s;
    return text;
}

Agent* Agent::make(id zone, const char* name) {
    auto* a = cohort::create<Agent>(zone);
    // At most 15 characters are copied and the array starts zeroed, so the name stays
    // NUL-terminated and longer names are truncated.
    std::strncpy(a->name, name, sizeof a->name - 1);
    return a;
}

void Agent::step() {
    eventLog().push_back(name);
    // The count rises before the comparison: with stopAtStep 2 the second step stops the run,
    // while stopAtStep 0 never matches a count that is at least 1.
    if (++steps == stopAtStep) getTopLevelActivity()->stop();
}
void Agent::stepTimed() {
    eventLog().push_back(std::string(name) + "@" + std::to_string(getCurrentTime()));
}
void Agent::stepWith(id a) {
    lastArg = a;
    eventLog().push_back(std::string(name) + "(1)");
}
void Agent::stepWith3(id, id, id) {
    eventLog().push_back(std::string(name) + "(3)");
}
void Agent::stopTop() {
    eventLog().push_back(std::string(name) + ":stop");
    getTopLevelActivity()->stop();
}
void Agent::terminateTop() {
    eventLog().push_back(std::string(name) + ":terminate");
    getTopLevelActivity()->terminate();
}
void Agent::dropSelf() {
    eventLog().push_back(std::string(name) + ":drop");
    drop();
}

void noteCall(id a) {
    // The argument must be an Agent; it is cast without a check.
    eventLog().push_back(std::string("call:") + static_cast<Agent*>(a)->name);
}

void ActivityTest::SetUp() {
    // The fixture runs per test, but the toolkit is started only once per process.
    static bool started = false;
    if (!started) {
        static const char* argv[] = {"test_activity", nullptr};
        toolkitInitBatch(1, argv);
        started = true;
    }
    eventLog().clear();
    zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
}

void ActivityTest::TearDown() {
    // Every test must leave no activity current.
    EXPECT_EQ(currentActivity, nullptr);
    zone->drop();
}

id ActivityTest::newGroup() {
    return createWith(ActionGroup, zone);
}

Schedule_c* ActivityTest::newSchedule(unsigned repeat) {
    // The repeat interval travels as an integer cast to id through the two-argument send; repeat 0
    // makes a plain schedule.
    if (repeat)
        return static_cast<Schedule_c*>(
            Schedule->perform_with_with(MSG("create:setRepeatInterval:"), zone,
                                        reinterpret_cast<id>(static_cast<uintptr_t>(repeat))));
    return static_cast<Schedule_c*>(createWith(Schedule, zone));
}

List_any* ActivityTest::newList() {
    return static_cast<List_any*>(createWith(List, zone));
}

std::string ActivityTest::describe(id object) {
    auto* sink = cohort::create<TextSink>(scratchZone);
    object->perform_with(MSG("describe:"), sink);
    // The text is copied out before the sink is dropped.
    std::string text = sink->text;
    sink->drop();
    return text;
}

} // namespace cohort::test
