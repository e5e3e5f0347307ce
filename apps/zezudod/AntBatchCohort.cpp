#include "AntBatchCohort.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ModelCohort.h"
#include "SortSpace.h"
#include "activity/Activity.h"
#include "activity/ActivityModule.h"
#include "activity/CohortActivity.h"
#include "activity/Schedule.h"
#include "defobj/ClassBuilder.h"
#include "defobj/Zone.h"
#include "simtoolsgui/ZoneText.h"
#include "tkwidgets/RasterImage.h"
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
    c.ivar<&AntBatchCohort::pngEvery>("pngEvery");
    c.readOnlyIvars();
    c.ivar<&AntBatchCohort::modelCohort>("modelCohort");
    c.ivar<&AntBatchCohort::batchSchedule>("batchSchedule");
}

void likeNeighbourPairs(const SortSpace* space, long* pairs, long numTypes) {
    for (long t = 0; t <= numTypes; ++t)
        pairs[t] = 0;
    unsigned w = space->getSizeX(), h = space->getSizeY();
    for (unsigned y = 0; y < h; ++y) {
        unsigned down = y + 1 == h ? 0 : y + 1;
        for (unsigned x = 0; x < w; ++x) {
            long v = space->getValueAtX_Y(x, y);
            // Empty cells, and values a probe put there that are no type.
            if (v < 1 || v > numTypes) continue;
            unsigned right = x + 1 == w ? 0 : x + 1;
            pairs[v] +=
                (space->getValueAtX_Y(right, y) == v) + (space->getValueAtX_Y(x, down) == v);
        }
    }
}

void AntBatchCohort::setDataPath(const char* path) {
    dataPath = replaceZoneText(getZone(), dataPath, path);
}

void AntBatchCohort::setPngDirectory(const char* directory) {
    pngDirectory = replaceZoneText(getZone(), pngDirectory, directory);
}

id AntBatchCohort::buildObjects() {
    Cohort::buildObjects();
    if (modelCohort) return this;
    modelCohort = cohort::create<ModelCohort>(this);
    return this;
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

long AntBatchCohort::columns() const {
    // The model refuses other numbers at buildObjects; a probe may still
    // change the variable later.
    return std::clamp<long>(modelCohort->numTypes, 1, 253);
}

void AntBatchCohort::observe() {
    if (!batchSchedule) RAISE(InvalidCombination, "> observe needs buildActions first\n");
    unsigned long t = getCurrentTime();
    if (dataFile) {
        long numTypes = columns();
        long pairs[256];
        likeNeighbourPairs(modelCohort->getSortSpace(), pairs, numTypes);
        std::fprintf(dataFile, "%lu", t);
        for (long type = 1; type <= numTypes; ++type)
            std::fprintf(dataFile, ",%ld", pairs[type]);
        std::fputc('\n', dataFile);
    }
    if (pngEvery && t % pngEvery == 0) {
        modelCohort->drawWorld();
        char name[48];
        std::snprintf(name, sizeof name, "zezudod-%06lu.png", t);
        std::string path = pngDirectory ? std::string(pngDirectory) + "/" + name : name;
        modelCohort->getRaster()->getRasterImage()->save(path.c_str());
    }
    if (t >= stopTime) getTopLevelActivity()->terminate();
}

id AntBatchCohort::go() {
    Activity_c* activity = getActivity();
    if (!activity) RAISE(InvalidCombination, "> go needs activateIn: first\n");
    if (dataPath) {
        dataFile = std::fopen(dataPath, "w");
        if (!dataFile) {
            outputFailed = true;
            return this;
        }
        std::fputs("time", dataFile);
        for (long type = 1; type <= columns(); ++type)
            std::fprintf(dataFile, ",pairs%ld", type);
        std::fputc('\n', dataFile);
    }
    activity->run();
    if (dataFile) {
        if (std::ferror(dataFile)) outputFailed = true;
        if (std::fclose(dataFile) != 0) outputFailed = true;
        dataFile = nullptr;
    }
    return this;
}

void AntBatchCohort::drop() {
    if (dataFile) std::fclose(dataFile);
    dataFile = nullptr;
    setDataPath(nullptr);
    setPngDirectory(nullptr);
    Cohort::drop();
}

} // namespace cohort
