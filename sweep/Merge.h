// Merge: the runs' kept rows, from every worker's rows file, into one tidy
// CSV in run order (run, each varied parameter, seed, then the series),
// and the experiment's provenance beside it. Every worker's manifest is
// sorted, so the merge reads them side by side, one line of each at a time,
// and copies each run's rows through a fixed buffer: memory does not grow
// with the study's rows.
#pragma once

#include <string>

#include "Experiment.h"
#include "SweepDir.h"

namespace cohort::sweep {

struct MergeResult {
    bool ok = false;
    std::string problem;
    std::uint64_t runs = 0, rows = 0, missing = 0;
};

// Writes `outCsv` and `outProvenance` (each through a temporary file
// renamed over it). Runs that are not done make it refuse unless
// `partial`.
MergeResult merge(const Experiment& experiment, const SweepDir& dir, const std::string& outCsv,
                  const std::string& outProvenance, bool partial);

} // namespace cohort::sweep
