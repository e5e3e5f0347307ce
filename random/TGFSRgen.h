// The twisted generalized feedback shift-register generators of Matsumoto
// and Kurita, with the published TT800 tempering: TT403gen, TT775gen and
// TT800gen over the common base TGFSRgen.
#pragma once

#include <cstdint>

#include "defobj/defobj.h"

namespace cohort {

class TGFSRgen : public CreateDrop {
    COHORT_CLASS(TGFSRgen, CreateDrop)

    // ---- Fields, in the documented order ------------------------------------
    uint32_t stateSize;
    uint32_t genMagic;
    char genName[12];
    unsigned long long countMax;
    uint32_t unsignedMax;
    double invModMult;
    double invModMult2;
    uint32_t lengthOfSeedVector_; // ivar "lengthOfSeedVector"
    uint32_t* maxSeedValues;      // N words in a block of the generator's zone
    bool antiThetic;
    bool singleInitialSeed;
    uint32_t initialSeed;
    uint32_t* initialSeeds; // N words, zone block
    unsigned long long currentCount;
    uint32_t w, N, M, s, t, b, c;
    uint32_t a[2];
    uint32_t index;
    uint32_t* state; // N words, zone block

    TGFSRgen();

    // Class messages. createBegin: also allocates the three vectors.
    static id createBegin(Class* type, id aZone);
    static id create_setStateFromSeed(Class* type, id aZone, uint32_t seed);
    static id create_setStateFromSeeds(Class* type, id aZone, const uint32_t* seeds);
    static id createWithDefaults(Class* type, id aZone);

    // Creating and setting.
    void setStateFromSeed(uint32_t seed);
    void setStateFromSeeds(const uint32_t* seeds);
    void setAntithetic(bool flag) { antiThetic = flag; }
    id createEnd() override;

    uint32_t getUnsignedSample() {
        if (++currentCount >= countMax) [[unlikely]]
            countWrapped();
        if (index >= N) [[unlikely]]
            regenerate();
        uint32_t y = state[index++];
        y ^= (y << s) & b;
        y ^= (y << t) & c;
        y ^= y >> 16;
        return antiThetic ? unsignedMax - y : y;
    }
    float getFloatSample();
    double getThinDoubleSample() { return getUnsignedSample() * invModMult; }
    double getDoubleSample();
    long double getLongDoubleSample();

    void reset() { setState(); }
    void runup(uint32_t count);

    bool getAntithetic() const { return antiThetic; }
    uint32_t getUnsignedMax() const { return unsignedMax; }
    uint32_t lengthOfSeedVector() const { return lengthOfSeedVector_; }
    uint32_t* getMaxSeedValues() {
        ensureVectors();
        return maxSeedValues;
    }
    uint32_t getMaxSeedValue() const { return unsignedMax; }
    uint32_t getInitialSeed() const { return initialSeed; }
    uint32_t* getInitialSeeds() {
        ensureVectors();
        return initialSeeds;
    }
    const char* getName() const { return genName; }
    uint32_t getMagic() const { return genMagic; }
    unsigned long long getCurrentCount() const { return currentCount; }
    uint32_t getStateSize() const { return stateSize; }

    void putStateInto(void* buffer);
    void setStateFrom(const void* buffer);
    void describe(id outputStream) override;
    // Frees the three vectors in the generator's zone, then the generator.
    void drop() override;
    // A copy (customizeCopy:, a creator's) gets vectors of its own.
    void ownCopiedParts() override;

    void setState();
    // The three vectors come from the generator's zone, which is known only
    // once the object exists: every way in allocates them on first need.
    void ensureVectors();

  protected:
    // Each generator's constants; the base has none.
    virtual void initState();
    void setConstants(const char* name, uint32_t magic, uint32_t n, uint32_t m, uint32_t bits,
                      uint32_t shiftS, uint32_t shiftT, uint32_t maskB, uint32_t maskC,
                      uint32_t matrixA);

  private:
    void regenerate();
    void countWrapped();
};

class TT403gen : public TGFSRgen {
    COHORT_CLASS(TT403gen, TGFSRgen)
    TT403gen() { TT403gen::initState(); }

  protected:
    void initState() override;
};

class TT775gen : public TGFSRgen {
    COHORT_CLASS(TT775gen, TGFSRgen)
    TT775gen() { TT775gen::initState(); }

  protected:
    void initState() override;
};

class TT800gen : public TGFSRgen {
    COHORT_CLASS(TT800gen, TGFSRgen)
    TT800gen() { TT800gen::initState(); }

  protected:
    void initState() override;
};

} // namespace cohort
