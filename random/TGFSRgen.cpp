/*
 * Implements the twisted GFSR generators: a base class whose constants are all zero, and
 * subclasses TT403, TT775 and TT800, whose initState loads their constants through setConstants.
 * The three vectors live in blocks of the object's zone. ensureVectors allocates them the first
 * time they are needed, loading the constants first when N is still 0. drop frees them, and
 * ownCopiedParts gives an object blocks of its own. Seeding, drawing, saving and description all
 * call ensureVectors first, so on the base class each of these ends in the error raised by
 * initState.
 */
#include "random/TGFSRgen.h"

#include <cstdio>
#include <cstring>

#include "random/RandomSupport.h"
#include "random/random.h"

namespace cohort {

COHORT_DEFINE_CLASS(TGFSRgen) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    // Registered here so that message-based creation also allocates the vectors at creation time.
    c.classMethod<&TGFSRgen::createBegin>("createBegin:");
    c.classMethod<&TGFSRgen::create_setStateFromSeed>("create:setStateFromSeed:");
    c.classMethod<&TGFSRgen::create_setStateFromSeeds>("create:setStateFromSeeds:");
    c.classMethod<&TGFSRgen::createWithDefaults>("createWithDefaults:");
    rng::registerGeneratorMessages(c);
    // Registered because this class frees its zone blocks before the inherited drop runs.
    c.method<&TGFSRgen::drop>("drop");
    c.ivar<&TGFSRgen::w>("w");
    c.ivar<&TGFSRgen::N>("N");
    c.ivar<&TGFSRgen::M>("M");
    c.ivar<&TGFSRgen::s>("s");
    c.ivar<&TGFSRgen::t>("t");
    c.ivar<&TGFSRgen::b>("b");
    c.ivar<&TGFSRgen::c>("c");
    c.ivar<&TGFSRgen::a>("a");
    c.ivar<&TGFSRgen::index>("index");
    c.ivar<&TGFSRgen::state>("state");
}

// The subclasses differ only in initState and add no messages or ivars of their own.
COHORT_DEFINE_CLASS(TT403gen) {}
COHORT_DEFINE_CLASS(TT775gen) {}
COHORT_DEFINE_CLASS(TT800gen) {}

TGFSRgen::TGFSRgen() {
    // The constants come from a subclass; N stays 0 in the base.
    stateSize = genMagic = unsignedMax = lengthOfSeedVector_ = 0;
    genName[0] = 0;
    countMax = 1ull << 63;
    invModMult = invModMult2 = 0;
    // Null until ensureVectors runs; the null pointer is what ensureVectors, drop and
    // ownCopiedParts test.
    maxSeedValues = initialSeeds = state = nullptr;
    antiThetic = singleInitialSeed = false;
    initialSeed = 0;
    currentCount = 99;
    w = N = M = s = t = b = c = 0;
    a[0] = a[1] = 0;
    index = 0;
}

void TGFSRgen::initState() {
    RAISE(InvalidCombination, "TGFSRgen: initState called on the base class: "
                              "create a TT403gen, TT775gen or TT800gen\n");
}

void TGFSRgen::setConstants(const char* name, uint32_t magic, uint32_t n, uint32_t m,
                            uint32_t bits, uint32_t shiftS, uint32_t shiftT, uint32_t maskB,
                            uint32_t maskC, uint32_t matrixA) {
    std::snprintf(genName, sizeof genName, "%s", name);
    genMagic = magic;
    N = lengthOfSeedVector_ = n;
    M = m;
    w = bits;
    s = shiftS;
    t = shiftT;
    b = maskB;
    c = maskC;
    a[0] = 0;
    a[1] = matrixA;
    // A shift of 1u by 32 is undefined, so the 32-bit case is written out; with 31 bits the
    // maximum is 0x7fffffff.
    unsignedMax = bits == 32 ? 4294967295u : (1u << bits) - 1;
    // The scale is 2^-bits, so a maximal word still maps below 1.
    invModMult = bits == 32 ? 0x1p-32 : 0x1p-31;
    invModMult2 = invModMult * invModMult;
    // For TT800, 8·25 + 32 = 232 bytes, of which the header and the two vectors use 28 + 200.
    stateSize = 8 * n + 32;
    countMax = 1ull << 63;
    initialSeed = 0;
    currentCount = 99;
    // A draw before seeding goes through regenerate, which makes the vectors.
    index = n;
}

// Each kind has its own magic, so setStateFrom rejects a record saved by another kind.
void TT403gen::initState() {
    setConstants("TT403", 1310101, 13, 2, 31, 8, 14, 0x102d1200u, 0x66e50000u, 0x6b5eccf6u);
}
void TT775gen::initState() {
    setConstants("TT775", 1310201, 25, 8, 31, 6, 14, 0x1abd5900u, 0x776a0000u, 0x6c6cb38cu);
}
void TT800gen::initState() {
    setConstants("TT800", 1310301, 25, 7, 32, 7, 15, 0x2b5b2500u, 0xdb8b0000u, 0x8ebfd028u);
}

// Constants must come first, because N sizes the blocks; on the base class initState raises here.
void TGFSRgen::ensureVectors() {
    if (state) return;
    if (N == 0) initState();
    Zone_c* zone = getZone();
    size_t bytes = sizeof(uint32_t) * N;
    maxSeedValues = static_cast<uint32_t*>(zone->allocBlock(bytes));
    initialSeeds = static_cast<uint32_t*>(zone->allocBlock(bytes));
    state = static_cast<uint32_t*>(zone->allocBlock(bytes));
    for (uint32_t i = 0; i < N; ++i) {
        // For the 31-bit kinds this is 0x7fffffff, so seedFromOne reduces each seed word modulo
        // 2^31 and turns a zero result into 60652.
        maxSeedValues[i] = unsignedMax;
        initialSeeds[i] = 0;
        state[i] = 0;
    }
}

// Blocks are freed with the same size N they were allocated with; the null pointers make a later
// ensureVectors allocate afresh.
void TGFSRgen::drop() {
    if (state) {
        Zone_c* zone = getZone();
        size_t bytes = sizeof(uint32_t) * N;
        zone->freeBlock_blockSize(maxSeedValues, bytes);
        zone->freeBlock_blockSize(initialSeeds, bytes);
        zone->freeBlock_blockSize(state, bytes);
        maxSeedValues = initialSeeds = state = nullptr;
    }
    CreateDrop::drop();
}

// Each of the three pointers is replaced by a new block from this object's zone holding the same
// words, so this object no longer shares blocks with the object the pointers came from.
void TGFSRgen::ownCopiedParts() {
    if (!state) return;
    Zone_c* zone = getZone();
    size_t bytes = sizeof(uint32_t) * N;
    for (uint32_t** vector : {&maxSeedValues, &initialSeeds, &state}) {
        auto* own = static_cast<uint32_t*>(zone->allocBlock(bytes));
        std::memcpy(own, *vector, bytes);
        *vector = own;
    }
}

id TGFSRgen::createBegin(Class* type, id aZone) {
    auto* g = static_cast<TGFSRgen*>(CreateDrop_s::createBegin(type, aZone));
    // The vectors exist before any setting message arrives.
    g->ensureVectors();
    return g;
}

id TGFSRgen::create_setStateFromSeed(Class* type, id aZone, uint32_t seed) {
    auto* g = static_cast<TGFSRgen*>(createBegin(type, aZone));
    g->setStateFromSeed(seed);
    return g->createEnd();
}

id TGFSRgen::create_setStateFromSeeds(Class* type, id aZone, const uint32_t* seeds) {
    auto* g = static_cast<TGFSRgen*>(createBegin(type, aZone));
    g->setStateFromSeeds(seeds);
    return g->createEnd();
}

id TGFSRgen::createWithDefaults(Class* type, id aZone) {
    auto* g = static_cast<TGFSRgen*>(createBegin(type, aZone));
    g->setStateFromSeed(defaultGeneratorSeed());
    return g->createEnd();
}

void TGFSRgen::setStateFromSeed(uint32_t seed) { rng::seedFromOne(*this, seed); }
void TGFSRgen::setStateFromSeeds(const uint32_t* seeds) { rng::seedFromVector(*this, seeds); }

id TGFSRgen::createEnd() {
    if (currentCount == 99) RAISE(InvalidCombination, "%s not Initialized with a Seed!\n", genName);
    return CreateDrop::createEnd();
}

// Unlike the Mersenne Twister, the first draw here reads word 0 of the fresh state.
void TGFSRgen::setState() {
    ensureVectors();
    for (uint32_t i = 0; i < N; ++i) state[i] = initialSeeds[i];
    currentCount = 0;
    index = 0;
}

// Word k becomes word k+M (taken modulo N) xor word k shifted right by one, xor a[k's low bit];
// a[0] is 0, so only odd words take the matrix.
void TGFSRgen::regenerate() {
    ensureVectors();
    for (uint32_t k = 0; k < N; ++k) {
        // Once k+M ≥ N, the far word has already been rewritten in this pass; for TT800 (N 25, M
        // 7), k = 18 reads the new state[0].
        uint32_t far = state[k + M < N ? k + M : k + M - N];
        state[k] = far ^ (state[k] >> 1) ^ a[state[k] & 1u];
    }
    index = 0;
}

void TGFSRgen::countWrapped() {
    // One cycle text serves all three kinds.
    rng::countNotice(genName, "*** out of a cycle of length at least 2^403\n");
    currentCount = 0;
}

float TGFSRgen::getFloatSample() { return rng::floatSample(*this); }
double TGFSRgen::getDoubleSample() { return rng::doubleSample(*this); }
long double TGFSRgen::getLongDoubleSample() { return rng::longDoubleSample(*this); }

void TGFSRgen::runup(uint32_t count) {
    checkCountFromText(count, MaxCountFromText, "draws");
    for (uint32_t i = 0; i < count; ++i) getUnsignedSample();
}

void TGFSRgen::putStateInto(void* buffer) { rng::putGeneratorState(*this, buffer); }
void TGFSRgen::setStateFrom(const void* buffer) { rng::setGeneratorState(*this, buffer); }

void TGFSRgen::describe(id out) {
    // Before seeding this allocates zeroed vectors, so the loops below never read through a null
    // pointer.
    ensureVectors();
    rng::catf(out, "%s Describe: \n", genName);
    rng::catf(out, "      genName = %24s\n", genName);
    rng::catf(out, "    stateSize = %24u\n", stateSize);
    rng::catf(out, "     genMagic = %24u\n", genMagic);
    rng::catf(out, "            w = %24u\n", w);
    rng::catf(out, "            N = %24u\n", N);
    rng::catf(out, "            M = %24u\n", M);
    rng::catf(out, "            s = %24u\n", s);
    rng::catf(out, "            t = %24u\n", t);
    rng::catf(out, "            b = %24u\n", b);
    rng::catf(out, "            c = %24u\n", c);
    rng::catf(out, "            a = %24u\n", a[1]);
    rng::catf(out, "   antiThetic = %24d\n", antiThetic);
    rng::catf(out, "  unsignedMax = %24u\n", unsignedMax);
    rng::catf(out, "   invModMult = %24.16e\n", invModMult);
    rng::catf(out, "  invModMult2 = %24.16e\n", invModMult2);
    rng::catf(out, "  initialSeed = %24u\n", initialSeed);
    rng::catf(out, " singleInitialSeed = %19d\n", singleInitialSeed);
    rng::catf(out, "        index = %24u\n", index);
    rng::catf(out, " currentCount = %24llu\n", currentCount);
    for (uint32_t i = 0; i < N; ++i) rng::catf(out, "     maxSeeds[%02u] = %24u\n", i, maxSeedValues[i]);
    for (uint32_t i = 0; i < N; ++i) rng::catf(out, " initialSeeds[%02u] = %24u\n", i, initialSeeds[i]);
    for (uint32_t i = 0; i < N; ++i) rng::catf(out, "        state[%02u] = %24u\n", i, state[i]);
    rng::catf(out, "\n\n");
}

} // namespace cohort
