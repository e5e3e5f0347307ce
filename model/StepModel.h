// StepModel: the base of a model that advances one step every time unit.
// It makes the schedule repeating every time unit and activates it, so a
// model writes only what a step does:
//
//     class Schelling : public StepModel {
//         COHORT_CLASS(Schelling, StepModel)
//         id buildActions() override {
//             eachAtRandom(people, MSG("step:")); // each person, the model at hand
//             return this;
//         }
//         void step() override { ... }           // then the model's own step
//     };
//
// A step runs the walks added with eachAtRandom and eachInOrder, in the
// order they were added, then the model's step(). A walk whose message
// takes an argument hands every member the model itself, so an agent's
// step has its model without keeping a pointer back to it.
//
// The model owns a generator, seeded from the run's seed (--seed) when the
// model is made: its random walks and its draws (below, chance, uniform)
// come from it, so nothing else that draws from the default objects
// changes its run. The first model made in a process takes the run's seed
// itself; each further one a seed made from it and the model's number, so
// models side by side (nested ones, say) do not repeat each other's draws.
//
// This header brings what a model program uses: objects, collections,
// schedules, random numbers, lattices (space/space.h) and ModelProgram.
#pragma once

#include <cstdint>
#include <cstdio> // for the results a program prints
#include <cstring>

#include "activity/activity.h"
#include "collections/collections.h"
#include "defobj/Ivars.h"
#include "defobj/MemberCall.h"
#include "objectbase/objectbase.h"
#include "random/random.h"
#include "simtools/ModelProgram.h"
#include "space/space.h"

namespace cohort {

class StepModel : public Cohort {
    COHORT_CLASS(StepModel, Cohort)

    // Made in the model, as everything below: they go with it.
    MT19937gen* generator = nullptr;
    UniformUnsignedDist* draws = nullptr; // over `generator`; the walks' shuffler
    ActionGroup_c* stepActions = nullptr; // made at the first walk added
    Schedule_c* stepSchedule = nullptr;

    id createEnd() override;
    // The generator starts again from `seed` (a test's run of many seeds).
    void reseed(uint32_t seed);

    // What the model itself does in a step, after its walks.
    virtual void step() {}
    // The steps made so far.
    unsigned getStepsDone() const { return stepsDone; }
    // Runs `n` more steps, activating the model at top level first when it
    // is not active (after buildObjects and buildActions): for tests and
    // benchmarks. A model program runs to its stopTime instead.
    void runSteps(unsigned n);

    // A list of agents whose links live in the agents (a MemberLinks field
    // of theirs, registered as an instance variable): adding and removing
    // allocate nothing and take constant time, for populations that are
    // born and die.
    template <class Agent> List_any* memberList(MemberLinks Agent::*links) {
        static_assert(sizeof(links) == sizeof(ptrdiff_t)); // holds the offset
        ptrdiff_t offset;
        std::memcpy(&offset, &links, sizeof offset);
        return makeMemberList(static_cast<int>(offset));
    }

    // Appends to the step a walk over `collection` (a list, say) sending
    // `message` to every member: in a fresh random order drawn from the
    // model's generator, or in the collection's order. A message with one
    // argument ("step:") gets the model. Answers the for-each action.
    id eachAtRandom(id collection, Sel message);
    id eachInOrder(id collection, Sel message);
    // The same calling `fn`, a C++ function of one member (a lambda taking
    // `Person*`, say), on every member: a member of another class is
    // refused with a clear error.
    //     eachAtRandom(people, [this](Person* p) { if (!isHappy(p)) move(p); });
    template <class F>
    requires requires { &std::decay_t<F>::operator(); }
    id eachAtRandom(id collection, F&& fn) {
        return randomized(
            addWalk(collection, callWithMessage(), memberCall(this, std::forward<F>(fn))));
    }
    template <class F>
    requires requires { &std::decay_t<F>::operator(); }
    id eachInOrder(id collection, F&& fn) {
        return addWalk(collection, callWithMessage(), memberCall(this, std::forward<F>(fn)));
    }
    // The same calling a member function of the model on every member:
    //     eachAtRandom(people, &Schelling::moveIfUnhappy);
    template <class Model, class Agent> id eachAtRandom(id collection, void (Model::*fn)(Agent*)) {
        return eachAtRandom(collection, callOnModel(fn));
    }
    template <class Model, class Agent> id eachInOrder(id collection, void (Model::*fn)(Agent*)) {
        return eachInOrder(collection, callOnModel(fn));
    }

    // The model's draws: a whole number from 0 to n - 1 (n at least 1), a
    // whole number from lo to hi, a double in [0, 1), true with chance p.
    // Whole numbers take the high word of a word times n, rejecting the few
    // low words that would favour some values (no division but for those).
    unsigned below(unsigned n) {
        uint64_t m = static_cast<uint64_t>(generator->getUnsignedSample()) * n;
        if (static_cast<uint32_t>(m) < n) [[unlikely]] {
            const uint32_t threshold = static_cast<uint32_t>(-n) % n;
            while (static_cast<uint32_t>(m) < threshold)
                m = static_cast<uint64_t>(generator->getUnsignedSample()) * n;
        }
        return static_cast<unsigned>(m >> 32);
    }
    int between(int lo, int hi) { // lo <= hi
        const auto from = static_cast<unsigned>(lo);
        return static_cast<int>(from + below(static_cast<unsigned>(hi) - from + 1));
    }
    double uniform() { return generator->getUnsignedSample() * 0x1p-32; }
    bool chance(double p) { return uniform() < p; }
    // An empty cell of `lattice` (a Grid2d, an AgentGrid), drawn uniformly
    // from the model's generator into (x, y); false when there is none.
    template <class Lattice> bool drawEmptyCell(const Lattice& lattice, unsigned& x, unsigned& y) {
        return randomEmptyCell(
            &lattice, [this](unsigned long n) { return below(static_cast<unsigned>(n)); }, x, y);
    }
    // Moves `agent` to an empty cell of an AgentGrid, drawn as above (or
    // puts it there when it was on none); false, and it stays, when there
    // is none.
    template <class Grid, class Agent> bool moveToEmptyCell(Grid& grid, Agent* agent) {
        unsigned x, y;
        if (!drawEmptyCell(grid, x, y)) return false;
        grid.moveTo(agent, x, y);
        return true;
    }

    // Makes the repeating schedule (the model's step comes last in it) and
    // activates it in the model.
    Activity_c* activateIn(id context) override;

  private:
    template <class Model, class Agent> auto callOnModel(void (Model::*fn)(Agent*)) {
        auto* model = dynamic_cast<Model*>(this);
        if (!model) refuseWalkOfAnotherModel(Model::classRecord()->name);
        return bindMember(model, fn);
    }
    [[noreturn]] void refuseWalkOfAnotherModel(const char* modelClass);
    List_any* makeMemberList(int linksOffset);
    unsigned stepsDone = 0, stopAt = 0;
    // The schedule's action: the model's step, counted.
    void stepCounted();
    ActionGroup_c* group();
    // A walk sending `message` (with `argument` when it takes one).
    id addWalk(id collection, Sel message, id argument);
    id randomized(id walk);
};

// The model (container) whose schedule runs the action under way, or nil
// outside a run: for actions that are not handed their model (the walks of
// a StepModel hand it to one-argument messages). The innermost container
// when models are nested.
Cohort* runningCohort();
// The same as a Model, or nil when the running one is not a Model.
template <class Model> Model* runningModel() {
    return dynamic_cast<Model*>(runningCohort());
}

} // namespace cohort
