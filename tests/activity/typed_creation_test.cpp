// The creation shorthands and the action-creating messages answer their real
// C++ class, so a model uses them without a cast; code that casts them keeps
// compiling; every object drops through `id`.
#include <type_traits>

#include "ActivityTestSupport.h"
#include "defobj/LiveObjects.h"

namespace cohort::test {
namespace {

// What an expression answers, checked at compile time (not run).
#define ANSWERS(Class, expression)                                                                 \
    static_assert(std::is_same_v<decltype(expression), Class*>, #expression)

TEST_F(ActivityTest, CreationShorthandsAnswerTheirClass) {
    List_any* list = createWith(List, zone);
    Set_c* set = createWith(Set, zone);
    Map_c* map = createWith(Map, zone);
    ActionGroup_c* group = createWith(ActionGroup, zone);
    ConcurrentGroup_c* concurrent = createWith(ConcurrentGroup, zone);
    Schedule_c* schedule = createWith(Schedule, zone);
    ConcurrentSchedule_c* concurrentSchedule = createWith(ConcurrentSchedule, zone);
    CCohortProcess* container = createWith(CohortProcess, zone);
    Zone_c* inner = createWith(Zone, zone);
    // (An ordered set needs its member location before createEnd: the
    // handle's answer is typed all the same, OrderedSet_c*.)
    ANSWERS(OrderedSet_c, createWith(OrderedSet, zone));
    // Each really is of that class (or one derived from it).
    struct Made {
        id object;
        Class* expected;
    } made[] = {
        {list, List_any::classRecord()},
        {set, Set_c::classRecord()},
        {map, Map_c::classRecord()},
        {group, ActionGroup_c::classRecord()},
        {concurrent, ConcurrentGroup_c::classRecord()},
        {schedule, Schedule_c::classRecord()},
        {concurrentSchedule, ConcurrentSchedule_c::classRecord()},
        {container, CCohortProcess::classRecord()},
        {inner, Zone_c::classRecord()},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.expected->name);
        EXPECT_TRUE(m.object->isKindOf(m.expected)) << m.object->getClass()->name;
    }
    // The typed results are used as such: no cast before a C++ call.
    list->addLast(Agent::make(zone, "a"));
    EXPECT_EQ(list->getCount(), 1u);
    schedule->at_createActionForEach_message(0, list, MSG("step"));
    group->createActionTo_message(list->getFirst(), MSG("step"));
    schedule->at_createAction(1, group);
    Activity_c* run = schedule->activate();
    run->run();
    run->drop();
    EXPECT_EQ(joinedLog(), "a a");
}

TEST_F(ActivityTest, ActionCreatingMessagesAnswerTheirClass) {
    Schedule_c* s = newSchedule();
    auto* g = static_cast<ActionGroup_c*>(newGroup());
    List_any* agents = newList();
    id a = Agent::make(zone, "a");
    agents->addLast(a);
    auto f = reinterpret_cast<ActionFunction>(&noteCall);
    // One per arity and kind, for schedules (at: t) and groups alike.
    ANSWERS(ActionCall_0, s->at_createActionCall(0, f));
    ANSWERS(ActionCall_1, s->at_createActionCall_(0, f, a));
    ANSWERS(ActionCall_2, g->createActionCall__(f, a, a));
    ANSWERS(ActionCall_3, g->createActionCall___(f, a, a, a));
    ANSWERS(ActionTo_0, s->at_createActionTo_message(0, a, MSG("step")));
    ANSWERS(ActionTo_1, s->createActionTo_message_(a, MSG("stepWith:"), a));
    ANSWERS(ActionTo_2, g->createActionTo_message__(a, MSG("x::"), a, a));
    ANSWERS(ActionTo_3, s->at_createActionTo_message___(0, a, MSG("x:::"), a, a, a));
    ANSWERS(ActionForEach_0, g->createActionForEach_message(agents, MSG("step")));
    ANSWERS(ActionForEach_1, s->at_createActionForEach_message_(0, agents, MSG("x:"), a));
    ANSWERS(ActionForEach_2, g->createActionForEach_message__(agents, MSG("x::"), a, a));
    ANSWERS(ActionForEach_3, s->createActionForEach_message___(agents, MSG("x:::"), a, a, a));
    ANSWERS(ActionTo_0, s->at_createAction(0, g));
    ANSWERS(ActionTo_0, g->createAction(newGroup()));
    // The checks above do not run their expressions: these do, and the
    // action is what its static type says.
    ActionForEach_0* each = s->at_createActionForEach_message(0, agents, MSG("step"));
    each->setDefaultOrder(Randomized);
    EXPECT_EQ(defaultOrderOf(each->bits), Randomized);
    EXPECT_EQ(each->getClass(), ActionForEach_0::classRecord());
    ActionTo_2* two = g->createActionTo_message__(a, MSG("x::"), a, a);
    EXPECT_EQ(two->getClass(), ActionTo_2::classRecord());
    EXPECT_EQ(two->getArg2(), a);
    ActionCall_1* call = s->at_createActionCall_(3, f, a);
    EXPECT_EQ(call->getFunctionPointer(), f);
}

// Code written when these answered `id` compiles and works as before.
TEST_F(ActivityTest, CastingCodeStillCompiles) {
    auto* list = static_cast<List_any*>(createWith(List, zone));
    auto* schedule = static_cast<Schedule_c*>(createWith(Schedule, zone));
    id plain = createWith(List, zone);
    auto* each = static_cast<ActionForEach_0*>(
        schedule->at_createActionForEach_message(0, list, MSG("step")));
    id action = schedule->createActionTo_message(list, MSG("getCount"));
    auto* fresh = static_cast<Map_c*>(CreateDrop_s::createBegin(static_cast<Class*>(Map), zone));
    fresh = static_cast<Map_c*>(fresh->createEnd());
    // Handles are still objects: sent to, compared, passed as ids.
    id byMessage = List->perform_with(MSG("create:"), zone);
    id handle = Schedule;
    EXPECT_TRUE(List && handle == Schedule && handle != List);
    EXPECT_TRUE(plain->isKindOf(static_cast<Class*>(List)));
    for (id made : {plain, byMessage, static_cast<id>(fresh), action, static_cast<id>(each)})
        EXPECT_NE(made, nullptr);
    // A creator (a customized type) still answers an id.
    id creator = List->perform_with(MSG("customizeBegin:"), zone);
    creator = creator->perform(MSG("customizeEnd"));
    static_assert(std::is_same_v<decltype(createWith(creator, zone)), id>);
    EXPECT_TRUE(createWith(creator, zone)->isKindOf(List_any::classRecord()));
}

// `drop` through id reaches the class's own drop: its refusals, its parts.
TEST_F(ActivityTest, EveryObjectDropsThroughId) {
    id list = createWith(List, zone);
    id agent = Agent::make(zone, "a");
    static_cast<List_any*>(list)->addLast(agent);
    id schedule = newSchedule();
    id action =
        static_cast<Schedule_c*>(schedule)->at_createActionTo_message(0, agent, MSG("step"));
    // An action its plan still holds refuses, as its own drop says.
    EXPECT_DEATH(action->drop(), "cannot drop an action that an action plan still holds");
    list->drop();
    EXPECT_FALSE(isLiveObject(list));
    agent->drop();
    schedule->drop(); // with its action
    id inner = createWith(Zone, zone);
    id member = createWith(Set, inner);
    inner->drop(); // with its members
    EXPECT_FALSE(isLiveObject(member));
    // What lives for the whole run refuses.
    id cls = List_any::classRecord();
    EXPECT_DEATH(cls->drop(), "lives for the whole run");
}

} // namespace
} // namespace cohort::test
