/*
 * Checks, builds and schedules the turmite model. parameterRefusal tests the counts and sizes;
 * buildObjects raises when it fails, then makes the tape with numTapeStates symbols and numMites
 * turmites. Each turmite is given its tape and sizes before createEnd, and is listed and
 * randomised after it. buildActions makes one group that steps every listed turmite in list order
 * and then updates the tape, repeated every time unit from 0; activateIn needs it. Each phase
 * raises when sent before the one it depends on or when sent twice.
 */
#include "TurmiteModelCohort.h"

#include "ParameterProbeMap.h"
#include "activity/activity.h"
#include "collections/collections.h"

namespace cohort {

COHORT_DEFINE_CLASS(TurmiteModelCohort) {
    c.classMethod<&TurmiteModelCohort::createBegin>("createBegin:");
    c.classMethod<&createThroughOwnBegin>("create:");
    c.using_();
    c.method<&TurmiteModelCohort::buildObjects>("buildObjects");
    c.method<&TurmiteModelCohort::buildActions>("buildActions");
    c.method<&TurmiteModelCohort::activateIn>("activateIn:").nilOk();
    c.method<&TurmiteModelCohort::addTurmite>("addTurmite:");
    c.method<&TurmiteModelCohort::getTurmiteList>("getTurmiteList");
    c.method<&TurmiteModelCohort::getTape>("getTape");
    c.ivar<&TurmiteModelCohort::numMites>("numMites");
    c.ivar<&TurmiteModelCohort::numStates>("numStates");
    c.ivar<&TurmiteModelCohort::numTapeStates>("numTapeStates");
    c.ivar<&TurmiteModelCohort::numMoves>("numMoves");
    c.ivar<&TurmiteModelCohort::worldXSize>("worldXSize");
    c.ivar<&TurmiteModelCohort::worldYSize>("worldYSize");
    c.readOnlyIvars(); // what the model made: replaced from text, it would be lost
    c.ivar<&TurmiteModelCohort::modelActions>("modelActions");
    c.ivar<&TurmiteModelCohort::modelSchedule>("modelSchedule");
    c.ivar<&TurmiteModelCohort::turmiteList>("turmiteList");
    c.ivar<&TurmiteModelCohort::tape>("tape");
}

namespace {

// Turmites beyond this would take more memory than a run can have.
constexpr int maxMites = 10000000;
// Both tape buffers must fit a zone's largest block.
constexpr unsigned long long maxTapeCells = (1ull << 30) / sizeof(id);

} // namespace

// Besides the six parameters, the probe map also offers the addTurmite: method.
id TurmiteModelCohort::createBegin(Class* self, id aZone) {
    static const char* const names[] = {"numMites", "numStates",   "numTapeStates",
                                        "numMoves", "worldXSize",  "worldYSize",
                                        ":",        "addTurmite:", nullptr};
    giveParameterProbeMap(TurmiteModelCohort::classRecord(), names);
    return Cohort::createBegin(self, aZone);
}

// Checks run in order and the first failure is returned. The area is multiplied in unsigned long
// long so that large sides cannot overflow int: with 8-byte ids maxTapeCells is 134217728, so a
// 10000 x 20000 tape (2e8 cells) is refused. An empty string means the parameters are acceptable.
std::string TurmiteModelCohort::parameterRefusal() const {
    if (numMites < 0 || numMites > maxMites)
        return "numMites must be from 0 to " + std::to_string(maxMites);
    if (worldXSize < 1 || worldYSize < 1) return "worldXSize and worldYSize must be at least 1";
    if (static_cast<unsigned long long>(worldXSize) * static_cast<unsigned long long>(worldYSize) >
        maxTapeCells)
        return "a tape of " + std::to_string(worldXSize) + " x " + std::to_string(worldYSize) +
               " cells is too large (at most " + std::to_string(maxTapeCells) + " cells)";
    if (const char* why = Turmite::refusal(numStates, numTapeStates, numMoves)) return why;
    return "";
}

id TurmiteModelCohort::buildObjects() {
    // An existing tape means buildObjects already ran.
    if (tape) RAISE(InvalidCombination, "> TurmiteModelCohort: buildObjects was sent before\n");
    Cohort::buildObjects();
    std::string why = parameterRefusal();
    // Callers check parameterRefusal first themselves; this raise covers callers that do not.
    if (!why.empty()) RAISE(InvalidArgument, "> TurmiteModelCohort: %s\n", why.c_str());

    // Size and symbol count are set before createEnd; the lattice is initialised only on the
    // finished tape.
    auto* t = cohort::createBegin<TapeSpace>(this);
    t->setSizeX_Y(static_cast<unsigned>(worldXSize), static_cast<unsigned>(worldYSize));
    t->setNumStates(static_cast<unsigned>(numTapeStates));
    tape = cohort::createEnd(t);
    tape->initializeLattice();

    // The list must exist before the loop, because addTurmite raises without it.
    turmiteList = createWith(List, this);
    for (int i = 0; i < numMites; ++i) {
        // Every turmite gets the model's tape and sizes before createEnd; setRandom then draws its
        // position, state and table on the finished turmite.
        auto* mite = cohort::createBegin<Turmite>(this);
        mite->setTape(tape);
        mite->setNumStates(numStates);
        mite->setNumTapeStates(numTapeStates);
        mite->setNumMoves(numMoves);
        mite = cohort::createEnd(mite);
        addTurmite(mite);
        mite->setRandom();
    }
    return this;
}

id TurmiteModelCohort::buildActions() {
    // A null tape means buildObjects has not run; an existing modelSchedule means this was already
    // sent.
    if (!tape)
        RAISE(InvalidCombination, "> TurmiteModelCohort: buildActions before buildObjects\n");
    if (modelSchedule)
        RAISE(InvalidCombination, "> TurmiteModelCohort: buildActions was sent before\n");
    Cohort::buildActions();
    auto* group = createWith(ActionGroup, this);
    // Turmites step in list order, and the tape's updateLattice runs only after the last of them.
    group->createActionForEach_message(turmiteList, MSG("step"));
    group->createActionTo_message(tape, MSG("updateLattice"));
    modelActions = group;
    // Repeats every time unit, with the group at offset 0.
    auto* schedule = static_cast<Schedule_c*>(Schedule->perform_with(MSG("createBegin:"), this));
    schedule->setRepeatInterval(1);
    modelSchedule = schedule->createEnd();
    static_cast<Schedule_c*>(modelSchedule)->at_createAction(0, modelActions);
    return this;
}

Activity_c* TurmiteModelCohort::activateIn(id context) {
    if (!modelSchedule)
        RAISE(InvalidCombination, "> TurmiteModelCohort: activateIn: before buildActions\n");
    Cohort::activateIn(context);
    modelSchedule->perform_with(MSG("activateIn:"), this);
    return getActivity();
}

// Raises before buildObjects. addLast puts a new turmite at the end of the list, so it steps after
// every turmite already there.
id TurmiteModelCohort::addTurmite(Turmite* aTurmite) {
    if (!turmiteList)
        RAISE(InvalidCombination,
              "> addTurmite: the model has no turmite list before buildObjects\n");
    static_cast<List_any*>(turmiteList)->addLast(aTurmite);
    return this;
}

} // namespace cohort
