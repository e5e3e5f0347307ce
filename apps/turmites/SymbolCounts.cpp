/*
 * Adds one recorder column per tape symbol and, at each row, copies the tape's per-symbol cell
 * counts into them in column order; the tape is looked up when the row is filled, not when the
 * columns are added.
 */
#include "SymbolCounts.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "TapeSpace.h"
#include "TurmiteModelCohort.h"
#include "simtools/Recorder.h"

namespace cohort {

void addSymbolCounts(Recorder& recorder, TurmiteModelCohort* model) {
    // The counts array holds 256 entries, so for example 300 symbols give 256 columns, and a
    // negative count gives none.
    int symbols = std::clamp(model->numTapeStates, 0, 256);
    std::vector<std::string> names;
    for (int s = 0; s < symbols; ++s)
        names.push_back("symbol_" + std::to_string(s));
    recorder.addColumns(std::move(names), [model, symbols](RecordRow& row) {
        TapeSpace* tape = model->getTape();
        if (!tape) return;
        const uint64_t* counts = tape->symbolCounts();
        for (int s = 0; s < symbols; ++s)
            row.put(static_cast<unsigned long long>(counts[s]));
    });
}

} // namespace cohort
