// RunCohort: the batch container of a model program made with
// ModelProgram. It holds the model, observes it at every time (a data row,
// a picture, the progress line, through a BatchRun) and ends the run at
// stopTime. By default the row of time t is the state before the model's
// step of time t, so time 0 is the initial state and the run makes stopTime
// steps; a program may record after each step instead.
#pragma once

#include <cstdint>

#include "objectbase/Cohort.h"

namespace cohort {

class BatchRun;
class Schedule_c;

class RunCohort : public Cohort {
    COHORT_CLASS(RunCohort, Cohort)

    uint32_t stopTime = 100;
    Cohort* model = nullptr;
    Schedule_c* observeSchedule = nullptr;
    // Not reflected: the run's files, and when the rows are taken.
    BatchRun* run = nullptr;
    bool recordAfterStep = false;

    // C++ only, before buildActions.
    void setModel_run(Cohort* aModel, BatchRun* aRun);
    void setRecordAfterStep(bool after) { recordAfterStep = after; }

    id buildActions() override;
    Activity_c* activateIn(id context) override;
    // One observation, then the end of the run at stopTime.
    void observe();
};

} // namespace cohort
