#include "ObserverCohort.h"

#include "AntBatchCohort.h"
#include "ModelCohort.h"
#include "activity/ActionGroup.h"
#include "activity/CohortActivity.h"
#include "activity/Schedule.h"
#include "defobj/ClassBuilder.h"
#include "simtools/RunOptions.h"
#include "simtoolsgui/ActionCache.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "simtoolsgui/SeriesGraph.h"
#include "tkwidgets/ZoomRaster.h"

namespace cohort {

COHORT_DEFINE_CLASS(ObserverCohort) {
    c.using_();
    c.method<&ObserverCohort::buildObjects>("buildObjects");
    c.method<&ObserverCohort::buildActions>("buildActions");
    c.method<&ObserverCohort::activateIn>("activateIn:").nilOk();
    c.method<&ObserverCohort::getModelCohort>("getModelCohort");
    c.method<&ObserverCohort::getPairsGraph>("getPairsGraph");
    c.readOnlyIvars(); // made by the build hooks
    c.ivar<&ObserverCohort::modelCohort>("modelCohort");
    c.ivar<&ObserverCohort::displayActions>("displayActions");
    c.ivar<&ObserverCohort::displaySchedule>("displaySchedule");
    c.ivar<&ObserverCohort::pairsGraph>("pairsGraph");
}

id ObserverCohort::buildObjects() {
    GUICohort::buildObjects();
    if (modelCohort) return this;
    // The observer is the model's zone.
    modelCohort = cohort::create<ModelCohort>(this);
    if (runSettings) {
        applySettings(*runSettings, {modelCohort});
        std::string why = modelCohort->parameterRefusal();
        if (!why.empty()) exitWithMessage(CommandLineErrorStatus, why);
    }

    // The clustering measure of zezudod.data, drawn as the ants work.
    auto* graph = cohort::createBegin<SeriesGraph>(this);
    setWindowGeometryRecordNameForComponent_widget("pairsGraph", graph);
    addLikeNeighbourPairs(graph->getSeries(), modelCohort);
    if (runSettings) addRecordedVariables(*runSettings, graph->getSeries(), {modelCohort});
    modelCohort->buildObjects();
    pairsGraph = cohort::createEnd(graph);
    pairsGraph->setWindowTitle("Like-neighbour pairs");

    // The window shows the starting world when it opens (its expose
    // copies the picture), not an empty picture until the first step.
    modelCohort->drawWorld();
    modelCohort->getRaster()->drawSelf();
    return this;
}

id ObserverCohort::buildActions() {
    GUICohort::buildActions();
    if (!modelCohort) RAISE(InvalidCombination, "> buildActions needs buildObjects first\n");
    if (displaySchedule) return this;
    // The model's own schedule is not built: the ants move through
    // updateDisplay, once per time unit.
    displayActions = cohort::create<ActionGroup_c>(this);
    // First: the point of time t is the state before the ants' moves of t,
    // as the data file's row of t.
    displayActions->createActionTo_message(pairsGraph, MSG("update"));
    displayActions->createActionTo_message(modelCohort, MSG("updateDisplay"));
    if (probeDisplayManager)
        displayActions->createActionTo_message(probeDisplayManager, MSG("update"));
    displayActions->createActionTo_message(getActionCache(), MSG("doTkEvents"));
    auto* schedule = cohort::createBegin<Schedule_c>(this);
    schedule->setRepeatInterval(1);
    displaySchedule = cohort::createEnd(schedule);
    displaySchedule->at_createAction(0, displayActions);
    return this;
}

Activity_c* ObserverCohort::activateIn(id context) {
    if (!displaySchedule)
        RAISE(InvalidCombination, "> activateIn: needs buildObjects and buildActions first\n");
    GUICohort::activateIn(context); // the action cache's schedule first
    modelCohort->activateIn(this);
    displaySchedule->activateIn(this);
    return getActivity();
}

} // namespace cohort
