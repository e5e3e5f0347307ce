// AntBatchCohort: zezudod without a display (-b). It runs the sorting-ant
// model for stopTime time steps and records, at every time from 0 to
// stopTime, how clustered the objects are: for each object type the number
// of like-neighbour pairs (cells side by side, wrapping at the edges, that
// hold that type) in "zezudod.data" as CSV; optionally a PNG picture of the
// world every --png-every steps. The run's files are the toolkit's
// BatchRun.
#pragma once

#include <cstdint>
#include <memory>

#include "objectbase/Cohort.h"
#include "simtools/BatchRun.h"

namespace cohort {

class ModelCohort;
class Schedule_c;
class SortSpace;

class AntBatchCohort : public Cohort {
    COHORT_CLASS(AntBatchCohort, Cohort)

    ModelCohort* modelCohort = nullptr;
    Schedule_c* batchSchedule = nullptr;
    uint32_t stopTime = 1000; // time steps run
    // Not reflected: the run's files, and whether writing any failed.
    std::unique_ptr<BatchRun> run;
    bool outputFailed = false;

    id buildObjects() override;
    // C++ only, after buildObjects: the command line's settings, checked
    // against the model and the files, then the data file opened. Every
    // refusal ends the program (status 2, or 1 for a file that cannot be
    // made) before anything is written.
    void startRun(const RunOptions& options);
    id buildActions() override;
    Activity_c* activateIn(id context) override;
    // Runs the whole batch; the data file is complete when it returns.
    id go();
    // One observation: the data row of the current time, a picture when one
    // is due, and the end of the run at stopTime.
    void observe();

    ModelCohort* getModelCohort() const { return modelCohort; }
    bool getOutputFailed() const { return outputFailed; }
};

// Like-neighbour pairs on the wrapped lattice, each cell paired with its
// right and its lower neighbour: pairs[t] for every type t from 1 to
// numTypes (pairs has numTypes + 1 entries), in one pass over the cells.
void likeNeighbourPairs(const SortSpace* space, long* pairs, long numTypes);

// The columns "pairs1" to "pairsN" of the model's like-neighbour pairs per
// type (N its numTypes), read from its lattice at each row: the batch run's
// data and the observer's graph.
void addLikeNeighbourPairs(Recorder& recorder, ModelCohort* model);

} // namespace cohort
