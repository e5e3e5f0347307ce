// The data a turmites run records: how many tape cells hold each symbol,
// in the columns "symbol_0", ..., "symbol_{k-1}".
#pragma once

namespace cohort {

class Recorder;
class TurmiteModelCohort;

// Adds the columns of the model's tape (the state read) to `recorder`, one
// per symbol the model's parameters give (at most 256); cells holding
// anything else are not counted. The model's tape is read at each row, so
// it may be built after this.
void addSymbolCounts(Recorder& recorder, TurmiteModelCohort* model);

} // namespace cohort
