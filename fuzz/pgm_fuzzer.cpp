// Grey-map loading with arbitrary file contents. The first byte picks the
// kind and size of the lattice; the rest is the file. Whatever the file
// says, the reader must stay inside the lattice and the file object.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "defobj/defobj.h"
#include "space/space.h"

using namespace cohort;

namespace {

// One in-memory file, rewritten for every input and opened by name.
int memoryFile() {
    static int fd = memfd_create("pgm", 0);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (_obj_bootstrap(), true);
    (void)ready;
    if (size < 1) return 0;
    int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (size > 1 && pwrite(fd, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1)) return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);

    unsigned shape = data[0];
    Discrete2d* lattice = (shape & 0x80)
                              ? static_cast<Discrete2d*>(createBegin<DblBuffer2d>(globalZone))
                              : createBegin<Discrete2d>(globalZone);
    lattice->setSizeX_Y((shape & 7) + 1, ((shape >> 3) & 7) + 1);
    // Now and then a lattice whose cells were never made.
    if (!(shape & 0x40)) createEnd(lattice);
    lattice->setDiscrete2d_toFile(lattice, path);
    lattice->drop();
    return 0;
}
