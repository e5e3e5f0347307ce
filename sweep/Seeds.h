// The seed of every run of an experiment, from its master seed and the
// run's index: the same on every machine, and distinct for every run.
//
//   key1, key2 = the first two outputs of splitmix64 started at the master
//                seed (splitmix64: state += 0x9e3779b97f4a7c15, then the
//                usual three xor-shift-multiply steps)
//   f(x)       = mix(mix(x ^ key1) ^ key2), on 32-bit words, where mix is
//                x ^= x >> 16; x *= 0x7feb352d; x ^= x >> 15;
//                x *= 0x846ca68b; x ^= x >> 16
//   seed(i)    = y + 1, where y = f(i), then f(y) again while y is
//                0xffffffff
//
// f is a permutation of the 32-bit words (every step can be undone), and
// walking it again past 0xffffffff keeps it one on 0 .. 0xfffffffe, so
// runs 0 to 4294967294 get distinct seeds in 1 .. 4294967295, the range
// every model program's --seed takes.
#pragma once

#include <cstdint>

namespace cohort::sweep {

std::uint64_t splitmix64(std::uint64_t& state);
std::uint32_t runSeed(std::uint64_t masterSeed, std::uint32_t runIndex);
// The most runs an experiment can have (each its own seed).
constexpr std::uint64_t MaxRuns = 0xffffffffULL;

} // namespace cohort::sweep
