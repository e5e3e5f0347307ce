// A for-each walk over a list sends from member to member in a loop of its
// own while no break function is set. Whatever a member's step does to the
// list, the action or the run, that loop must give what the run loop gives
// member by member (a break function that never breaks keeps every member
// in the loop), over members in the order they were made and scattered.
#include "ActivityTestSupport.h"

#include <functional>
#include <utility>

namespace cohort::test {

// Logs its name; the member chosen makes the case's edit from inside its
// step, once.
class Member : public CreateDrop {
    COHORT_CLASS(Member, CreateDrop)

    char name[8] = {};
    void step();
    void stepAgain(); // logs name'
};

COHORT_DEFINE_CLASS(Member) {
    c.method<&Member::step>("step");
    c.method<&Member::stepAgain>("stepAgain");
}

namespace {

struct Edit {
    Member* by = nullptr;
    std::function<void(Member*)> make;
} edit;

} // namespace

void Member::step() {
    eventLog().push_back(name);
    if (this == edit.by && edit.make) std::exchange(edit.make, nullptr)(this);
}

void Member::stepAgain() {
    eventLog().push_back(std::string(name) + "'");
}

namespace {

constexpr int Count = 40;

// The list walked, its for-each action and the plan that holds it.
struct Walk {
    List_any* list = nullptr;
    ActionTo_0* each = nullptr;
    id plan = nullptr;
    std::vector<Member*> members; // in list order
};

class MemberWalkTest : public ActivityTest, public ::testing::WithParamInterface<bool> {
  protected:
    Member* newMember(const char* name) {
        auto* m = cohort::create<Member>(zone);
        std::snprintf(m->name, sizeof m->name, "%s", name);
        return m;
    }
    // Members made one after the other; scattered: listed every 7th of
    // them round and round, far apart in memory.
    Walk build(bool scattered) {
        Walk w;
        std::vector<Member*> made;
        for (int i = 0; i < Count; ++i)
            made.push_back(newMember(("m" + std::to_string(i)).c_str()));
        w.list = newList();
        for (int i = 0; i < Count; ++i) {
            Member* m = made[scattered ? i * 7 % Count : i];
            w.list->addLast(m);
            w.members.push_back(m);
        }
        w.plan = newGroup();
        w.each = static_cast<ActionTo_0*>(
            static_cast<ActionGroup_c*>(w.plan)->createActionForEach_message(w.list, MSG("step")));
        return w;
    }
    // One perform of the plan: its log, with the status it ended in.
    std::vector<std::string> runOnce(const Walk& w, bool plain) {
        eventLog().clear();
        Activity_c* run = static_cast<ActionGroup_c*>(w.plan)->activate();
        if (plain) run->breakFunction = &neverBreak;
        Symbol_c* status = run->run();
        while (status == Stopped) {
            eventLog().push_back("stopped");
            status = run->run();
        }
        eventLog().push_back(status == Completed ? "completed" : "ended otherwise");
        run->drop();
        return eventLog();
    }
};

TEST_P(MemberWalkTest, EditsFromAMembersStepShowAsInTheRunLoop) {
    // What the log shows right after the editing member's name.
    using After = std::function<std::string(const Walk&)>;
    auto member = [](int i) {
        return [i](const Walk& w) { return std::string(w.members[i]->name); };
    };
    auto text = [](const char* t) { return [t](const Walk&) { return std::string(t); }; };
    struct Case {
        const char* name;
        std::function<void(Walk&, Member*)> make;
        After after;
    };
    const Case cases[] = {
        {"leaves", [](Walk& w, Member* m) { w.list->remove(m), m->drop(); }, member(21)},
        {"removes the next",
         [](Walk& w, Member*) { w.list->remove(w.members[21]), w.members[21]->drop(); },
         member(22)},
        {"removes the first",
         [](Walk& w, Member*) { static_cast<Member*>(w.list->removeFirst())->drop(); }, member(21)},
        {"adds at both ends",
         [this](Walk& w, Member*) {
             w.list->addFirst(newMember("front"));
             w.list->addLast(newMember("back"));
         },
         member(21)},
        {"moves the last to the front",
         [](Walk& w, Member*) { w.list->addFirst(w.list->removeLast()); }, member(21)},
        {"empties the list", [](Walk& w, Member*) { w.list->removeAll(); }, text("completed")},
        {"drops the list", [](Walk& w, Member*) { w.list->drop(); }, text("completed")},
        // (The walk under way keeps the message it started with.)
        {"changes the message",
         [](Walk& w, Member*) { w.each->setMessageSelector(MSG("stepAgain")); }, member(21)},
        {"stops the run", [](Walk&, Member*) { getTopLevelActivity()->stop(); }, text("stopped")},
        // (A terminated run completes at once.)
        {"terminates the run", [](Walk&, Member*) { getTopLevelActivity()->terminate(); },
         text("completed")},
    };
    bool scattered = GetParam();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> logs[2];
        std::string after, editor;
        for (bool plain : {false, true}) {
            Walk w = build(scattered);
            after = k.after(w);
            editor = w.members[Count / 2]->name;
            // Two performs first: the second one keeps the walk order of
            // scattered members; the edit comes in the third, in the middle.
            runOnce(w, plain);
            runOnce(w, plain);
            edit = {w.members[Count / 2], [&](Member* m) { k.make(w, m); }};
            logs[plain] = runOnce(w, plain);
            std::vector<std::string> next = runOnce(w, plain);
            logs[plain].insert(logs[plain].end(), next.begin(), next.end());
            EXPECT_FALSE(edit.make) << "the edit was not made";
            edit = {};
        }
        EXPECT_EQ(logs[0], logs[1]);
        auto at = std::find(logs[0].begin(), logs[0].end(), editor);
        ASSERT_NE(at, logs[0].end());
        EXPECT_EQ(*(at + 1), after);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MemberWalkTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Scattered" : "InOrder"; });

} // namespace
} // namespace cohort::test
