#include "AllocationCounter.h"

#include <cstddef>

// The C library's own entry points, under the names it exports them by.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);

namespace {
// Plain, not atomic: the benchmarks are single-threaded, and counting must
// not weigh on the allocations it counts.
long allocations = 0;
} // namespace

extern "C" void* malloc(size_t size) noexcept {
    ++allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) noexcept {
    ++allocations;
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) noexcept {
    ++allocations;
    return __libc_realloc(block, size);
}

long cohort::bench::allocationCount() { return allocations; }
