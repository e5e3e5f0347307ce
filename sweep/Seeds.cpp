/*
 * Carries out the derivation that Seeds.h gives. splitmix64 takes its state by reference, so the
 * two calls in runSeed yield successive outputs, and each cast keeps the low 32 bits.
 */
#include "Seeds.h"

namespace cohort::sweep {

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

namespace {

std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

} // namespace

std::uint32_t runSeed(std::uint64_t masterSeed, std::uint32_t runIndex) {
    std::uint64_t state = masterSeed;
    const auto key1 = static_cast<std::uint32_t>(splitmix64(state));
    const auto key2 = static_cast<std::uint32_t>(splitmix64(state));
    auto f = [&](std::uint32_t x) { return mix(mix(x ^ key1) ^ key2); };
    std::uint32_t y = f(runIndex);
    while (y == 0xffffffffU)
        y = f(y);
    // Here y is at most 0xfffffffe, so y + 1 cannot wrap to 0.
    return y + 1;
}

} // namespace cohort::sweep
