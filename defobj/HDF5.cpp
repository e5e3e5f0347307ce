/*
 * Registers a creating phase and createEnd for both HDF5 classes. Each createEnd calls
 * hdf5NotAvailable, which raises NotImplemented, so neither object is completed through createEnd.
 */
#include "defobj/HDF5.h"

#include "defobj/ClassBuilder.h"
#include "defobj/Symbol.h"

namespace cohort {

COHORT_DEFINE_CLASS(HDF5_c) {
    c.creating();
    c.method<&HDF5_c::createEnd>("createEnd");
}

COHORT_DEFINE_CLASS(HDF5CompoundType_c) {
    c.creating();
    c.method<&HDF5CompoundType_c::createEnd>("createEnd");
}

void hdf5NotAvailable() {
    RAISE(NotImplemented, "HDF5 serialization not available on this configuration");
}

id HDF5_c::createEnd() {
    hdf5NotAvailable();
    return this;
}

id HDF5CompoundType_c::createEnd() {
    hdf5NotAvailable();
    return this;
}

} // namespace cohort
