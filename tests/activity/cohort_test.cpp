// Model containers: schedules merged by time into their container's clock,
// activation order at equal times, nested containers, keep-empty revival,
// termination, the drop notifications between a container and its
// activity, the container as a zone, and the errors.
#include "ActivityTestSupport.h"
#include "objectbase/Cohort.h"
#include "objectbase/ProbeLibrary.h"
#include "objectbase/ProbeMap.h"

namespace cohort::test {

// A model as modellers write one: agents made in the container, two
// schedules stepping every time unit, activated in the container in order.
class TwoStepModel : public Cohort {
    COHORT_CLASS(TwoStepModel, Cohort)

    Agent* first = nullptr;
    Agent* second = nullptr;
    Schedule_c* firstSchedule = nullptr;
    Schedule_c* secondSchedule = nullptr;

    // Calls the base build first, then makes both agents with the container itself as their zone,
    // so they land in its internal zone, as the nested-model test checks.
    id buildObjects() override {
        Cohort::buildObjects();
        first = Agent::make(this, "m1");
        second = Agent::make(this, "m2");
        return this;
    }
    // Must follow buildObjects: everyStep reads first and second, which stay null until the agents
    // are made.
    id buildActions() override {
        Cohort::buildActions();
        firstSchedule = everyStep(first);
        secondSchedule = everyStep(second);
        return this;
    }
    // The base activation has to come first: activating a schedule in a container that has no
    // activity yet dies with "requested cohort context has not yet been activated". Activating
    // firstSchedule before secondSchedule gives m1 the lower activation number, so m1 steps before
    // m2 at each shared time.
    Activity_c* activateIn(id context) override {
        Cohort::activateIn(context);
        firstSchedule->activateIn(this);
        secondSchedule->activateIn(this);
        return getActivity();
    }
    // The schedule is made in this container with a repeat interval of 1, passed as an integer
    // cast to id. Its single action at 0 then fires at 0, 1, 2 and so on.
    Schedule_c* everyStep(Agent* agent) {
        auto* s = static_cast<Schedule_c*>(Schedule->perform_with_with(
            MSG("create:setRepeatInterval:"), this, reinterpret_cast<id>(uintptr_t{1})));
        s->at_createActionTo_message(0, agent, MSG("stepTimed"));
        return s;
    }
};

COHORT_DEFINE_CLASS(TwoStepModel) {}

// A model with one plan, activated in it when the model is.
class OneShotModel : public Cohort {
    COHORT_CLASS(OneShotModel, Cohort)

    Schedule_c* plan = nullptr;

    // plan must be set before activation; the test that uses this model assigns it right after
    // creating the model.
    Activity_c* activateIn(id context) override {
        Cohort::activateIn(context);
        plan->activateIn(this);
        return getActivity();
    }
};

COHORT_DEFINE_CLASS(OneShotModel) {}

namespace {

class CohortTest : public ActivityTest {
  protected:
    // Runs the two build phases in the order TwoStepModel needs, objects before actions.
    TwoStepModel* newModel() {
        auto* model = cohort::create<TwoStepModel>(zone);
        model->buildObjects();
        model->buildActions();
        return model;
    }
    CCohortProcess* newCohort() {
        return static_cast<CCohortProcess*>(createWith(CohortProcess, zone));
    }
    // A schedule of `name` stepping (with its time) at each of `times`.
    Schedule_c* timed(const char* name, std::initializer_list<unsigned> times,
                      unsigned repeat = 0) {
        // With the default repeat of 0 each time fires once. The expected logs show stepTimed
        // logging "name@time", such as "a@2".
        Schedule_c* s = newSchedule(repeat);
        Agent* a = Agent::make(zone, name);
        for (unsigned t : times)
            s->at_createActionTo_message(t, a, MSG("stepTimed"));
        return s;
    }
    // A schedule that terminates the run at `t`.
    Schedule_c* endAt(unsigned t) {
        Schedule_c* s = newSchedule();
        // The expected logs show terminateTop logging "end:terminate" and ending the top-level run
        // as Completed.
        s->at_createActionTo_message(t, Agent::make(zone, "end"), MSG("terminateTop"));
        return s;
    }
};

TEST_F(CohortTest, SchedulesMergeByTime) {
    CCohortProcess* k = newCohort();
    // A null context makes a top-level activity. It stays Initialized until run.
    Activity_c* top = k->activateIn(nullptr);
    EXPECT_EQ(top->getStatus(), Initialized);
    EXPECT_EQ(k->getActivity(), top);
    timed("a", {2, 5})->activateIn(k);
    timed("b", {3})->activateIn(k);
    EXPECT_EQ(top->run(), Completed);
    // Trace: a is due at 2 and 5 and b at 3, so the merged clock gives a@2 b@3 a@5.
    EXPECT_EQ(joinedLog(), "a@2 b@3 a@5");
    top->drop();
    // Dropping the activity clears the container's pointer to it.
    EXPECT_EQ(k->getActivity(), nullptr);
    k->drop();
}

TEST_F(CohortTest, EqualTimesRunInActivationOrder) {
    // p is created before q in both passes, so only activation order can flip the log.
    for (bool pFirst : {true, false}) {
        eventLog().clear();
        CCohortProcess* k = newCohort();
        Activity_c* top = k->activate();
        Schedule_c* p = timed("p", {0}, 1);
        Schedule_c* q = timed("q", {0}, 1);
        (pFirst ? p : q)->activateIn(k);
        (pFirst ? q : p)->activateIn(k);
        // The end schedule is activated last, so at time 2 both p and q step before the run
        // terminates.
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
        TwoStepModel* model = newModel();
        // Agents and plans live in the container's internal zone.
        EXPECT_EQ(model->first->getZone(), model->getInternalZone());
        EXPECT_EQ(model->firstSchedule->getZone(), model->getInternalZone());
        Activity_c* top = observer->activateIn(nullptr);
        Schedule_c* display = timed("d", {0}, 1);
        // The model's single merge entry in the observer carries both m1 and m2, so they stay
        // adjacent and come before or after d as a unit.
        if (modelFirst) model->activateIn(observer);
        display->activateIn(observer);
        if (!modelFirst) model->activateIn(observer);
        endAt(1)->activateIn(observer);
        EXPECT_EQ(top->run(), Completed);
        EXPECT_EQ(joinedLog(), modelFirst ? "m1@0 m2@0 d@0 m1@1 m2@1 d@1 end:terminate"
                                          : "d@0 m1@0 m2@0 d@1 m1@1 m2@1 end:terminate");
        top->drop();
        // Dropping the observer's top activity also drops the nested model's activity.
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
    // Sent as a message, activateIn: still returns the activity the container keeps.
    id top = k->perform_with(MSG("activateIn:"), nullptr);
    EXPECT_EQ(top, k->getActivity());
    EXPECT_EQ(static_cast<Activity_c*>(top)->getStatus(), Initialized);
    EXPECT_EQ(top->perform(MSG("run")), Completed);
    // The activity reports its container through getCohort.
    EXPECT_EQ(top->perform(MSG("getCohort")), k);
    // Probe maps as for model objects, for the container's class.
    EXPECT_EQ(k->getProbeMap(), theProbeLibrary()->getProbeMapFor(k->getClass()));
    auto* model = newModel();
    ProbeMap* complete = model->getCompleteProbeMap();
    EXPECT_EQ(complete->getProbedClass(), TwoStepModel::classRecord());
    EXPECT_NE(complete->getProbeForMessage("buildObjects"), nullptr);
    // The complete map also covers the base container's variables, so a probe for syncType is
    // found.
    EXPECT_NE(complete->getProbeForVariable("syncType"), nullptr);
    complete->drop();
    model->drop();
    // Dropping the container drops its activity.
    k->drop();
}

// What the action functions below act on.
struct Scene {
    // The free action functions below take no arguments, so they reach their targets through the
    // global scene. Each test sets the fields it needs before its run.
    Schedule_c* schedule = nullptr;
    CCohortProcess* cohort = nullptr;
    Agent* agent = nullptr;
};
Scene scene;

void insertAt3() {
    eventLog().push_back("insert@" + std::to_string(getCurrentTime()));
    // Called at time 2 while the schedule waits for its action at 6. The new action at 3 must be
    // reached before 6.
    scene.schedule->at_createActionTo_message(3, scene.agent, MSG("stepTimed"));
}
void activateInCohort() {
    eventLog().push_back("activate@" + std::to_string(getCurrentTime()));
    // Activates the schedule in a container while that container's run is already under way.
    scene.schedule->activateIn(scene.cohort);
}
void dropCohort() {
    eventLog().push_back("drop@" + std::to_string(getCurrentTime()));
    // Drops a container from inside a run. This works for a nested one that is not running its own
    // send, and dies otherwise.
    scene.cohort->drop();
}
ActionFunction fn(void (*f)()) {
    // Converts a plain or captureless-lambda function to ActionFunction, so both can go to
    // at_createActionCall.
    return f;
}

TEST_F(CohortTest, ActivationOrderGroupKeepsActivationNumbers) {
    CCohortProcess* k = newCohort();
    Activity_c* top = k->activate();
    // b and c are due at 4 first; a joins them after its turn at 1, ahead of them.
    timed("a", {1, 4})->activateIn(k);
    timed("b", {4})->activateIn(k);
    timed("c", {4})->activateIn(k);
    Schedule_c* sync = static_cast<CohortActivity_c*>(top)->getSynchronizationSchedule();
    // At 4 three schedules are due, so the entry is a concurrent action whose group is an
    // activation order.
    auto* at4 = dynamic_cast<ActionConcurrent_c*>(sync->at(reinterpret_cast<id>(uintptr_t{4})));
    ASSERT_NE(at4, nullptr);
    EXPECT_NE(dynamic_cast<ActivationOrder_c*>(at4->concurrentGroup), nullptr);
    // Only a is due at 1, so that entry is a single merge action rather than a group.
    auto* merge = static_cast<ActionMerge_c*>(sync->at(reinterpret_cast<id>(uintptr_t{1})));
    char expected[96];
    // The expected text embeds the merged schedule's address, so it is built at run time. 96 bytes
    // holds the fixed text and one pointer.
    std::snprintf(expected, sizeof expected, "[%p: Schedule_c (merge into cohort)]\n",
                  static_cast<void*>(merge->collectionOfActions));
    EXPECT_EQ(describe(merge), expected);
    EXPECT_EQ(top->run(), Completed);
    EXPECT_EQ(joinedLog(), "a@1 a@4 b@4 c@4");
    // The auto-drop synchronization schedule is empty once run.
    EXPECT_EQ(sync->getCount(), 0u);
    top->drop();
    k->drop();
}

TEST_F(CohortTest, WaitingScheduleIsRetimedAndKeptOnesRevive) {
    CCohortProcess* k = newCohort();
    Activity_c* top = k->activate();
    scene.agent = Agent::make(zone, "w");
    // Auto-drop: the schedule is empty once run, so a new time revives it.
    id proto = Schedule->perform_with(MSG("createBegin:"), zone);
    // The integer 1, cast to id, turns auto-drop on.
    proto->perform_with(MSG("setAutoDrop:"), reinterpret_cast<id>(intptr_t{1}));
    scene.schedule = static_cast<Schedule_c*>(proto->perform(MSG("createEnd")));
    // The schedule's only action is at 6, so its activity waits in the container for 6.
    scene.schedule->at_createActionTo_message(6, scene.agent, MSG("stepTimed"));
    Schedule_c* driver = newSchedule();
    // At 2 the driver adds an action at 3 to the waiting schedule, giving insert@2 w@3 w@6.
    driver->at_createActionCall(2, fn(&insertAt3));
    scene.schedule->activateIn(k);
    driver->activateIn(k);
    // Later, the emptied schedule is given a new time: its kept activity revives.
    Schedule_c* late = newSchedule();
    // By 8 the schedule has run empty. The new action at 9 must bring back the kept activity,
    // logging revive@8 w@9.
    late->at_createActionCall(
        8, fn([] {
            eventLog().push_back("revive@" + std::to_string(getCurrentTime()));
            scene.schedule->at_createActionTo_message(9, scene.agent, MSG("stepTimed"));
        }));
    late->activateIn(k);
    EXPECT_EQ(top->run(), Completed);
    EXPECT_EQ(joinedLog(), "insert@2 w@3 w@6 revive@8 w@9");
    top->drop();
    k->drop();
}

TEST_F(CohortTest, EmptyNestedContainerRevivesWhenGivenASchedule) {
    auto* observer = cohort::create<Cohort>(zone);
    CCohortProcess* inner = newCohort();
    Activity_c* top = observer->activate();
    // The inner container is activated with nothing in it.
    inner->activateIn(observer);
    scene.cohort = inner;
    scene.schedule = timed("n", {7});
    Schedule_c* driver = newSchedule();
    // At 5 a schedule due at 7 goes into the empty inner container, and the expected log shows it
    // running as n@7.
    driver->at_createActionCall(5, fn(&activateInCohort));
    driver->activateIn(observer);
    EXPECT_EQ(top->run(), Completed);
    EXPECT_EQ(joinedLog(), "activate@5 n@7");
    top->drop();
    inner->drop();
    observer->drop();
}

TEST_F(CohortTest, ScheduleActivatedDuringRunStartsAtCohortTime) {
    CCohortProcess* k = newCohort();
    Activity_c* top = k->activate();
    scene.cohort = k;
    // Times 0 and 2 repeat every 3 and are counted from activation at 7: r@7 r@9, then r@10 r@12.
    scene.schedule = timed("r", {0, 2}, 3);
    Schedule_c* driver = newSchedule();
    driver->at_createActionCall(7, fn(&activateInCohort));
    driver->activateIn(k);
    // end was activated before r, so at 13 it comes first in the activation order and terminates
    // before r's third period.
    endAt(13)->activateIn(k);
    EXPECT_EQ(top->run(), Completed);
    EXPECT_EQ(joinedLog(), "activate@7 r@7 r@9 r@10 r@12 end:terminate");
    top->drop();
    k->drop();
}

TEST_F(CohortTest, SameScheduleInTwoContainers) {
    auto* observer = cohort::create<Cohort>(zone);
    CCohortProcess* inner = newCohort();
    Activity_c* top = observer->activate();
    inner->activateIn(observer);
    Schedule_c* s = timed("s", {1, 2});
    s->activateIn(observer);
    // Each activation gets its own activity on the same schedule, so every time is logged twice.
    s->activateIn(inner);
    EXPECT_EQ(top->run(), Completed);
    EXPECT_EQ(joinedLog(), "s@1 s@1 s@2 s@2");
    top->drop();
    EXPECT_EQ(inner->getActivity(), nullptr);
    // Safe to drop only after top->drop removed both activities on it.
    s->drop(); // no activity refers to it any more
    inner->drop();
    observer->drop();
}

TEST_F(CohortTest, ContainerPerformedAsAnAction) {
    auto* model = cohort::create<OneShotModel>(zone);
    model->plan = timed("o", {0, 2});
    Schedule_c* outer = newSchedule();
    // Performing the container as an action at 1 and at 3 runs its plan on a fresh clock each
    // time, to its end.
    outer->at_createAction(1, model);
    outer->at_createAction(3, model);
    // Each performance runs the model on its own clock, to its end.
    Activity_c* run = outer->activate();
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "o@0 o@2 o@0 o@2");
    EXPECT_EQ(model->getActivity(), nullptr);
    // With no activity left between performances, _performPlan_ has nothing to run and dies.
    EXPECT_DEATH(model->_performPlan_(), "> _performPlan_: no activity is running");
    run->drop();
    model->drop();
}

TEST_F(CohortTest, StopAndResumeKeepTheOrder) {
    auto* observer = cohort::create<Cohort>(zone);
    TwoStepModel* model = newModel();
    model->second->stopAtStep = 2; // m2 stops the run in its step at 1
    // Swaps m2's timed step for a plain step at 0, which logs only "m2". Its stopAtStep then stops
    // the run during the time-1 step, before d@1.
    model->secondSchedule->remove(model->secondSchedule->getFirst());
    model->secondSchedule->at_createActionTo_message(0, model->second, MSG("step"));
    Activity_c* top = observer->activate();
    model->activateIn(observer);
    timed("d", {0}, 1)->activateIn(observer);
    endAt(3)->activateIn(observer);
    EXPECT_EQ(top->run(), Stopped);
    EXPECT_EQ(joinedLog(), "m1@0 m2 d@0 m1@1 m2");
    eventLog().clear();
    // Resuming picks up within the stopped time at d@1, keeping the order m1, m2, d at each later
    // time.
    EXPECT_EQ(top->run(), Completed);
    EXPECT_EQ(joinedLog(), "d@1 m1@2 m2 d@2 m1@3 m2 d@3 end:terminate");
    top->drop();
    model->drop();
    observer->drop();

    // Dropped while stopped inside one time's activation order: the stopped
    // activities and those still waiting go with it.
    observer = cohort::create<Cohort>(zone);
    model = newModel();
    // Stopping in the first step leaves d still waiting at time 0 when top is dropped.
    model->second->stopAtStep = 1;
    model->secondSchedule->remove(model->secondSchedule->getFirst());
    model->secondSchedule->at_createActionTo_message(0, model->second, MSG("step"));
    top = observer->activate();
    model->activateIn(observer);
    timed("d", {0}, 1)->activateIn(observer);
    EXPECT_EQ(top->run(), Stopped);
    top->drop();
    EXPECT_EQ(model->getActivity(), nullptr);
    model->drop();
    observer->drop();
}

TEST_F(CohortTest, TerminateStopsEveryWaitingActivity) {
    auto* observer = cohort::create<Cohort>(zone);
    TwoStepModel* model = newModel();
    Activity_c* top = observer->activate();
    model->activateIn(observer);
    endAt(2)->activateIn(observer);
    EXPECT_EQ(top->run(), Completed);
    EXPECT_EQ(joinedLog(), "m1@0 m2@0 m1@1 m2@1 m1@2 m2@2 end:terminate");
    // The nested model's activity is left Terminated while the top-level one reports Completed.
    EXPECT_EQ(model->getActivity()->getStatus(), Terminated);
    EXPECT_EQ(top->getStatus(), Completed);
    top->drop();
    model->drop();
    observer->drop();
}

TEST_F(CohortTest, DropNotificationsAndDropsDuringARun) {
    // Dropping the container drops its activity; dropping the activity
    // clears the container's.
    CCohortProcess* k = newCohort();
    Activity_c* top = k->activate();
    timed("x", {1})->activateIn(k);
    // The container has a live activity, and dropping the container frees it too.
    k->drop();
    EXPECT_FALSE(isLiveObject(top));

    // A nested container dropped by an action while its parent runs: its
    // activity and everything merged into it go; the parent goes on.
    auto* observer = cohort::create<Cohort>(zone);
    TwoStepModel* model = newModel();
    top = observer->activate();
    model->activateIn(observer);
    scene.cohort = model;
    Schedule_c* dropper = newSchedule();
    dropper->at_createActionCall(1, fn(&dropCohort));
    // The dropper is activated after the model, so the model's steps at 1 run before the drop, and
    // nothing of the model runs at 2.
    dropper->activateIn(observer);
    endAt(3)->activateIn(observer);
    EXPECT_EQ(top->run(), Completed);
    EXPECT_EQ(joinedLog(), "m1@0 m2@0 m1@1 m2@1 drop@1 end:terminate");
    top->drop();
    observer->drop();

    // A waiting activity dropped by an action of the same time leaves its
    // place in the activation order; the walk goes on with the next one.
    eventLog().clear();
    observer = cohort::create<Cohort>(zone);
    top = observer->activate();
    Schedule_c* killer = newSchedule();
    Schedule_c* victim = timed("v", {1, 2});
    Activity_c* victimRun = nullptr;
    killer->at_createActionTo_message(1, Agent::make(zone, "k"), MSG("step"));
    killer->activateIn(observer);
    victimRun = victim->activateIn(observer);
    timed("after", {1})->activateIn(observer);
    // This second action at 1 comes after k's step in the killer schedule. It drops victim's
    // activity before victim's turn at 1, and "after" still runs.
    killer->at_createActionCall_(
        1, reinterpret_cast<ActionFunction>(+[](id a) { static_cast<Activity_c*>(a)->drop(); }),
        victimRun);
    EXPECT_EQ(top->run(), Completed);
    EXPECT_EQ(joinedLog(), "k after@1");
    top->drop();
    victim->drop(); // no activity is left on it
    observer->drop();

    // The running container itself refuses, and so does a nested one whose
    // own schedule drops it.
    k = newCohort();
    top = k->activate();
    scene.cohort = k;
    dropper = newSchedule();
    dropper->at_createActionCall(1, fn(&dropCohort));
    dropper->activateIn(k);
    // Here the dropped container is the one whose activity is running the send.
    EXPECT_DEATH(top->run(), "> cannot drop a cohort while its activity is running");
    top->drop();
    k->drop();
    k = newCohort();
    top = k->activate();
    CCohortProcess* inner = newCohort();
    inner->activateIn(k);
    scene.cohort = inner;
    dropper = newSchedule();
    dropper->at_createActionCall(2, fn(&dropCohort));
    // The dropper sits in the inner container's own schedule, so the drop happens while the inner
    // activity is running.
    dropper->activateIn(inner);
    EXPECT_DEATH(top->run(), "> cannot drop a cohort while its activity is running");
    top->drop();
    inner->drop();
    k->drop();
}

TEST_F(CohortTest, Errors) {
    CCohortProcess* k = newCohort();
    k->activate();
    // A container already has an activity after activate.
    EXPECT_DEATH(k->activateIn(nullptr),
                 "InvalidOperation\n.*\n> Cohort has already been activated.  A cohort cannot "
                 "be activated more than\n> once.\n");
    EXPECT_DEATH(k->at_activate(1, newSchedule()), "NotImplemented");
    EXPECT_DEATH(k->at__activate(1, 1, newSchedule()), "NotImplemented");
    // A context must be null or a container.
    EXPECT_DEATH(newCohort()->activateIn(Agent::make(zone, "x")),
                 "> argument is neither nil nor a valid cohort context");
    EXPECT_DEATH(newSchedule()->activateIn(newCohort()),
                 "> requested cohort context has not yet been activated");
    // The activity is dropped before the container here.
    k->getActivity()->drop();
    k->drop();

    id proto = CohortProcess->perform_with(MSG("createBegin:"), zone);
    EXPECT_DEATH(
        proto->perform_with(MSG("setInternalTimeMultiplier:"), reinterpret_cast<id>(uintptr_t{2})),
        "NotImplemented");
    // A null zone type leaves the container with no internal zone. Every zone message to it then
    // fails with InvalidCohortZone, including Agent::make with it as zone.
    proto->perform_with(MSG("setInternalZoneType:"), nullptr);
    auto* bare = static_cast<CCohortProcess*>(proto->perform(MSG("createEnd")));
    EXPECT_EQ(bare->getInternalZone(), nullptr);
    EXPECT_EQ(bare->getInternalTimeMultiplier(), 1u);
    EXPECT_EQ(bare->getSynchronizationType(), defaultSyncScheduleType);
    const char* noZone = "InvalidCohortZone\n.*\n> zone message invalid because cohort was "
                         "created with no internal zone\n";
    EXPECT_DEATH(bare->allocIVars(Agent::classRecord()), noZone);
    EXPECT_DEATH(Agent::make(bare, "a"), noZone);
    bare->drop();

    // A model class has one class for both phases: its container checks.
    auto* model = cohort::createBegin<Cohort>(zone);
    // Model containers share one class for the create phase and the created phase, so the
    // container checks which phase it is in.
    EXPECT_DEATH(model->activateIn(nullptr), "> Cohort: activateIn: before createEnd");
    cohort::createEnd(model);
    EXPECT_DEATH(model->setInternalZoneType(nullptr),
                 "> Cohort: setInternalZoneType: is a creation option, and Cohort is created");
    EXPECT_DEATH(model->createEnd(), "> Cohort: createEnd is a creation option");
    model->drop();
}

} // namespace
} // namespace cohort::test
