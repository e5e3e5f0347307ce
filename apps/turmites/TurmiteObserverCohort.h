// TurmiteObserverCohort: the turmite model under the control panel. The
// tape and the turmites share one zoom raster; probe displays on the model
// and the observer let the user edit the parameters before the model is
// built (the observer waits for Start first) and watch them while it runs;
// a graph shows the tape's symbol counts (the batch run's data) as they
// change.
#pragma once

#include <string>

#include "simtoolsgui/GUICohort.h"

namespace cohort {

struct RunOptions;

class ActionGroup_c;
class Colormap;
class Object2dDisplay;
class Schedule_c;
class SeriesGraph;
class TurmiteModelCohort;
class Value2dDisplay;
class ZoomRaster;

class TurmiteObserverCohort : public GUICohort {
    COHORT_CLASS(TurmiteObserverCohort, GUICohort)

    int displayFrequency = 1;
    ActionGroup_c* displayActions = nullptr;
    Schedule_c* displaySchedule = nullptr;
    TurmiteModelCohort* turmiteModelCohort = nullptr;
    Colormap* colormap = nullptr;
    ZoomRaster* worldRaster = nullptr;
    Value2dDisplay* tapeDisplay = nullptr;
    Object2dDisplay* turmiteDisplay = nullptr;
    SeriesGraph* countsGraph = nullptr; // the tape's symbol counts as they change
    // Not reflected: the command line's --set and --record.
    const RunOptions* runSettings = nullptr;

    // Gives the class its probe map (displayFrequency only).
    static id createBegin(Class* self, id aZone);

    // C++ only, before buildObjects: the model and the observer take the
    // --set values before the first Start, and the graph the --record
    // variables; a mistake ends the program with status 2 before any window
    // opens.
    void setRunOptions(const RunOptions* options) { runSettings = options; }
    id buildObjects() override;
    id buildActions() override;
    Activity_c* activateIn(id context) override;

    // The world window's right-click client: a probe display of the turmite
    // drawn at cell (x, y) (the last one in list order, drawn on top). The
    // tape holds symbols, not turmites, so the cell itself names none.
    void makeProbeAtX_Y(int x, int y);

    TurmiteModelCohort* getTurmiteModelCohort() const { return turmiteModelCohort; }
    ZoomRaster* getWorldRaster() const { return worldRaster; }
    SeriesGraph* getCountsGraph() const { return countsGraph; }

    // The largest zoom up to 4 at which a tape of w x h cells fits a raster
    // window, or 0 when none does.
    static unsigned zoomFor(unsigned w, unsigned h);

  private:
    // Why the model's parameters (as edited so far) cannot be built and
    // shown, or empty when they can.
    std::string buildRefusal() const;
};

} // namespace cohort
