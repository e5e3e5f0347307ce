// The archive module: the archiver, its applications and the reader,
// registered by the bootstrap of the object foundation after the
// collections they are built on.
#include <iterator>

#include "archive/Application.h"
#include "archive/Archiver.h"
#include "archive/InputStream.h"
#include "collections/CollectionsModule.h"
#include "defobj/Module.h"

namespace cohort {

namespace {

// The handles stay where models have always found them: InputStream in
// CollectionsModule.h, Archiver in defobj/Module.h (a type of the foundation,
// so that it exists before this module does).
const TypeDecl archiveTypes[] = {
    {"InputStream", &InputStream, "Create Drop CREATABLE"},
};

Class* (*const archiveClasses[])() = {
    &Archiver_c::classRecord,
    &Application::classRecord,
    &InputStream_c::classRecord,
};

void archiveImplement() {
    setTypeImplemented(Archiver_c::classRecord(), Archiver);
    setTypeImplemented(InputStream_c::classRecord(), InputStream);
}

ModuleDescriptor archiveDescriptor = {
    false,
    "archive",
    &archiveImplement,
    nullptr,
    archiveTypes,
    std::size(archiveTypes),
    nullptr,
    0,
    archiveClasses,
    std::size(archiveClasses),
};

// The bootstrap registers the module through this pointer.
[[maybe_unused]] const bool archiveHookedUp = (archiveModule = &archiveDescriptor, true);

} // namespace

} // namespace cohort
