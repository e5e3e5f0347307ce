/*
 * Gives each model its own generator and uniform draws, and builds the model's step. createEnd
 * seeds the generator from a process-wide count of models made. addWalk, and eachInOrder and
 * eachAtRandom on top of it, put for-each actions into one action group. The first activateIn
 * appends the counted step to that group and puts the group in a schedule that repeats every time
 * unit. runSteps sets a stop count and runs the top-level activity until stepCounted reaches it.
 */
#include "model/StepModel.h"

#include "activity/CohortActivity.h"

namespace cohort {

COHORT_DEFINE_CLASS(StepModel) {
    c.using_();
    // Sent by the model's schedule; from text it would run a step outside
    // the run, perhaps before the model is built.
    c.method<&StepModel::step>("step").internal();
    c.method<&StepModel::stepCounted>("_stepCounted");
}

namespace {
// The seed of the n-th model made (from 0): the run's seed, then a mix of
// it and n (never 0, which a generator refuses).
uint32_t modelSeed(uint32_t n) {
    // The first model keeps the run's seed as is; later ones mix the seed (high word) with n (low
    // word), so models 1 and 2 of one run get different seeds.
    if (n == 0) return randomSeed;
    uint64_t z = (static_cast<uint64_t>(randomSeed) << 32 | n) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    auto seed = static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    return seed ? seed : 1;
}
// createEnd reads this and then increments it, so the n-th model made gets modelSeed(n); reseed
// leaves it unchanged.
uint32_t modelsMade = 0;
} // namespace

id StepModel::createEnd() {
    Cohort::createEnd();
    generator = static_cast<MT19937gen*>(MT19937gen::create_setStateFromSeed(
        MT19937gen::classRecord(), this, modelSeed(modelsMade++)));
    // The draws run over the same generator, so shuffles of random walks and below, uniform and
    // chance share one stream.
    draws = static_cast<UniformUnsignedDist*>(
        UniformDist_s::create_setGenerator(UniformUnsignedDist::classRecord(), this, generator));
    return this;
}

List_any* StepModel::makeMemberList(int linksOffset) {
    auto* list = static_cast<List_any*>(List->perform_with(MSG("createBegin:"), this));
    // Members hold their links at this byte offset, which memberList takes from the pointer to
    // member.
    list->setIndexFromMemberLoc(linksOffset);
    return static_cast<List_any*>(list->perform(MSG("createEnd")));
}

void StepModel::reseed(uint32_t seed) {
    generator->setStateFromSeed(seed);
}

ActionGroup_c* StepModel::group() {
    // Made on the first call, whether from a walk or from activation, so a model with no walks
    // still gets a group for its step.
    if (!stepActions) stepActions = static_cast<ActionGroup_c*>(createWith(ActionGroup, this));
    return stepActions;
}

id StepModel::addWalk(id collection, Sel message, id argument) {
    // The step action is appended when the schedule is made, so a walk added later would follow
    // the model's step.
    if (stepSchedule)
        RAISE(InvalidArgument, "> %s: walks are added before the model is activated\n",
              messageName(message));
    if (message->argCount > 1)
        RAISE(InvalidArgument, "> %s: a step's walk sends messages of at most one argument\n",
              messageName(message));
    // Walks added through eachInOrder or eachAtRandom pass the model here; walks of a function
    // pass the member-call object; zero-argument messages are sent bare.
    if (message->argCount)
        return group()->createActionForEach_message_(collection, message, argument);
    return group()->createActionForEach_message(collection, message);
}

id StepModel::eachInOrder(id collection, Sel message) {
    return addWalk(collection, message, this);
}

id StepModel::eachAtRandom(id collection, Sel message) {
    return randomized(addWalk(collection, message, this));
}

void StepModel::refuseWalkOfAnotherModel(const char* modelClass) {
    RAISE(InvalidArgument, "> a walk of %s's function added to the model %s\n", modelClass,
          isa->name);
    __builtin_unreachable();
}

id StepModel::randomized(id walk) {
    walk->perform_with(MSG("setDefaultOrder:"), Randomized);
    walk->perform_with(MSG("setShuffler:"), draws);
    return walk;
}

Activity_c* StepModel::activateIn(id context) {
    Cohort::activateIn(context);
    // Only the first activation builds the schedule; later calls activate the same one again.
    if (!stepSchedule) {
        // Appended after every walk, so each time unit runs the walks and then step.
        group()->createActionTo_message(this, MSG("_stepCounted"));
        stepSchedule = cohort::createBegin<Schedule_c>(this);
        stepSchedule->setRepeatInterval(1);
        stepSchedule = cohort::createEnd(stepSchedule);
        stepSchedule->at_createAction(0, stepActions);
    }
    stepSchedule->activateIn(this);
    return getActivity();
}

void StepModel::stepCounted() {
    step();
    // Counted after step(), so the stop comes once the step that reaches stopAt is done.
    if (++stepsDone == stopAt) getActivity()->stop();
}

void StepModel::runSteps(unsigned n) {
    CohortActivity_c* a = getActivity();
    if (!a) a = static_cast<CohortActivity_c*>(activateIn(nullptr));
    if (!a->isTopLevel())
        RAISE(InvalidArgument, "> runSteps: the model runs in another container's clock\n");
    // Zero steps still activate the model but run nothing.
    if (!n) return;
    // With 5 steps done, runSteps(3) sets stopAt to 8, so steps 6, 7 and 8 run and then the
    // activity stops.
    stopAt = stepsDone + n;
    a->run();
}

Cohort* runningCohort() {
    if (!currentActivity) return nullptr;
    auto* clock = static_cast<CohortActivity_c*>(currentActivity->getCohortActivity());
    // When the clock's owner is not a Cohort, dynamic_cast gives nil.
    return clock ? dynamic_cast<Cohort*>(clock->getCohort()) : nullptr;
}

} // namespace cohort
