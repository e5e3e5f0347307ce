// Activation orders: merge actions due at one time, keyed by the activation
// number of the activity each runs, whatever order they were added in.
#include "ActivityTestSupport.h"

#include "activity/ActivationOrder.h"

namespace cohort::test {
namespace {

// Stands for a model container's merge action: runs nothing, logs the
// activation number it is keyed by.
struct MergeStandIn : CAction {
    COHORT_CLASS(MergeStandIn, CAction)
    ScheduleActivity_c* runs = nullptr;
    ScheduleActivity_c* mergedActivity() const override { return runs; }
    void performAction(Activity_c*) override {
        eventLog().push_back("m" + std::to_string(runs->activationNumber));
    }
};
COHORT_DEFINE_CLASS(MergeStandIn) {}

class ActivationOrderTest : public ActivityTest {
  protected:
    std::vector<Activity_c*> activities;

    MergeStandIn* mergeFor(int activationNumber) {
        auto* a = static_cast<ScheduleActivity_c*>(newSchedule()->activate());
        a->activationNumber = activationNumber;
        activities.push_back(a);
        auto* m =
            static_cast<MergeStandIn*>(zone->allocIVarsComponent(MergeStandIn::classRecord()));
        m->runs = a;
        return m;
    }
    Schedule_c* syncSchedule() {
        auto* s = static_cast<Schedule_c*>(
            CreateDrop_s::createBegin(static_cast<Class*>(Schedule), zone));
        s->setConcurrentGroupType(ActivationOrder);
        return static_cast<Schedule_c*>(s->createEnd());
    }
    void TearDown() override {
        for (Activity_c* a : activities)
            a->drop();
        ActivityTest::TearDown();
    }
};

TEST_F(ActivationOrderTest, MergesRunInActivationOrderAndLeaveByTheirKey) {
    Schedule_c* sync = syncSchedule();
    MergeStandIn* m0 = mergeFor(0);
    MergeStandIn* m1 = mergeFor(1);
    MergeStandIn* m2 = mergeFor(2);
    for (CAction* m :
         {static_cast<CAction*>(m2), static_cast<CAction*>(m0), static_cast<CAction*>(m1)})
        sync->insertAction(4, m);
    auto* entry = dynamic_cast<ActionConcurrent_c*>(sync->at(reinterpret_cast<id>(uintptr_t{4})));
    ASSERT_NE(entry, nullptr);
    auto* order = dynamic_cast<ActivationOrder_c*>(entry->concurrentGroup);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->getCount(), 3u);
    for (CAction* m :
         {static_cast<CAction*>(m0), static_cast<CAction*>(m1), static_cast<CAction*>(m2)}) {
        EXPECT_EQ(m->owner, order);
        EXPECT_EQ(m->scheduleKey, 4u); // the schedule's time, not the key in the group
    }

    // Removed through the schedule: the group takes it out by its key; the
    // emptied group would stay.
    EXPECT_EQ(sync->remove(m1), m1);
    EXPECT_EQ(m1->owner, nullptr);
    EXPECT_EQ(order->remove(m1), nullptr); // not there any more
    EXPECT_EQ(order->getCount(), 2u);
    EXPECT_EQ(order->perform(MSG("_getEmptyActionConcurrent_")), nullptr);
    m1->release();

    Activity_c* run = sync->activate();
    EXPECT_EQ(run->run(), Completed);
    EXPECT_EQ(joinedLog(), "m0 m2");
    run->drop();
}

TEST_F(ActivationOrderTest, RefusesWhatIsNotItsOwn) {
    auto* order = static_cast<ActivationOrder_c*>(createWith(ActivationOrder, zone));
    Agent* a = Agent::make(zone, "a");
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    id plain = g->createActionTo_message(a, MSG("step"));
    EXPECT_DEATH(order->perform_with(MSG("addLast:"), plain),
                 "> an activation order holds merge actions, not ActionTo_0");
    EXPECT_EQ(order->perform_with(MSG("remove:"), plain), nullptr);

    MergeStandIn* first = mergeFor(3);
    MergeStandIn* same = mergeFor(3);
    order->perform_with(MSG("addLast:"), first);
    EXPECT_DEATH(order->perform_with(MSG("addLast:"), same),
                 "> activation order already holds a merge action for activation number 3");
    Schedule_c* other = syncSchedule();
    other->insertAction(1, same);
    EXPECT_DEATH(order->perform_with(MSG("addLast:"), same),
                 "> addLast: the action belongs to a plan already");
    EXPECT_EQ(order->perform_with(MSG("remove:"), first), first);
    first->release();
}

} // namespace
} // namespace cohort::test
