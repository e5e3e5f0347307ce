// ObserverCohort: zezudod's observer: the sorting-ant model under the
// control panel, moved and redrawn once per time unit, with a graph of its
// like-neighbour pairs per type (the batch run's data) that follows it.
#pragma once

#include "simtoolsgui/GUICohort.h"

namespace cohort {

struct RunOptions;

class ActionGroup_c;
class ModelCohort;
class Schedule_c;
class SeriesGraph;

class ObserverCohort : public GUICohort {
    COHORT_CLASS(ObserverCohort, GUICohort)

    ModelCohort* modelCohort = nullptr;
    ActionGroup_c* displayActions = nullptr;
    Schedule_c* displaySchedule = nullptr;
    SeriesGraph* pairsGraph = nullptr; // the like-neighbour pairs as they grow
    // Not reflected: the command line's --set and --record.
    const RunOptions* runSettings = nullptr;

    // C++ only, before buildObjects: the model takes the --set values (and
    // the graph the --record variables) before it is built; a mistake ends
    // the program with status 2 before any window opens.
    void setRunOptions(const RunOptions* options) { runSettings = options; }
    id buildObjects() override;
    id buildActions() override;
    Activity_c* activateIn(id context) override;

    ModelCohort* getModelCohort() const { return modelCohort; }
    SeriesGraph* getPairsGraph() const { return pairsGraph; }
};

} // namespace cohort
