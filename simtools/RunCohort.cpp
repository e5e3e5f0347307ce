/*
 * Registers RunCohort's methods and variables with the class builder and drives a batch run.
 * setModel_run must come before buildActions, which builds the model's actions and a schedule that
 * calls observe once per time unit. activateIn activates that schedule before or after the model,
 * depending on recordAfterStep. observe hands each time to the BatchRun and ends the top-level
 * activity at stopTime.
 */
#include "simtools/RunCohort.h"

#include "activity/Activity.h"
#include "activity/CohortActivity.h"
#include "activity/Schedule.h"
#include "defobj/ClassBuilder.h"
#include "simtools/BatchRun.h"

namespace cohort {

COHORT_DEFINE_CLASS(RunCohort) {
    c.using_();
    c.method<&RunCohort::buildActions>("buildActions");
    c.method<&RunCohort::activateIn>("activateIn:").nilOk();
    c.method<&RunCohort::observe>("observe");
    c.ivar<&RunCohort::stopTime>("stopTime");
    c.readOnlyIvars();
    c.ivar<&RunCohort::model>("model");
    c.ivar<&RunCohort::observeSchedule>("observeSchedule");
}

void RunCohort::setModel_run(Cohort* aModel, BatchRun* aRun) {
    model = aModel;
    run = aRun;
}

id RunCohort::buildActions() {
    Cohort::buildActions();
    if (!model) RAISE(InvalidCombination, "> RunCohort: buildActions needs a model\n");
    // A second call returns here, so the model's actions are not built twice.
    if (observeSchedule) return this;
    model->buildActions();
    auto* schedule = cohort::createBegin<Schedule_c>(this);
    // An interval of 1 with an action at 0 calls observe at times 0, 1, 2 and so on.
    schedule->setRepeatInterval(1);
    observeSchedule = cohort::createEnd(schedule);
    observeSchedule->at_createActionTo_message(0, this, MSG("observe"));
    return this;
}

Activity_c* RunCohort::activateIn(id context) {
    if (!observeSchedule)
        RAISE(InvalidCombination, "> RunCohort: activateIn: needs buildActions first\n");
    Cohort::activateIn(context);
    // At equal times schedules run in the order they were activated.
    if (!recordAfterStep) observeSchedule->activateIn(this);
    model->activateIn(this);
    if (recordAfterStep) observeSchedule->activateIn(this);
    return getActivity();
}

void RunCohort::observe() {
    if (!observeSchedule) RAISE(InvalidCombination, "> RunCohort: observe before buildActions\n");
    unsigned long t = getCurrentTime();
    if (run) run->observe(t);
    // Using >= means a stopTime of 0 ends the run after the single observation at time 0.
    if (t >= stopTime) getTopLevelActivity()->terminate();
}

} // namespace cohort
