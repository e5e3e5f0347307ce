// Stubs of the HDF5 storage, which this configuration does not offer: every
// use stops the program with the same report.
#pragma once

#include "defobj/Create.h"

namespace cohort {

class HDF5_c : public CreateDrop_s {
    COHORT_CLASS(HDF5_c, CreateDrop_s)
    id createEnd() override;
};

class HDF5CompoundType_c : public CreateDrop_s {
    COHORT_CLASS(HDF5CompoundType_c, CreateDrop_s)
    id createEnd() override;
};

// Raises NotImplemented with the report of every HDF5 operation.
void hdf5NotAvailable();

} // namespace cohort
