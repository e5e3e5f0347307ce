// Internal helpers of the random module: little-endian record fields,
// formatted descriptions, fast remainders and the seeding steps the four
// generators share.
#pragma once

#include <cstdint>
#include <cstring>

#include "defobj/defobj.h"

namespace cohort::rng {

// ---- Saved-state records: little-endian whatever the host --------------------

inline void putU32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void putU64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void putF64(unsigned char* p, double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    putU64(p, u);
}
inline uint32_t getU32(const unsigned char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
inline uint64_t getU64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
inline double getF64(const unsigned char* p) {
    uint64_t u = getU64(p);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// Appends printf-formatted text to a stream (anything that answers catC:).
void catf(id stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- Remainders without a division on every draw ------------------------------
//
// For a 32-bit divisor d, fastMod(a, modMagic(d), d) == a % d for every 32-bit
// a (Lemire, Kaser and Kurz, "Faster remainder by direct computation").

__extension__ typedef unsigned __int128 Uint128;

inline uint64_t modMagic(uint32_t d) { return UINT64_MAX / d + 1; }
inline uint32_t fastMod(uint32_t a, uint64_t magic, uint32_t d) {
    uint64_t low = magic * a;
    return static_cast<uint32_t>((static_cast<Uint128>(low) * d) >> 64);
}

// ---- What the generators share -------------------------------------------------

// A seed made of factors multiplied with 32-bit wrap-around. A product that
// wraps to zero would be refused as a seed: it takes the value zero seed
// words take.
inline uint32_t seedProduct(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t seed = a * b * c;
    return seed ? seed : 60652;
}

// Prints the notice of a counter that reached 2^63.
void countNotice(const char* name, const char* cycleText);

// The largest float and double below 1: a sample that rounds up to 1 is
// answered as these, so that samples stay in [0,1).
constexpr float floatBelowOne = 0x1.fffffep-1f;
constexpr double doubleBelowOne = 0x1.fffffffffffffp-1;

// setStateFromSeed: of a generator G (fields named as in the generators).
template <class G>
void seedFromOne(G& g, uint32_t seed) {
    if (seed == 0)
        RAISE(InvalidCombination, "%s setStateFromSeed: seed %u cannot be zero\n", g.genName,
              seed);
    g.ensureVectors();
    g.singleInitialSeed = true;
    g.initialSeed = seed;
    uint32_t x = seed;
    for (int i = 0; i < 16; ++i) x *= 69069u;
    for (uint32_t i = 0; i < g.lengthOfSeedVector_; ++i) {
        x *= 69069u;
        g.initialSeeds[i] = x;
    }
    for (uint32_t i = 0; i < g.lengthOfSeedVector_; ++i) {
        if (g.maxSeedValues[i] == 0xFFFFFFFFu) continue;
        g.initialSeeds[i] %= g.maxSeedValues[i] + 1;
        if (g.initialSeeds[i] == 0) g.initialSeeds[i] = 60652;
    }
    g.setState();
}

// setStateFromSeeds: of a generator G.
template <class G>
void seedFromVector(G& g, const uint32_t* seeds) {
    g.ensureVectors();
    if (!seeds) RAISE(InvalidArgument, "%s setStateFromSeeds: no seed vector given\n", g.genName);
    for (uint32_t i = 0; i < g.lengthOfSeedVector_; ++i)
        if (seeds[i] == 0 || seeds[i] > g.maxSeedValues[i])
            RAISE(InvalidCombination,
                  "%s setStateFromSeeds: seeds[%u]=%u is too large (max %u) or zero\n", g.genName,
                  i, seeds[i], g.maxSeedValues[i]);
    g.singleInitialSeed = false;
    g.initialSeed = 0;
    for (uint32_t i = 0; i < g.lengthOfSeedVector_; ++i) g.initialSeeds[i] = seeds[i];
    g.setState();
}

// putStateInto: the record of a generator G.
template <class G>
void putGeneratorState(G& g, void* buffer) {
    if (!buffer) RAISE(InvalidArgument, "%s putStateInto: no buffer given\n", g.genName);
    g.ensureVectors();
    auto* p = static_cast<unsigned char*>(buffer);
    uint32_t n = g.lengthOfSeedVector_;
    std::memset(p, 0, g.stateSize);
    putU32(p + 0, g.genMagic);
    putU32(p + 4, g.stateSize);
    p[8] = g.antiThetic;
    p[9] = g.singleInitialSeed;
    putU32(p + 12, g.initialSeed);
    putU64(p + 16, g.currentCount);
    putU32(p + 24, g.index);
    for (uint32_t i = 0; i < n; ++i) putU32(p + 28 + 4 * i, g.state[i]);
    for (uint32_t i = 0; i < n; ++i) putU32(p + 28 + 4 * n + 4 * i, g.initialSeeds[i]);
}

// setStateFrom: the record of a generator G.
template <class G>
void setGeneratorState(G& g, const void* buffer) {
    if (!buffer) RAISE(InvalidArgument, "%s setStateFrom: no buffer given\n", g.genName);
    g.ensureVectors();
    auto* p = static_cast<const unsigned char*>(buffer);
    uint32_t magic = getU32(p + 0), size = getU32(p + 4);
    if (magic != g.genMagic || size != g.stateSize)
        RAISE(InvalidCombination, "%u %s generator: your are passing bad data to setState!\n %u %u\n",
              g.genMagic, g.genName, magic, size);
    uint32_t n = g.lengthOfSeedVector_;
    // An index past the state would make the next draw read outside it.
    uint32_t index = getU32(p + 24);
    if (index > n)
        RAISE(InvalidCombination, "%s setStateFrom: index %u is out of range (max %u)\n",
              g.genName, index, n);
    g.antiThetic = p[8] != 0;
    g.singleInitialSeed = p[9] != 0;
    g.initialSeed = getU32(p + 12);
    g.currentCount = getU64(p + 16);
    g.index = index;
    for (uint32_t i = 0; i < n; ++i) g.state[i] = getU32(p + 28 + 4 * i);
    for (uint32_t i = 0; i < n; ++i) g.initialSeeds[i] = getU32(p + 28 + 4 * n + 4 * i);
}

// The float and double samples built from one or two words.
template <class G>
float floatSample(G& g) {
    float f = static_cast<float>(g.getUnsignedSample() * g.invModMult);
    return f < 1.0f ? f : floatBelowOne;
}
template <class G>
double doubleSample(G& g) {
    uint32_t first = g.getUnsignedSample();
    uint32_t second = g.getUnsignedSample();
    double d = first * g.invModMult + second * g.invModMult2;
    return d < 1.0 ? d : doubleBelowOne;
}
template <class G>
long double longDoubleSample(G& g) {
    uint32_t first = g.getUnsignedSample();
    uint32_t second = g.getUnsignedSample();
    long double d = first * static_cast<long double>(g.invModMult) +
                    second * static_cast<long double>(g.invModMult2);
    return d < 1.0L ? d : static_cast<long double>(doubleBelowOne);
}

// The messages every generator answers.
template <class G>
void registerGeneratorMessages(ClassBuilder<G>& c) {
    c.creating();
    c.template method<&G::setAntithetic>("setAntithetic:");
    c.template method<&G::createEnd>("createEnd");
    c.setting();
    c.template method<&G::setStateFromSeed>("setStateFromSeed:");
    c.template method<&G::setStateFromSeeds>("setStateFromSeeds:");
    c.using_();
    c.template method<&G::getUnsignedSample>("getUnsignedSample");
    c.template method<&G::getFloatSample>("getFloatSample");
    c.template method<&G::getThinDoubleSample>("getThinDoubleSample");
    c.template method<&G::getDoubleSample>("getDoubleSample");
    c.template method<&G::reset>("reset");
    c.template method<&G::runup>("runup:");
    c.template method<&G::getAntithetic>("getAntithetic");
    c.template method<&G::getUnsignedMax>("getUnsignedMax");
    c.template method<&G::lengthOfSeedVector>("lengthOfSeedVector");
    c.template method<&G::getMaxSeedValues>("getMaxSeedValues");
    c.template method<&G::getMaxSeedValue>("getMaxSeedValue");
    c.template method<&G::getInitialSeed>("getInitialSeed");
    c.template method<&G::getInitialSeeds>("getInitialSeeds");
    c.template method<&G::getName>("getName");
    c.template method<&G::getMagic>("getMagic");
    c.template method<&G::getCurrentCount>("getCurrentCount");
    c.template method<&G::getStateSize>("getStateSize");
    c.template method<&G::putStateInto>("putStateInto:");
    c.template method<&G::setStateFrom>("setStateFrom:");
    c.template method<&G::describe>("describe:");

    c.template ivar<&G::stateSize>("stateSize");
    c.template ivar<&G::genMagic>("genMagic");
    c.template ivar<&G::genName>("genName");
    c.template ivar<&G::countMax>("countMax");
    c.template ivar<&G::unsignedMax>("unsignedMax");
    c.template ivar<&G::invModMult>("invModMult");
    c.template ivar<&G::invModMult2>("invModMult2");
    c.template ivar<&G::lengthOfSeedVector_>("lengthOfSeedVector");
    c.template ivar<&G::maxSeedValues>("maxSeedValues");
    c.template ivar<&G::antiThetic>("antiThetic");
    c.template ivar<&G::singleInitialSeed>("singleInitialSeed");
    c.template ivar<&G::initialSeed>("initialSeed");
    c.template ivar<&G::initialSeeds>("initialSeeds");
    c.template ivar<&G::currentCount>("currentCount");
}

} // namespace cohort::rng
