/*
 * Runs the turmite model under the control panel. buildObjects makes the model in its own zone and
 * applies and checks the command line's settings, exiting on a mistake. It then opens the probe
 * displays and waits at Start until buildRefusal passes, and only then builds the model, the
 * colormap, the zoom raster with its tape and turmite displays, and the symbol-count graph, and
 * draws the first picture. buildActions schedules the redraw group every displayFrequency time
 * units. activateIn activates the GUI cohort's own schedule, then the model's, then the display's,
 * so each redraw follows the model's step.
 */
#include "TurmiteObserverCohort.h"

#include "ParameterProbeMap.h"
#include "SymbolCounts.h"
#include "TurmiteColors.h"
#include "TurmiteModelCohort.h"
#include "activity/activity.h"
#include "collections/List.h"
#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeLibrary.h"
#include "simtools/Recorder.h"
#include "simtools/RunOptions.h"
#include "simtoolsgui/ActionCache.h"
#include "simtoolsgui/ControlPanel.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "simtoolsgui/SeriesGraph.h"
#include "space/Object2dDisplay.h"
#include "space/ProbeDisplayHook.h"
#include "space/Value2dDisplay.h"
#include "drawing/Colormap.h"
#include "drawing/RasterImage.h"
#include "tkwidgets/ZoomRaster.h"

namespace cohort {

COHORT_DEFINE_CLASS(TurmiteObserverCohort) {
    c.classMethod<&TurmiteObserverCohort::createBegin>("createBegin:");
    c.classMethod<&createThroughOwnBegin>("create:");
    c.using_();
    c.method<&TurmiteObserverCohort::buildObjects>("buildObjects");
    c.method<&TurmiteObserverCohort::buildActions>("buildActions");
    c.method<&TurmiteObserverCohort::activateIn>("activateIn:").nilOk();
    c.method<&TurmiteObserverCohort::makeProbeAtX_Y>("makeProbeAtX:Y:");
    c.method<&TurmiteObserverCohort::getTurmiteModelCohort>("getTurmiteModelCohort");
    c.method<&TurmiteObserverCohort::getWorldRaster>("getWorldRaster");
    c.method<&TurmiteObserverCohort::getCountsGraph>("getCountsGraph");
    c.ivar<&TurmiteObserverCohort::displayFrequency>("displayFrequency");
    c.readOnlyIvars(); // made by the build hooks
    c.ivar<&TurmiteObserverCohort::displayActions>("displayActions");
    c.ivar<&TurmiteObserverCohort::displaySchedule>("displaySchedule");
    c.ivar<&TurmiteObserverCohort::turmiteModelCohort>("turmiteModelCohort");
    c.ivar<&TurmiteObserverCohort::colormap>("colormap");
    c.ivar<&TurmiteObserverCohort::worldRaster>("worldRaster");
    c.ivar<&TurmiteObserverCohort::tapeDisplay>("tapeDisplay");
    c.ivar<&TurmiteObserverCohort::turmiteDisplay>("turmiteDisplay");
    c.ivar<&TurmiteObserverCohort::countsGraph>("countsGraph");
}

namespace {

constexpr unsigned preferredZoom = 4;

} // namespace

// Only displayFrequency is offered as an editable parameter of the observer.
id TurmiteObserverCohort::createBegin(Class* self, id aZone) {
    static const char* const names[] = {"displayFrequency", ":", nullptr};
    giveParameterProbeMap(TurmiteObserverCohort::classRecord(), names);
    return GUICohort::createBegin(self, aZone);
}

// Tries zoom 4, 3, 2 and 1 and returns the first that fits, so a 100 x 100 tape is tried first at
// 400 x 400 pixels. The sides are multiplied in 64 bits so that they cannot wrap. When zoom 1
// fails too, the loop ends at 0 and 0 is returned.
unsigned TurmiteObserverCohort::zoomFor(unsigned w, unsigned h) {
    for (unsigned zoom = preferredZoom; zoom >= 1; --zoom)
        if (RasterImage::sizeAllowed(uint64_t{w} * zoom, uint64_t{h} * zoom)) return zoom;
    return 0;
}

// The model's own refusal is checked first, then whether the tape fits a raster at any zoom. This
// runs for the command line's values and again at every Start.
std::string TurmiteObserverCohort::buildRefusal() const {
    std::string why = turmiteModelCohort->parameterRefusal();
    if (!why.empty()) return why;
    auto w = static_cast<unsigned>(turmiteModelCohort->worldXSize);
    auto h = static_cast<unsigned>(turmiteModelCohort->worldYSize);
    if (!zoomFor(w, h))
        return "a tape of " + std::to_string(w) + " x " + std::to_string(h) +
               " cells is too large to show (at most " + std::to_string(RasterImage::maxSide) +
               " a side and " + std::to_string(RasterImage::maxPixels) + " cells)";
    return "";
}

id TurmiteObserverCohort::buildObjects() {
    // The base class's buildObjects runs on every call; after the first call nothing else is made.
    GUICohort::buildObjects();
    if (turmiteModelCohort) return this; // built once
    id modelZone = createWith(Zone, this);
    turmiteModelCohort = static_cast<TurmiteModelCohort*>(
        TurmiteModelCohort::classRecord()->perform_with(MSG("create:"), modelZone));
    // The --set values are applied and checked before any window opens. The throwaway Recorder
    // checks the --record names now, since the graph's columns are only added after Start.
    if (runSettings) {
        applySettings(*runSettings, {turmiteModelCohort, this});
        std::string why = buildRefusal();
        if (!why.empty()) exitWithMessage(CommandLineErrorStatus, why);
        Recorder names; // checked now: the graph's columns are made after Start
        addRecordedVariables(*runSettings, names, {turmiteModelCohort});
    }
    // A turmite clicked in the world shows its methods as well.
    theProbeLibrary()->getProbeMapFor(Turmite::classRecord());
    if (probeDisplayManager) {
        probeDisplayManager->createProbeDisplayFor(turmiteModelCohort);
        probeDisplayManager->createProbeDisplayFor(this);
    }
    // Wait for Start, so that the parameters can be edited first. Parameters
    // that cannot make a model are reported and waited on again rather than
    // ending the program.
    for (;;) {
        // Each refused set of parameters raises a warning and goes back to waiting, so the model
        // is built only from values that pass buildRefusal.
        getControlPanel()->setStateStopped();
        std::string why = buildRefusal();
        if (why.empty()) break;
        RAISE(WarningMessage, "> TurmiteModelCohort: %s; change it and press Start again\n",
              why.c_str());
    }
    turmiteModelCohort->buildObjects();

    colormap = cohort::create<Colormap>(this);
    setTurmiteColors(colormap);
    TapeSpace* tape = turmiteModelCohort->getTape();
    worldRaster = cohort::create<ZoomRaster>(this);
    worldRaster->setColormap(colormap);
    // A tape too wide for zoom 4 is shown smaller rather than refused.
    worldRaster->setZoomFactor(zoomFor(tape->getSizeX(), tape->getSizeY()));
    // buildRefusal already accepted these tape sizes, so zoomFor returned a nonzero zoom just
    // above.
    worldRaster->setWidth_Height(tape->getSizeX(), tape->getSizeY());
    worldRaster->setWindowTitle("Turmite World");
    worldRaster->pack();

    // The tape display draws each cell in its symbol's colour; the turmite display below sends
    // drawSelfOn: to each listed turmite on the same raster.
    auto* values = cohort::createBegin<Value2dDisplay>(this);
    values->setDisplayWidget_colormap(worldRaster, colormap);
    values->setDiscrete2dToDisplay(tape);
    tapeDisplay = cohort::createEnd(values);

    auto* objects = cohort::createBegin<Object2dDisplay>(this);
    objects->setDisplayWidget(worldRaster);
    objects->setDiscrete2dToDisplay(tape);
    objects->setObjectCollection(turmiteModelCohort->getTurmiteList());
    objects->setDisplayMessage(MSG("drawSelfOn:"));
    turmiteDisplay = cohort::createEnd(objects);

    // Button 3, the right button, sends makeProbeAtX:Y: to this observer.
    worldRaster->setButton_Client_Message(3, this, MSG("makeProbeAtX:Y:"));

    // The columns of turmite.data, drawn as the model runs.
    auto* graph = cohort::createBegin<SeriesGraph>(this);
    // The window geometry record name is set before createEnd.
    setWindowGeometryRecordNameForComponent_widget("countsGraph", graph);
    // The graph gets the same symbol-count columns as the batch data file, plus any --record
    // variables.
    addSymbolCounts(graph->getSeries(), turmiteModelCohort);
    if (runSettings) addRecordedVariables(*runSettings, graph->getSeries(), {turmiteModelCohort});
    countsGraph = cohort::createEnd(graph);
    countsGraph->setWindowTitle("Symbol counts");

    // The window shows the starting tape and turmites when it opens (its
    // expose copies the picture), not an empty picture until Start.
    tapeDisplay->display();
    turmiteDisplay->display();
    worldRaster->drawSelf();
    return this;
}

// The base class's buildActions always runs. After a first build a second call returns quietly,
// while a call before buildObjects raises.
id TurmiteObserverCohort::buildActions() {
    GUICohort::buildActions();
    if (!turmiteModelCohort || !worldRaster)
        RAISE(InvalidCombination, "> buildActions needs buildObjects first\n");
    if (displaySchedule) return this;
    turmiteModelCohort->buildActions();

    // Order matters: the tape's colours first, the turmites over them, then the raster's drawSelf,
    // then the graph, the probe displays and the Tk events.
    displayActions = cohort::create<ActionGroup_c>(this);
    displayActions->createActionTo_message(tapeDisplay, MSG("display"));
    displayActions->createActionTo_message(turmiteDisplay, MSG("display"));
    displayActions->createActionTo_message(worldRaster, MSG("drawSelf"));
    // After the model's step of the time, as turmite.data's rows.
    displayActions->createActionTo_message(countsGraph, MSG("update"));
    if (probeDisplayManager)
        displayActions->createActionTo_message(probeDisplayManager, MSG("update"));
    displayActions->createActionTo_message(getActionCache(), MSG("doTkEvents"));

    // The period is editable in the probe display: one that is no period
    // falls back to every time unit.
    if (displayFrequency < 1) {
        RAISE(WarningMessage,
              "> displayFrequency %d is not a period: the display is redrawn "
              "every time unit\n",
              displayFrequency);
        displayFrequency = 1;
    }
    // A displayFrequency of 5 redraws at times 0, 5, 10 and so on.
    auto* schedule = cohort::createBegin<Schedule_c>(this);
    schedule->setRepeatInterval(static_cast<unsigned>(displayFrequency));
    displaySchedule = cohort::createEnd(schedule);
    displaySchedule->at_createAction(0, displayActions);
    return this;
}

void TurmiteObserverCohort::makeProbeAtX_Y(int x, int y) {
    // This warns and returns rather than raising, since the raster can deliver clicks before the
    // world is built.
    if (!turmiteDisplay) {
        RAISE(WarningMessage, "> makeProbeAtX:Y: the world is not built yet\n");
        return;
    }
    Turmite* found = nullptr;
    // The whole list is scanned without stopping, so the last match in list order wins.
    static_cast<List_any*>(turmiteModelCohort->getTurmiteList())->forEachMember([&](id member) {
        // Scripts may put other objects into the list.
        auto* mite = dynamic_cast<Turmite*>(member);
        if (mite && mite->xpos == x && mite->ypos == y) found = mite;
    });
    // With no turmite at the cell, the click goes to the turmite display's own probe handling.
    if (found)
        openProbeDisplayFor(found);
    else
        turmiteDisplay->makeProbeAtX_Y(x, y); // warns about bad cells, rings the bell
}

Activity_c* TurmiteObserverCohort::activateIn(id context) {
    if (!displaySchedule)
        RAISE(InvalidCombination, "> activateIn: needs buildObjects and buildActions first\n");
    // The model is activated after the base class's schedule, and the display schedule after the
    // model, so at equal times the redraw follows the step.
    GUICohort::activateIn(context); // the action cache's schedule first
    turmiteModelCohort->activateIn(this);
    displaySchedule->activateIn(this);
    return getActivity();
}

} // namespace cohort
