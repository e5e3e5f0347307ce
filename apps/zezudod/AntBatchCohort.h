// AntBatchCohort: zezudod without a display (-b). It runs the sorting-ant
// model for stopTime time steps and records, at every time from 0 to
// stopTime, how clustered the objects are: for each object type the number
// of like-neighbour pairs (cells side by side, wrapping at the edges, that
// hold that type) in "zezudod.data" as CSV; optionally a PNG picture of the
// world every pngEvery steps.
#pragma once

#include <cstdint>
#include <cstdio>

#include "objectbase/Cohort.h"

namespace cohort {

class ModelCohort;
class Schedule_c;
class SortSpace;

class AntBatchCohort : public Cohort {
    COHORT_CLASS(AntBatchCohort, Cohort)

    ModelCohort* modelCohort = nullptr;
    Schedule_c* batchSchedule = nullptr;
    uint32_t stopTime = 1000; // time steps run
    uint32_t pngEvery = 0;    // 0: no pictures
    // Not reflected: where the files go (our own copies), the open data
    // file, and whether writing any of them failed.
    char* dataPath = nullptr;
    char* pngDirectory = nullptr;
    std::FILE* dataFile = nullptr;
    bool outputFailed = false;

    // Before buildObjects.
    void setDataPath(const char* path);
    void setPngEvery(uint32_t every) { pngEvery = every; }
    void setPngDirectory(const char* directory);

    id buildObjects() override;
    id buildActions() override;
    Activity_c* activateIn(id context) override;
    // Runs the whole batch; the data file is complete when it returns.
    id go();
    // One observation: the data row of the current time, a picture when one
    // is due, and the end of the run at stopTime.
    void observe();

    ModelCohort* getModelCohort() const { return modelCohort; }
    bool getOutputFailed() const { return outputFailed; }

    void drop() override;

  private:
    long columns() const; // the data file's columns of pairs
};

// Like-neighbour pairs on the wrapped lattice, each cell paired with its
// right and its lower neighbour: pairs[t] for every type t from 1 to
// numTypes (pairs has numTypes + 1 entries), in one pass over the cells.
void likeNeighbourPairs(const SortSpace* space, long* pairs, long numTypes);

} // namespace cohort
