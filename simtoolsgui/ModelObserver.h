// ModelObserver: the observer of any model, the GUI container a
// ModelProgram runs its model in when there is a display. It shows the
// control panel, a probe display of the model and a SeriesGraph of the
// model's series. The point of time t is taken as the data row of t in a
// batch run (before the model's step of t, or after it when the program
// records after each step); at stopTime the run stops by itself, and Start
// goes on from there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "simtoolsgui/GUICohort.h"

namespace cohort {

class ActionGroup_c;
class Recorder;
class Schedule_c;
class SeriesGraph;

class ModelObserver : public GUICohort {
    COHORT_CLASS(ModelObserver, GUICohort)

    uint32_t stopTime = 100;
    Cohort* model = nullptr;
    SeriesGraph* seriesGraph = nullptr;
    Schedule_c* observeSchedule = nullptr;
    ActionGroup_c* displayActions = nullptr;
    Schedule_c* displaySchedule = nullptr;
    // Not reflected: when the points are taken, the series until the graph
    // takes them, its title, the notice that a script dropped it, and
    // whether buildObjects ran.
    bool recordAfterStep = false;
    std::unique_ptr<Recorder> pendingSeries;
    std::string graphTitle;
    RefRecord* graphRef = nullptr;
    bool objectsBuilt = false;

    // C++ only, before buildObjects: the model (built by buildObjects), the
    // series its graph shows and the graph window's title.
    void setModel_series_title(Cohort* aModel, Recorder&& series, std::string title);
    void setRecordAfterStep(bool after) { recordAfterStep = after; }

    id buildObjects() override;
    id buildActions() override;
    Activity_c* activateIn(id context) override;
    // The graph's point of the current time, and the stop at stopTime.
    void observe();

    Cohort* getModel() const { return model; }
    SeriesGraph* getSeriesGraph() const { return seriesGraph; }

    void drop() override;

  private:
    static void graphDropped(id, id, void* observer);
};

} // namespace cohort
