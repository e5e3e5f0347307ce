/*
 * Registers the Mersenne Twister's messages and read-only ivars, and implements its seeding,
 * regeneration, counting and description. The constructor loads the constants and leaves
 * currentCount at 99, the mark of a generator not yet seeded. Each create helper seeds between
 * createBegin and createEnd, and createEnd refuses a generator still carrying that mark. Seeding
 * goes through the shared rng templates, which fill initialSeeds and end in setState. setState
 * copies the seeds into state, and getUnsignedSample calls regenerate whenever index runs past the
 * last word.
 */
#include "random/MT19937gen.h"

#include <cstdio>

#include "random/RandomSupport.h"
#include "random/random.h"

namespace cohort {

COHORT_DEFINE_CLASS(MT19937gen) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&MT19937gen::create_setStateFromSeed>("create:setStateFromSeed:");
    c.classMethod<&MT19937gen::create_setStateFromSeeds>("create:setStateFromSeeds:");
    c.classMethod<&MT19937gen::createWithDefaults>("createWithDefaults:");
    rng::registerGeneratorMessages(c);
    c.ivar<&MT19937gen::N>("N");
    c.ivar<&MT19937gen::M>("M");
    c.ivar<&MT19937gen::a>("a");
    c.ivar<&MT19937gen::TEMPERING_MASK_B>("TEMPERING_MASK_B");
    c.ivar<&MT19937gen::TEMPERING_MASK_C>("TEMPERING_MASK_C");
    c.ivar<&MT19937gen::UPPER_MASK>("UPPER_MASK");
    c.ivar<&MT19937gen::LOWER_MASK>("LOWER_MASK");
    c.ivar<&MT19937gen::TEMPERING_SHIFT_U>("TEMPERING_SHIFT_U");
    c.ivar<&MT19937gen::TEMPERING_SHIFT_S>("TEMPERING_SHIFT_S");
    c.ivar<&MT19937gen::TEMPERING_SHIFT_T>("TEMPERING_SHIFT_T");
    c.ivar<&MT19937gen::TEMPERING_SHIFT_L>("TEMPERING_SHIFT_L");
    c.ivar<&MT19937gen::index>("index");
    c.ivar<&MT19937gen::state>("state");
}

MT19937gen::MT19937gen() {
    // The record holds 28 header bytes plus state and initialSeeds at 4 bytes a word, so 28 +
    // 8·624 = 5020 bytes are written; 8·624 + 32 = 5024 leaves 4 spare bytes, which
    // putGeneratorState zeroes.
    stateSize = 8 * kN + 32;
    genMagic = 1320101;
    std::snprintf(genName, sizeof genName, "%s", "MT19937");
    // When currentCount reaches 2^63, countWrapped prints a notice and restarts the count; the
    // stream itself goes on unchanged.
    countMax = 1ull << 63;
    unsignedMax = 4294967295u;
    // A word times 2^-32 lies in [0,1); invModMult2 = 2^-64 scales the second word of a double
    // sample.
    invModMult = 0x1p-32;
    invModMult2 = invModMult * invModMult;
    lengthOfSeedVector_ = kN;
    // Every maximum is 0xFFFFFFFF, so seedFromOne keeps each derived seed word unreduced.
    for (uint32_t& m : maxSeedValues) m = unsignedMax;
    antiThetic = false;
    singleInitialSeed = false;
    initialSeed = 0;
    for (uint32_t& s : initialSeeds) s = 0;
    // Seeding resets this to 0 through setState, so 99 remains here only when no seed was ever
    // given.
    currentCount = 99;
    N = kN;
    M = kM;
    a[0] = 0;
    a[1] = kMatrixA;
    TEMPERING_MASK_B = kMaskB;
    TEMPERING_MASK_C = kMaskC;
    UPPER_MASK = kUpperMask;
    LOWER_MASK = kLowerMask;
    TEMPERING_SHIFT_U = kShiftU;
    TEMPERING_SHIFT_S = kShiftS;
    TEMPERING_SHIFT_T = kShiftT;
    TEMPERING_SHIFT_L = kShiftL;
    index = 0;
    for (uint32_t& s : state) s = 0;
}

// A zero seed raises inside seedFromOne before createEnd is reached.
id MT19937gen::create_setStateFromSeed(Class* type, id aZone, uint32_t seed) {
    auto* g = static_cast<MT19937gen*>(CreateDrop_s::createBegin(type, aZone));
    g->setStateFromSeed(seed);
    return g->createEnd();
}

id MT19937gen::create_setStateFromSeeds(Class* type, id aZone, const uint32_t* seeds) {
    auto* g = static_cast<MT19937gen*>(CreateDrop_s::createBegin(type, aZone));
    g->setStateFromSeeds(seeds);
    return g->createEnd();
}

id MT19937gen::createWithDefaults(Class* type, id aZone) {
    return create_setStateFromSeed(type, aZone, defaultGeneratorSeed());
}

void MT19937gen::setStateFromSeed(uint32_t seed) { rng::seedFromOne(*this, seed); }
void MT19937gen::setStateFromSeeds(const uint32_t* seeds) { rng::seedFromVector(*this, seeds); }

id MT19937gen::createEnd() {
    // Without this check a generator would be created with an all-zero state.
    if (currentCount == 99) RAISE(InvalidCombination, "%s not Initialized with a Seed!\n", genName);
    return CreateDrop::createEnd();
}

void MT19937gen::setState() {
    for (uint32_t i = 0; i < kN; ++i) state[i] = initialSeeds[i];
    currentCount = 0;
    // The first output tempers word 1; the recurrence first runs after word
    // 623 has been used.
    index = 1;
}

// Combines the top bit of word k with the low 31 bits of word k+1, shifts right by one, and xors
// in word k+397 plus kMatrixA when the shifted-out bit was 1.
void MT19937gen::regenerate() {
    auto mix = [](uint32_t upper, uint32_t lower, uint32_t far) {
        uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
        return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    };
    uint32_t k = 0;
    // For k < 227, word k+397 has not yet been rewritten in this pass.
    for (; k < kN - kM; ++k) state[k] = mix(state[k], state[k + 1], state[k + kM]);
    // From k = 227 on, the far word wraps to k+397−624, which this pass has already rewritten.
    for (; k < kN - 1; ++k) state[k] = mix(state[k], state[k + 1], state[k + kM - kN]);
    // The last word pairs with the new state[0] and uses state[396].
    state[kN - 1] = mix(state[kN - 1], state[0], state[kM - 1]);
    index = 0;
}

// Only the counter restarts, so draws keep following the same sequence.
void MT19937gen::countWrapped() {
    rng::countNotice(genName, "*** out of a cycle of length 2^19937\n");
    currentCount = 0;
}

// Float samples take one word and double samples take two; both are held below 1.
float MT19937gen::getFloatSample() { return rng::floatSample(*this); }
double MT19937gen::getDoubleSample() { return rng::doubleSample(*this); }
long double MT19937gen::getLongDoubleSample() { return rng::longDoubleSample(*this); }

// Each draw advances both the state and currentCount, exactly as a normal draw would.
void MT19937gen::runup(uint32_t count) {
    checkCountFromText(count, MaxCountFromText, "draws");
    for (uint32_t i = 0; i < count; ++i) getUnsignedSample();
}

// setStateFrom refuses a record whose magic or size differs, or whose index is past 624.
void MT19937gen::putStateInto(void* buffer) { rng::putGeneratorState(*this, buffer); }
void MT19937gen::setStateFrom(const void* buffer) { rng::setGeneratorState(*this, buffer); }

void MT19937gen::describe(id s) {
    rng::catf(s, "%s Describe: \n", genName);
    rng::catf(s, "      genName = %24s\n", genName);
    rng::catf(s, "    stateSize = %24u\n", stateSize);
    rng::catf(s, "     genMagic = %24u\n", genMagic);
    // The word size is not stored for this generator; 32 is printed as a fixed value.
    rng::catf(s, "            w = %24u\n", 32u);
    rng::catf(s, "            N = %24u\n", N);
    rng::catf(s, "            M = %24u\n", M);
    rng::catf(s, "      shift u = right %18u\n", TEMPERING_SHIFT_U);
    rng::catf(s, "      shift s = left  %18u\n", TEMPERING_SHIFT_S);
    rng::catf(s, "      shift t = left  %18u\n", TEMPERING_SHIFT_T);
    rng::catf(s, "      shift l = right %18u\n", TEMPERING_SHIFT_L);
    rng::catf(s, "            b = %24u\n", TEMPERING_MASK_B);
    rng::catf(s, "            c = %24u\n", TEMPERING_MASK_C);
    rng::catf(s, "            a = %24u\n", a[1]);
    rng::catf(s, "   antiThetic = %24d\n", antiThetic);
    rng::catf(s, "  unsignedMax = %24u\n", unsignedMax);
    rng::catf(s, "   invModMult = %24.16e\n", invModMult);
    rng::catf(s, "  invModMult2 = %24.16e\n", invModMult2);
    rng::catf(s, "  initialSeed = %24u\n", initialSeed);
    rng::catf(s, " singleInitialSeed = %19d\n", singleInitialSeed);
    rng::catf(s, "        index = %24u\n", index);
    rng::catf(s, " currentCount = %24llu\n", currentCount);
    rng::catf(s, "\n");
    // Each vector prints 624 lines, one per index.
    for (uint32_t i = 0; i < kN; ++i) rng::catf(s, " initialSeeds[%03u] = %19u\n", i, initialSeeds[i]);
    rng::catf(s, "\n");
    for (uint32_t i = 0; i < kN; ++i) rng::catf(s, "     maxSeeds[%03u] = %19u\n", i, maxSeedValues[i]);
    rng::catf(s, "\n");
    for (uint32_t i = 0; i < kN; ++i) rng::catf(s, "        state[%03u] = %19u\n", i, state[i]);
    rng::catf(s, "\n\n");
}

} // namespace cohort
