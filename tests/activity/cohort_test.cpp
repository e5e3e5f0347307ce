// Model containers: schedules merged by time into their container's clock,
// activation order at equal times, nested containers, keep-empty revival,
// termination, the drop notifications between a container and its
// activity, the container as a zone, and the errors.
#include "ActivityTestSupport.h"
#include "objectbase/Cohort.h"

namespace cohort::test {

// A model as modellers write one: agents made in the container, two
// schedules stepping every time unit, activated in the container in order.
class TwoStepModel : public Cohort {
    COHORT_CLASS(TwoStepModel, Cohort)

    Agent* first = nullptr;
    Agent* second = nullptr;
    Schedule_c* firstSchedule = nullptr;
    Schedule_c* secondSchedule = nullptr;

    id buildObjects() override {
        Cohort::buildObjects();
        first = Agent::make(this, "m1");
        second = Agent::make(this, "m2");
        return this;
    }
    id buildActions() override {
        Cohort::buildActions();
        firstSchedule = everyStep(first);
        secondSchedule = everyStep(second);
        return this;
    }
    Activity_c* activateIn(id context) override {
        Cohort::activateIn(context);
        firstSchedule->activateIn(this);
        secondSchedule->activateIn(this);
        return getActivity();
    }
    Schedule_c* everyStep(Agent* agent) {
        auto* s = static_cast<Schedule_c*>(Schedule->perform_with_with(
            MSG("create:setRepeatInterval:"), this, reinterpret_cast<id>(uintptr_t{1})));
        s->at_createActionTo_message(0, agent, MSG("stepTimed"));
        return s;
    }
};

COHORT_DEFINE_CLASS(TwoStepModel) {}

namespace {

class CohortTest : public ActivityTest {
  protected:
    CCohortProcess* newCohort() {
        return static_cast<CCohortProcess*>(createWith(CohortProcess, zone));
    }
    // A schedule of `name` stepping (with its time) at each of `times`.
    Schedule_c* timed(const char* name, std::initializer_list<unsigned> times,
                      unsigned repeat = 0) {
        Schedule_c* s = newSchedule(repeat);
        Agent* a = Agent::make(zone, name);
        for (unsigned t : times)
            s->at_createActionTo_message(t, a, MSG("stepTimed"));
        return s;
    }
    // A schedule that terminates the run at `t`.
    Schedule_c* endAt(unsigned t) {
        Schedule_c* s = newSchedule();
        s->at_createActionTo_message(t, Agent::make(zone, "end"), MSG("terminateTop"));
        return s;
    }
};

TEST_F(CohortTest, SchedulesMergeByTime) {
    CCohortProcess* k = newCohort();
    Activity_c* top = k->activateIn(nullptr);
    EXPECT_EQ(top->getStatus(), Initialized);
    EXPECT_EQ(k->getActivity(), top);
    timed("a", {2, 5})->activateIn(k);
    timed("b", {3})->activateIn(k);
    EXPECT_EQ(top->run(), Completed);
    EXPECT_EQ(joinedLog(), "a@2 b@3 a@5");
    top->drop();
    EXPECT_EQ(k->getActivity(), nullptr);
    k->drop();
}

TEST_F(CohortTest, EqualTimesRunInActivationOrder) {
    for (bool pFirst : {true, false}) {
        eventLog().clear();
        CCohortProcess* k = newCohort();
        Activity_c* top = k->activate();
        Schedule_c* p = timed("p", {0}, 1);
        Schedule_c* q = timed("q", {0}, 1);
        (pFirst ? p : q)->activateIn(k);
        (pFirst ? q : p)->activateIn(k);
        endAt(2)->activateIn(k);
        EXPECT_EQ(top->run(), Completed);
        EXPECT_EQ(joinedLog(), pFirst ? "p@0 q@0 p@1 q@1 p@2 q@2 end:terminate"
                                      : "q@0 p@0 q@1 p@1 q@2 p@2 end:terminate");
        top->drop();
        k->drop();
    }
}

TEST_F(CohortTest, ModelNestedInObserverStepsAsOneUnit) {
    for (bool modelFirst : {true, false}) {
        eventLog().clear();
        auto* observer = cohort::create<Cohort>(zone);
        auto* model = cohort::create<TwoStepModel>(zone);
        model->buildObjects();
        model->buildActions();
        // Agents and plans live in the container's internal zone.
        EXPECT_EQ(model->first->getZone(), model->getInternalZone());
        EXPECT_EQ(model->firstSchedule->getZone(), model->getInternalZone());
        Activity_c* top = observer->activateIn(nullptr);
        Schedule_c* display = timed("d", {0}, 1);
        if (modelFirst) model->activateIn(observer);
        display->activateIn(observer);
        if (!modelFirst) model->activateIn(observer);
        endAt(1)->activateIn(observer);
        EXPECT_EQ(top->run(), Completed);
        EXPECT_EQ(joinedLog(), modelFirst ? "m1@0 m2@0 d@0 m1@1 m2@1 d@1 end:terminate"
                                          : "d@0 m1@0 m2@0 d@1 m1@1 m2@1 end:terminate");
        top->drop();
        EXPECT_EQ(model->getActivity(), nullptr);
        model->drop();
        observer->drop();
    }
}

TEST_F(CohortTest, BareCohort) {
    auto* k = cohort::create<Cohort>(zone);
    EXPECT_EQ(k->buildObjects(), k);
    EXPECT_EQ(k->buildActions(), k);
    EXPECT_EQ(k->getActivity(), nullptr);
    id top = k->perform_with(MSG("activateIn:"), nullptr);
    EXPECT_EQ(top, k->getActivity());
    EXPECT_EQ(static_cast<Activity_c*>(top)->getStatus(), Initialized);
    EXPECT_EQ(top->perform(MSG("run")), Completed);
    EXPECT_EQ(top->perform(MSG("getCohort")), k);
    // Dropping the container drops its activity.
    k->drop();
}

} // namespace
} // namespace cohort::test
