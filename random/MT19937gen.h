// MT19937gen: the Mersenne Twister of Matsumoto and Nishimura (period
// 2^19937-1), seeded, counted, mirrored and saved the toolkit's way.
#pragma once

#include <cstdint>

#include "defobj/defobj.h"

namespace cohort {

// The fields are declared in documented order and mirror the record and probe layout; the k
// constants drive the draw and regeneration code.
class MT19937gen : public CreateDrop {
    COHORT_CLASS(MT19937gen, CreateDrop)

    static constexpr uint32_t kN = 624, kM = 397;
    // Xored into a regenerated word when the low bit of the mixed word is set.
    static constexpr uint32_t kMatrixA = 0x9908b0dfu;
    // Masks and shifts of the four tempering steps in getUnsignedSample.
    static constexpr uint32_t kMaskB = 0x9d2c5680u, kMaskC = 0xefc60000u;
    static constexpr uint32_t kUpperMask = 0x80000000u, kLowerMask = 0x7fffffffu;
    static constexpr uint32_t kShiftU = 11, kShiftS = 7, kShiftT = 15, kShiftL = 18;

    // ---- Fields, in the documented order ------------------------------------
    uint32_t stateSize;
    // Written first in a saved record; setStateFrom compares it with the record it reads.
    uint32_t genMagic;
    char genName[12];
    unsigned long long countMax;
    uint32_t unsignedMax;
    double invModMult;
    double invModMult2;
    // Always kN here; the shared seeding and record loops run over this many words.
    uint32_t lengthOfSeedVector_; // ivar "lengthOfSeedVector"
    uint32_t maxSeedValues[kN];
    bool antiThetic;
    bool singleInitialSeed;
    uint32_t initialSeed;
    uint32_t initialSeeds[kN];
    unsigned long long currentCount;
    // Copies of the constants for probes and describe; draws and regeneration read kN, kM and the
    // masks directly, so these copies do not steer them.
    uint32_t N, M;
    uint32_t a[2];
    uint32_t TEMPERING_MASK_B, TEMPERING_MASK_C, UPPER_MASK, LOWER_MASK;
    uint32_t TEMPERING_SHIFT_U, TEMPERING_SHIFT_S, TEMPERING_SHIFT_T, TEMPERING_SHIFT_L;
    // The next state word to temper; kN means a regeneration is due.
    uint32_t index;
    uint32_t state[kN];

    // The constants; currentCount 99 marks a generator not yet seeded.
    MT19937gen();

    // Class messages.
    static id create_setStateFromSeed(Class* type, id aZone, uint32_t seed);
    static id create_setStateFromSeeds(Class* type, id aZone, const uint32_t* seeds);
    static id createWithDefaults(Class* type, id aZone);

    // Creating and setting.
    void setStateFromSeed(uint32_t seed);
    void setStateFromSeeds(const uint32_t* seeds);
    void setAntithetic(bool flag) { antiThetic = flag; }
    id createEnd() override;

    // The hot path: a counter update, an occasional regeneration, tempering.
    uint32_t getUnsignedSample() {
        // The count is bumped before the draw, so it equals the number of words handed out since
        // seeding.
        if (++currentCount >= countMax) [[unlikely]]
            countWrapped();
        if (index >= kN) [[unlikely]]
            regenerate();
        uint32_t y = state[index++];
        y ^= y >> kShiftU;
        y ^= (y << kShiftS) & kMaskB;
        y ^= (y << kShiftT) & kMaskC;
        y ^= y >> kShiftL;
        // With antiThetic set, each word w becomes 0xFFFFFFFF − w, mirroring the stream.
        return antiThetic ? unsignedMax - y : y;
    }
    float getFloatSample();
    // One word only, so the result has 32 bits of resolution and is never 1.
    double getThinDoubleSample() { return getUnsignedSample() * invModMult; }
    double getDoubleSample();
    long double getLongDoubleSample();

    // Restarts from the stored seeds; it does not re-derive them from initialSeed.
    void reset() { setState(); }
    void runup(uint32_t count);

    bool getAntithetic() const { return antiThetic; }
    uint32_t getUnsignedMax() const { return unsignedMax; }
    uint32_t lengthOfSeedVector() const { return lengthOfSeedVector_; }
    uint32_t* getMaxSeedValues() { return maxSeedValues; }
    uint32_t getMaxSeedValue() const { return unsignedMax; }
    uint32_t getInitialSeed() const { return initialSeed; }
    uint32_t* getInitialSeeds() { return initialSeeds; }
    const char* getName() const { return genName; }
    uint32_t getMagic() const { return genMagic; }
    unsigned long long getCurrentCount() const { return currentCount; }
    uint32_t getStateSize() const { return stateSize; }

    void putStateInto(void* buffer);
    void setStateFrom(const void* buffer);
    void describe(id outputStream) override;

    // Restarts the stream from the stored seeds (what reset does).
    void setState();
    // Empty because the vectors are inline arrays; the shared rng templates call it for every
    // generator.
    void ensureVectors() {}

  private:
    void regenerate();
    void countWrapped();
};

} // namespace cohort
