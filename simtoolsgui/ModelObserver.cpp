/*
 * Runs a model inside the GUI container and records its series on a graph. `runModelWithDisplay`
 * builds the observer and the model from the command line, then calls `setModel_series_title`,
 * `buildObjects`, `buildActions`, `activateIn` and `go`, in that order. `buildObjects` builds the
 * model once, opens its probe display and makes the `SeriesGraph` from the pending series.
 * `buildActions` adds two schedules that repeat every step: one calls `observe`, and one refreshes
 * the probe displays and runs Tk events. `activateIn` orders these schedules around the model's
 * own activity.
 */
#include "simtoolsgui/ModelObserver.h"

#include <string>
#include <vector>

#include "activity/ActionGroup.h"
#include "activity/Activity.h"
#include "activity/ActivityNames.h"
#include "activity/CohortActivity.h"
#include "activity/Schedule.h"
#include "defobj/ClassBuilder.h"
#include "defobj/Zone.h"
#include "simtools/ModelProgram.h"
#include "simtools/RunOptions.h"
#include "simtools/toolkitInit.h"
#include "simtoolsgui/ActionCache.h"
#include "simtoolsgui/ControlPanel.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "simtoolsgui/SeriesGraph.h"
#include "simtoolsgui/guiInit.h"

namespace cohort {

// `stopTime` is the only ivar listed before `readOnlyIvars`.
COHORT_DEFINE_CLASS(ModelObserver) {
    c.using_();
    c.method<&ModelObserver::buildObjects>("buildObjects");
    c.method<&ModelObserver::buildActions>("buildActions");
    c.method<&ModelObserver::activateIn>("activateIn:").nilOk();
    c.method<&ModelObserver::observe>("observe");
    c.method<&ModelObserver::getModel>("getModel");
    c.method<&ModelObserver::getSeriesGraph>("getSeriesGraph");
    c.method<&ModelObserver::drop>("drop");
    c.ivar<&ModelObserver::stopTime>("stopTime");
    c.readOnlyIvars(); // made by the build hooks
    c.ivar<&ModelObserver::model>("model");
    c.ivar<&ModelObserver::seriesGraph>("seriesGraph");
    c.ivar<&ModelObserver::observeSchedule>("observeSchedule");
    c.ivar<&ModelObserver::displayActions>("displayActions");
    c.ivar<&ModelObserver::displaySchedule>("displaySchedule");
}

// The series waits in `pendingSeries` until `buildObjects` moves it into the graph.
void ModelObserver::setModel_series_title(Cohort* aModel, Recorder&& series, std::string title) {
    model = aModel;
    pendingSeries = std::make_unique<Recorder>(std::move(series));
    graphTitle = std::move(title);
}

// The base hook runs on every call, while `objectsBuilt` keeps a second call from rebuilding the
// model and the graph.
id ModelObserver::buildObjects() {
    GUICohort::buildObjects();
    if (objectsBuilt) return this; // built once
    if (!model) RAISE(InvalidCombination, "> ModelObserver: buildObjects needs a model\n");
    objectsBuilt = true;
    model->buildObjects();
    if (probeDisplayManager) probeDisplayManager->createProbeDisplayFor(model);

    auto* graph = cohort::createBegin<SeriesGraph>(getZone());
    // The geometry record is named before the graph's `createEnd`.
    setWindowGeometryRecordNameForComponent_widget("seriesGraph", graph);
    graph->setSaveSizeFlag(true);
    if (pendingSeries) graph->getSeries() = std::move(*pendingSeries);
    // The emptied holder is released, so the series lives only in the graph from here on.
    pendingSeries.reset();
    seriesGraph = cohort::createEnd(graph);
    seriesGraph->setWindowTitle(graphTitle.empty() ? "Series" : graphTitle.c_str());
    // If the graph is dropped elsewhere, `graphDropped` clears both pointers, so `observe` and
    // `drop` no longer touch it.
    graphRef = seriesGraph->addRef_withArgument(&ModelObserver::graphDropped, this);
    return this;
}

void ModelObserver::graphDropped(id, id, void* observer) {
    auto* self = static_cast<ModelObserver*>(observer);
    self->seriesGraph = nullptr;
    self->graphRef = nullptr;
}

// Needs the model and the action cache. A set `displaySchedule` means the actions were already
// built, so a repeat call returns after the base hook.
id ModelObserver::buildActions() {
    GUICohort::buildActions();
    if (!model || !getActionCache())
        RAISE(InvalidCombination, "> ModelObserver: buildActions needs buildObjects first\n");
    if (displaySchedule) return this;
    model->buildActions();

    auto* observing = cohort::createBegin<Schedule_c>(this);
    // An interval of 1 with the action at offset 0 makes `observe` run once at every time step.
    observing->setRepeatInterval(1);
    observeSchedule = cohort::createEnd(observing);
    observeSchedule->at_createActionTo_message(0, this, MSG("observe"));

    // The group runs the probe-display refresh, when a manager exists, and then Tk event handling,
    // at every step.
    displayActions = cohort::create<ActionGroup_c>(this);
    if (probeDisplayManager)
        displayActions->createActionTo_message(probeDisplayManager, MSG("update"));
    displayActions->createActionTo_message(getActionCache(), MSG("doTkEvents"));
    auto* display = cohort::createBegin<Schedule_c>(this);
    display->setRepeatInterval(1);
    displaySchedule = cohort::createEnd(display);
    displaySchedule->at_createAction(0, displayActions);
    return this;
}

// The order of activation decides what a point records. With `recordAfterStep` false, `observe` at
// time t runs before the model's step of t; with it true, it runs after. The display refresh runs
// last in both cases.
Activity_c* ModelObserver::activateIn(id context) {
    if (!displaySchedule)
        RAISE(InvalidCombination,
              "> ModelObserver: activateIn: needs buildObjects and buildActions first\n");
    GUICohort::activateIn(context); // the action cache's schedule first
    // At equal times schedules run in the order they were activated.
    if (!recordAfterStep) observeSchedule->activateIn(this);
    model->activateIn(this);
    if (recordAfterStep) observeSchedule->activateIn(this);
    displaySchedule->activateIn(this);
    return getActivity();
}

// Warns and returns when no schedule activity is running.
void ModelObserver::observe() {
    if (!currentActivity || !currentActivity->getScheduleActivity()) {
        RAISE(WarningMessage, "> ModelObserver observe: no activity runs\n");
        return;
    }
    unsigned t = getCurrentTime();
    if (seriesGraph) seriesGraph->appendPointAt(t);
    // Once: Start then runs on past stopTime.
    if (t == stopTime && getControlPanel()) getControlPanel()->setStateStopped();
}

// The ref is removed before the graph is dropped here, so `graphDropped` is no longer registered
// for that drop.
void ModelObserver::drop() {
    if (seriesGraph) {
        seriesGraph->removeRef(graphRef);
        seriesGraph->drop();
    }
    seriesGraph = nullptr;
    graphRef = nullptr;
    GUICohort::drop();
}

namespace {

// Builds everything needed to run the model with a display. The observer gets its own zone, and
// the model is made in a zone under the observer.
int runModelWithDisplay(const DisplayRun& run) {
    const RunOptions& options = runOptions();
    refuseFileOptions(options);
    id zone = Zone->perform_with(MSG("create:"), globalZone);
    auto* observer = cohort::create<ModelObserver>(zone);
    observer->stopTime = run.stopTime;
    observer->setRecordAfterStep(run.recordAfterStep);
    id modelZone = Zone->perform_with(MSG("create:"), observer);
    Cohort* model = run.makeModel(modelZone);

    // Every check of the command line before any window opens.
    applySettings(options, {model, observer});
    Recorder series;
    if (run.declareSeries) run.declareSeries(model, series);
    addRecordedVariables(options, series, {model, observer});
    // A non-empty refusal text ends the program with `CommandLineErrorStatus` before any window
    // opens.
    if (run.refusal) {
        std::string why = run.refusal(model);
        if (!why.empty()) exitWithMessage(CommandLineErrorStatus, why);
    }

    // The GUI starts only after all command-line checks have passed.
    guiMode = true;
    guiInit();
    observer->setModel_series_title(model, std::move(series), run.programName + " series");
    observer->buildObjects();
    observer->buildActions();
    observer->activateIn(nullptr);
    observer->go();
    return 0;
}

// Installed as the program is loaded: ModelProgram decides between batch
// and display before the toolkit starts.
[[maybe_unused]] const bool runnerInstalled =
    (modelProgramDisplayRunner = &runModelWithDisplay, true);

} // namespace

} // namespace cohort
