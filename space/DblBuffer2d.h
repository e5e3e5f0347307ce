// DblBuffer2d: a lattice with a second buffer. Reads come from `lattice`,
// writes go to `newLattice`, and updateLattice makes the written state the
// read one, so a synchronous update reads the old state while it writes
// the new.
#pragma once

#include "space/Discrete2d.h"

namespace cohort {

class DblBuffer2d : public Discrete2d {
    COHORT_CLASS(DblBuffer2d, Discrete2d)

    id* wBuf1 = nullptr;
    id* wBuf2 = nullptr;
    id* newLattice = nullptr; // the buffer that is written

    id createEnd() override;
    id* getNewLattice() const { return newLattice; }
    // Swaps the buffers and copies the new read state into the write
    // buffer, so cells not written before the next update keep their value.
    // Nil (with a warning) when the buffers are no longer crossed.
    id updateLattice();

    void mapAllocations(MapAllocations* record) override;
};

} // namespace cohort
