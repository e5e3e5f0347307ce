// Random numbers: generators, uniform distributions and the default random
// objects start-up makes.
#pragma once

#include <cstdint>

#include "random/Distributions.h"
#include "random/MT19937gen.h"
#include "random/TGFSRgen.h"

namespace cohort {

// ---- Default random objects (made by randomInit in globalZone) ----------------

extern uint32_t randomSeed;   // the run's first seed
extern bool usingDefaultSeed; // false when the seed was varied
extern MT19937gen* defaultRandomGenerator;
extern UniformIntegerDist* defaultUniformIntegerDist;
extern UniformUnsignedDist* defaultUniformUnsignedDist;
extern UniformDoubleDist* defaultUniformDoubleDist;

constexpr uint32_t defaultRandomSeed = 321654789;

// Start-up of the random module: the seed (varied when `arguments` answers
// getVarySeedFlag with true), the seed chain, the start time, the default
// generator and the three default distributions. `arguments` may be nil.
void randomInit(id arguments);

// The next seed of the chain that begins at randomSeed.
uint32_t nextSeed();

// A seed from the time elapsed since randomInit (never zero).
uint32_t timerSeed();

// The seed a generator made with createWithDefaults: takes: the next seed of
// the chain with the default seed, else one from the process and the time.
uint32_t defaultGeneratorSeed();

} // namespace cohort
