// StepModel: a step runs the model's walks in the order they were added
// (at random or in order, the model handed to one-argument messages, and
// found by runningModel by the others), then the model's own step; runSteps counts steps; the
// model's draws and random orders follow its own seed whatever else draws from the default objects;
// COHORT_IVARS registers parameters by name.
#include <algorithm>
#include <climits>
#include <numeric>
#include <vector>

#include "ExamplesSupport.h"
#include "model/StepModel.h"

using namespace cohort;

namespace {

class Tiny;

std::vector<int> ticks;   // what the walkers' tick sends leave
Tiny* tickedIn = nullptr; // the running model their last tick saw

class Walker : public CohortObject {
    COHORT_CLASS(Walker, CohortObject)
    int n = 0;
    void step(Tiny* model);
    void tick();
};

class Tiny : public StepModel {
    COHORT_CLASS(Tiny, StepModel)
    unsigned count = 6;
    int label = 0;
    List_any* walkers = nullptr;
    std::vector<int> log; // each step: the walkers at random, then -1

    id buildObjects() override {
        walkers = static_cast<List_any*>(createWith(List, this));
        for (unsigned i = 0; i < count; ++i) {
            auto* w = cohort::create<Walker>(this);
            w->n = static_cast<int>(i);
            walkers->addLast(w);
        }
        eachAtRandom(walkers, MSG("step:"));
        eachInOrder(walkers, MSG("tick"));
        return this;
    }
    void step() override { log.push_back(-1); }
};

void Walker::step(Tiny* model) {
    model->log.push_back(n);
}
void Walker::tick() {
    ticks.push_back(n);
    tickedIn = runningModel<Tiny>();
}

// Tiny with C++ functions for its messages: a lambda walked at random, and
// a member function of the model in order.
class TinyByFunctions : public StepModel {
    COHORT_CLASS(TinyByFunctions, StepModel)
    List_any* walkers = nullptr;
    std::vector<int> log;

    id buildObjects() override {
        walkers = createWith(List, this);
        for (int i = 0; i < 6; ++i) {
            auto* w = cohort::create<Walker>(this);
            w->n = i;
            walkers->addLast(w);
        }
        eachAtRandom(walkers, [this](Walker* w) { log.push_back(w->n); });
        eachInOrder(walkers, &TinyByFunctions::tick);
        return this;
    }
    void tick(Walker* w) { ticks.push_back(w->n); }
    bool isEven(Walker* w) { return w->n % 2 == 0; }
    void step() override { log.push_back(-1); }
};

} // namespace

COHORT_DEFINE_CLASS(TinyByFunctions) {}
COHORT_DEFINE_CLASS(Walker) {
    c.method<&Walker::step>("step:");
    c.method<&Walker::tick>("tick");
}
COHORT_DEFINE_CLASS(Tiny) {
    COHORT_IVARS(count, label);
}

namespace {

class StepModelTest : public ::testing::Test {
  protected:
    Zone_c* zone = nullptr;
    void SetUp() override {
        examples::startToolkit();
        zone = static_cast<Zone_c*>(createWith(Zone, globalZone));
        ticks.clear();
    }
    void TearDown() override { zone->drop(); }

    Tiny* built(uint32_t seed) {
        auto* m = cohort::create<Tiny>(zone);
        m->reseed(seed);
        m->buildObjects();
        m->buildActions();
        return m;
    }
};

TEST_F(StepModelTest, AStepRunsTheWalksInTheirOrderThenTheModelsStep) {
    Tiny* m = built(3);
    m->runSteps(3);
    EXPECT_EQ(m->getStepsDone(), 3u);
    m->runSteps(0);
    m->runSteps(2);
    ASSERT_EQ(m->getStepsDone(), 5u);
    ASSERT_EQ(m->log.size(), 5u * 7);
    std::vector<int> identity(6), inOrder;
    std::iota(identity.begin(), identity.end(), 0);
    bool shuffled = false;
    for (unsigned s = 0; s < 5; ++s) {
        std::vector<int> walk(m->log.begin() + 7 * s, m->log.begin() + 7 * s + 6);
        EXPECT_EQ(m->log[7 * s + 6], -1) << "the model's step comes last";
        shuffled |= walk != identity;
        std::sort(walk.begin(), walk.end());
        EXPECT_EQ(walk, identity) << "each walker once in step " << s;
        inOrder.insert(inOrder.end(), identity.begin(), identity.end());
    }
    EXPECT_TRUE(shuffled);
    EXPECT_EQ(ticks, inOrder);
    // A message without the model finds it running, and nothing outside.
    EXPECT_EQ(tickedIn, m);
    EXPECT_EQ(runningCohort(), nullptr);
}

TEST_F(StepModelTest, TheModelsRunFollowsItsOwnSeedAlone) {
    Tiny* a = built(7);
    a->runSteps(4);
    Tiny* b = built(7);
    for (int s = 0; s < 4; ++s) {
        defaultUniformUnsignedDist->getUnsignedWithMin_withMax(0, 1000); // others draw
        b->runSteps(1);
    }
    EXPECT_EQ(a->log, b->log);
    Tiny* c = built(8);
    c->runSteps(4);
    EXPECT_NE(a->log, c->log);
    // Two models made side by side, not reseeded, draw differently.
    Tiny* twins[2];
    for (Tiny*& t : twins) {
        t = cohort::create<Tiny>(zone);
        t->buildObjects();
        t->buildActions();
        t->runSteps(4);
    }
    EXPECT_NE(twins[0]->log, twins[1]->log);

    // Its draws, in range and from its seed.
    a->reseed(11), b->reseed(11);
    for (int i = 0; i < 200; ++i) {
        unsigned k = a->below(5);
        int j = a->between(-2, 2);
        double u = a->uniform();
        ASSERT_LT(k, 5u);
        ASSERT_TRUE(j >= -2 && j <= 2);
        ASSERT_TRUE(u >= 0 && u < 1);
        ASSERT_EQ(k, b->below(5));
        ASSERT_EQ(j, b->between(-2, 2));
        ASSERT_EQ(u, b->uniform());
    }
    EXPECT_EQ(a->between(5, 5), 5);
    EXPECT_EQ(a->below(1), 0u);
    a->between(INT_MIN, INT_MAX); // the whole range, without overflow
}

// A walk of a C++ function runs as the walk of a message would, in the same
// orders from the same seed; counting reads the members as the test's
// class; a member of another class is refused, never read as one.
TEST_F(StepModelTest, WalksAndCountsOfCppFunctionsReadMembersAsTheirClass) {
    Tiny* byMessage = built(5);
    byMessage->runSteps(3);
    const std::vector<int> ticksByMessage = ticks;
    ticks.clear();
    auto* byFunction = cohort::create<TinyByFunctions>(zone);
    byFunction->reseed(5);
    byFunction->buildObjects();
    byFunction->buildActions();
    byFunction->runSteps(3);
    EXPECT_EQ(byFunction->log, byMessage->log);
    EXPECT_EQ(ticks, ticksByMessage);

    List_any* walkers = byFunction->walkers;
    EXPECT_EQ(countWhere(walkers, [](Walker* w) { return w->n > 3; }), 2u);
    EXPECT_DOUBLE_EQ(fractionWhere(walkers, byFunction, &TinyByFunctions::isEven), 0.5);
    EXPECT_EQ(fractionWhere(createWith(List, zone), [](Walker*) { return true; }), 0.0);

    walkers->addLast(byMessage); // a model among the walkers
    EXPECT_DEATH(byFunction->runSteps(1), "a walk's function takes Walker, not the member Tiny");
    EXPECT_DEATH(countWhere(walkers, [](Walker* w) { return w->n > 3; }),
                 "a walk's function takes Walker, not the member Tiny");
    EXPECT_DEATH(byMessage->eachInOrder(walkers, &TinyByFunctions::tick),
                 "a walk of TinyByFunctions's function added to the model Tiny");
}

TEST_F(StepModelTest, ParametersAreRegisteredByNameAndWalksTakeAtMostOneArgument) {
    Tiny* m = built(1);
    auto offsetOf = [m](const void* field) {
        return static_cast<size_t>(static_cast<const char*>(field) - reinterpret_cast<char*>(m));
    };
    Class* record = Tiny::classRecord();
    ASSERT_NE(record->findIvar("count"), nullptr);
    ASSERT_NE(record->findIvar("label"), nullptr);
    EXPECT_EQ(record->findIvar("count")->offset, offsetOf(&m->count));
    EXPECT_EQ(record->findIvar("label")->offset, offsetOf(&m->label));
    EXPECT_DEATH(m->eachAtRandom(m->walkers, MSG("step:with:")), "at most one argument");
}

} // namespace
