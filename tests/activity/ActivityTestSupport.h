// Shared pieces of the engine's tests: agents that log what they are sent,
// and a fixture with the toolkit started and a fresh zone per test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "activity/activity.h"
#include "collections/collections.h"

namespace cohort::test {

// A break function that lets a run go on to its end.
inline bool neverBreak(Activity_c*) {
    return false;
}

// Every agent message appends "name" or "name@time" here.
std::vector<std::string>& eventLog();
std::string joinedLog();

class Agent : public CreateDrop {
    COHORT_CLASS(Agent, CreateDrop)

    char name[16] = {};
    int steps = 0;
    int stopAtStep = 0; // step stops the top-level activity at this step
    id lastArg = nullptr;

    static Agent* make(id zone, const char* name);
    virtual void step();
    void stepTimed();                 // logs name@time
    void stepWith(id a);              // logs name(a)
    void stepWith3(id a, id b, id c); // logs name(3)
    void stopTop();                   // stops the top-level activity
    void terminateTop();              // terminates the top-level activity
    void dropSelf();                  // drops itself (from inside its own action)
};

// Logs "edit@time" and runs the edit it is given once, from inside a send
// of the run.
struct Editor : CreateDrop {
    COHORT_CLASS(Editor, CreateDrop)
    static std::function<void()>& edits();
    void edit();
};

// The plain C++ function call actions use.
void noteCall(id a);

class ActivityTest : public ::testing::Test {
  protected:
    Zone_c* zone = nullptr;

    void SetUp() override;
    void TearDown() override;

    id newGroup();
    Schedule_c* newSchedule(unsigned repeat = 0);
    List_any* newList();
    std::string describe(id object);
};

} // namespace cohort::test
