/*
 * Runs the sorting-ant model without a display and records like-neighbour pair counts per object
 * type at each time through a BatchRun. buildObjects comes first, then startRun, buildActions,
 * activateIn: and go. Each guard raises InvalidCombination when a step it needs is missing, and
 * observe records only when startRun has made a run. buildActions builds the model and a schedule
 * that sends observe at every time. go runs until observe terminates the activity at stopTime,
 * then closes the run's files and remembers any failure.
 */
#include "AntBatchCohort.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ModelCohort.h"
#include "SortSpace.h"
#include "activity/Activity.h"
#include "activity/ActivityModule.h"
#include "activity/CohortActivity.h"
#include "activity/Schedule.h"
#include "defobj/ClassBuilder.h"
#include "defobj/Zone.h"
#include "drawing/RasterImage.h"
#include "tkwidgets/ZoomRaster.h"

namespace cohort {

COHORT_DEFINE_CLASS(AntBatchCohort) {
    c.using_();
    c.method<&AntBatchCohort::buildObjects>("buildObjects");
    c.method<&AntBatchCohort::buildActions>("buildActions");
    c.method<&AntBatchCohort::activateIn>("activateIn:").nilOk();
    c.method<&AntBatchCohort::observe>("observe");
    c.method<&AntBatchCohort::getModelCohort>("getModelCohort");
    c.method<&AntBatchCohort::getOutputFailed>("getOutputFailed");
    c.ivar<&AntBatchCohort::stopTime>("stopTime");
    c.readOnlyIvars();
    c.ivar<&AntBatchCohort::modelCohort>("modelCohort");
    c.ivar<&AntBatchCohort::batchSchedule>("batchSchedule");
}

void likeNeighbourPairs(const SortSpace* space, long* pairs, long numTypes) {
    // Slots 0 to numTypes are cleared; slot 0 never receives counts because empty cells are
    // skipped.
    for (long t = 0; t <= numTypes; ++t)
        pairs[t] = 0;
    unsigned w = space->getSizeX(), h = space->getSizeY();
    for (unsigned y = 0; y < h; ++y) {
        unsigned down = y + 1 == h ? 0 : y + 1;
        for (unsigned x = 0; x < w; ++x) {
            long v = space->getValueAtX_Y(x, y);
            // Empty cells, and values a probe put there that are no type.
            if (v < 1 || v > numTypes) continue;
            // Each cell is paired only with its right and lower neighbours, so every adjacent pair
            // is counted once. On a 3 by 3 lattice whose top row is 1,1,0 and is otherwise empty,
            // cell (0,0) adds 1 for its right neighbour and (1,0) adds 0, so pairs[1] is 1. A cell
            // at x = 2 would have x = 0 as its right neighbour.
            unsigned right = x + 1 == w ? 0 : x + 1;
            pairs[v] +=
                (space->getValueAtX_Y(right, y) == v) + (space->getValueAtX_Y(x, down) == v);
        }
    }
}

void addLikeNeighbourPairs(Recorder& recorder, ModelCohort* model) {
    // The model refuses other numbers of types before the run starts.
    long numTypes = std::clamp<long>(model->numTypes, 1, 253);
    std::vector<std::string> names;
    for (long type = 1; type <= numTypes; ++type)
        names.push_back("pairs" + std::to_string(type));
    // The row callback captures numTypes as it is now, so the number of columns and the counts
    // written into them stay matched even if the parameter changes later.
    recorder.addColumns(std::move(names), [model, numTypes](RecordRow& row) {
        long pairs[256];
        likeNeighbourPairs(model->getSortSpace(), pairs, numTypes);
        for (long type = 1; type <= numTypes; ++type)
            row.put(pairs[type]);
    });
}

id AntBatchCohort::buildObjects() {
    Cohort::buildObjects();
    if (modelCohort) return this;
    modelCohort = cohort::create<ModelCohort>(this);
    return this;
}

void AntBatchCohort::startRun(const RunOptions& options) {
    if (!modelCohort) RAISE(InvalidCombination, "> startRun needs buildObjects first\n");
    if (run) RAISE(InvalidCombination, "> startRun was sent before\n");
    run = std::make_unique<BatchRun>(options, "zezudod.data");
    ModelCohort* model = modelCohort;
    // Picture files take the prefix "zezudod-". Each one redraws the world into the model's raster
    // before writing it, and the write's result tells the run whether the file is complete.
    run->setPictures("zezudod-", [model](const std::string& path) {
        model->drawWorld();
        return model->getRaster()->getRasterImage()->writeTo(path.c_str());
    });
    run->configure({modelCohort, this},
                   [model](Recorder& recorder) { addLikeNeighbourPairs(recorder, model); });
    // The refusal is checked after configure, so it sees the values configure applied, and before
    // open creates the data file.
    std::string why = modelCohort->parameterRefusal();
    if (!why.empty()) exitWithMessage(2, why);
    run->open(stopTime);
}

id AntBatchCohort::buildActions() {
    Cohort::buildActions();
    if (!modelCohort) RAISE(InvalidCombination, "> buildActions needs buildObjects first\n");
    if (batchSchedule) return this;
    // The model is built here, after the caller's settings of its
    // parameters; its own schedule moves every ant once per time step.
    modelCohort->buildObjects();
    modelCohort->buildActions();
    auto* schedule = cohort::createBegin<Schedule_c>(this);
    schedule->setRepeatInterval(1);
    batchSchedule = cohort::createEnd(schedule);
    batchSchedule->at_createActionTo_message(0, this, MSG("observe"));
    return this;
}

Activity_c* AntBatchCohort::activateIn(id context) {
    if (!batchSchedule)
        RAISE(InvalidCombination, "> activateIn: needs buildObjects and buildActions first\n");
    Cohort::activateIn(context);
    // First: each time's row is the state before that time's ant steps.
    batchSchedule->activateIn(this);
    modelCohort->activateIn(this);
    return getActivity();
}

void AntBatchCohort::observe() {
    if (!batchSchedule) RAISE(InvalidCombination, "> observe needs buildActions first\n");
    unsigned long t = getCurrentTime();
    if (run) run->observe(t);
    // Rows are recorded at each time from 0 through stopTime, so a stopTime of 1000 gives 1001
    // rows, the last one taken before termination.
    if (t >= stopTime) getTopLevelActivity()->terminate();
}

id AntBatchCohort::go() {
    Activity_c* activity = getActivity();
    if (!activity) RAISE(InvalidCombination, "> go needs activateIn: first\n");
    activity->run();
    // Only a finish that reports failure sets outputFailed, which getOutputFailed hands back to
    // the caller.
    if (run && !run->finish()) outputFailed = true;
    return this;
}

} // namespace cohort
