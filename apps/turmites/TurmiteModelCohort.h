// TurmiteModelCohort: the turmite model. It owns the tape, the turmites and
// the schedule of one model step: every turmite in list order reads, writes
// and moves, then the tape swaps its buffers.
#pragma once

#include <string>

#include "TapeSpace.h"
#include "Turmite.h"
#include "objectbase/Cohort.h"

namespace cohort {

class TurmiteModelCohort : public Cohort {
    COHORT_CLASS(TurmiteModelCohort, Cohort)

    int numMites = 40;
    int numStates = 16;
    int numTapeStates = 4;
    int numMoves = 4;
    int worldXSize = 100, worldYSize = 100;
    id modelActions = nullptr;
    id modelSchedule = nullptr;
    id turmiteList = nullptr;
    TapeSpace* tape = nullptr;

    // Gives the class its probe map (the parameters a user may edit).
    static id createBegin(Class* self, id aZone);

    id buildObjects() override;
    id buildActions() override;
    Activity_c* activateIn(id context) override;

    id addTurmite(Turmite* aTurmite);
    id getTurmiteList() const { return turmiteList; }
    TapeSpace* getTape() const { return tape; }

    // Why the parameters cannot make a model, or null when they can.
    std::string parameterRefusal() const;
};

} // namespace cohort
