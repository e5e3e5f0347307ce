// Uniform distributions over a generator's words: UniformIntegerDist
// (signed [min, max]), UniformUnsignedDist (unsigned [min, max]) and
// UniformDoubleDist ([min, max)). Integer draws reject words at or above the
// largest multiple of the range, so every value is equally likely.
#pragma once

#include <cstdint>

#include "defobj/defobj.h"
#include "random/MT19937gen.h"
#include "random/RandomSupport.h"
#include "random/TGFSRgen.h"

namespace cohort {

// How draws reach the generator: the toolkit's own generators are called
// directly, anything else by message.
enum class GeneratorKind : uint8_t { None, MT19937, TGFSR, Message, Split };

// The part the three distributions share.
class UniformDist_s : public CreateDrop {
    COHORT_CLASS(UniformDist_s, CreateDrop)

    static constexpr uint32_t noVirtualGenerator = 1u << 30;

    // ---- Fields, in the documented order ------------------------------------
    uint32_t stateSize = 56;
    uint32_t distMagic = 0;
    char distName[30] = {};
    id randomGenerator = nullptr;
    uint32_t generatorMax = 0;
    bool useSplitGenerator = false;
    uint32_t virtualGenerator = noVirtualGenerator;
    bool optionsInitialized = false;
    unsigned long long currentCount = 0;

    // Not part of the record.
    GeneratorKind genKind = GeneratorKind::None;
    uint64_t generatorIdentity = 0; // liveIdentity of randomGenerator when set

    // Class messages common to the three.
    static id create_setGenerator(Class* type, id aZone, id generator);
    static id create_setGenerator_setVirtualGenerator(Class* type, id aZone, id generator,
                                                      uint32_t vGen);

    // Creating.
    void setGenerator(id generator);
    void setGenerator_setVirtualGenerator(id generator, uint32_t vGen);
    id createEnd() override;

    // Setting.
    void reset() { currentCount = 0; }

    // Using.
    id getGenerator() const { return randomGenerator; }
    // Draws read the generator's state: gone with it.
    const char* unusableReason() const override {
        if (randomGenerator && !isSameLiveObject(randomGenerator, generatorIdentity))
            return "draws from a generator that was dropped";
        return CreateDrop::unusableReason();
    }
    uint32_t getVirtualGenerator() const { return virtualGenerator; }
    bool getOptionsInitialized() const { return optionsInitialized; }
    unsigned long long getCurrentCount() const { return currentCount; }
    uint32_t getStateSize() const { return stateSize; }
    const char* getName() const { return distName; }
    uint32_t getMagic() const { return distMagic; }

    // One word and one double sample from the generator.
    uint32_t drawWord() {
        switch (genKind) {
        case GeneratorKind::MT19937:
            return static_cast<MT19937gen*>(randomGenerator)->getUnsignedSample();
        case GeneratorKind::TGFSR:
            return static_cast<TGFSRgen*>(randomGenerator)->getUnsignedSample();
        default:
            return drawWordByMessage();
        }
    }
    double drawDouble();

  protected:
    uint32_t drawWordByMessage();
    // The generator's magic number and name, asked by message when it is
    // not one of the toolkit's own.
    uint32_t generatorMagic() const;
    const char* generatorName() const;
    [[noreturn]] void rangeError(uint32_t span) const;
    // Checks and bounds a stored range against the generator (integer kinds).
    virtual void rangeChanged() {}

    // Checks the record's identity, restores what the three share and warns
    // when it was saved over another generator.
    void restoreCommon(const unsigned char* p, const char* warning);
    void putCommon(unsigned char* p) const;
    void describeCommon(id stream) const;

    // The range of the last getXWithMin:withMax: call, kept so that a model
    // drawing repeatedly from one range pays no division per draw.
    uint32_t lastRange = 0, lastCutoff = 0;
    uint64_t lastMagic = 0;

    // w mod n for a draw from [0, n) with words below cutoff.
    uint32_t drawBelow(uint32_t n, uint32_t cutoff, uint64_t magic) {
        uint32_t w;
        do w = drawWord();
        while (w >= cutoff);
        return rng::fastMod(w, magic, n);
    }
    // The same for a range given with the call.
    uint32_t drawInRange(uint32_t n) {
        if (n != lastRange) {
            lastMagic = rng::modMagic(n);
            lastCutoff = generatorMax - rng::fastMod(generatorMax, lastMagic, n);
            lastRange = n;
        }
        return drawBelow(n, lastCutoff, lastMagic);
    }

  private:
    void acceptGenerator(id generator, bool split);
};

class UniformIntegerDist : public UniformDist_s {
    COHORT_CLASS(UniformIntegerDist, UniformDist_s)

    int iMin = 0, iMax = 0;
    bool bSingular = false;
    uint32_t uRange = 0, uCutoff = 0;
    uint64_t rangeMagic = 0; // not part of the record

    UniformIntegerDist();

    static id createWithDefaults(Class* type, id aZone);
    static id create_setGenerator_setIntegerMin_setMax(Class* type, id aZone, id generator,
                                                       int minValue, int maxValue);
    static id create_setGenerator_setVirtualGenerator_setIntegerMin_setMax(
        Class* type, id aZone, id generator, uint32_t vGen, int minValue, int maxValue);

    void setIntegerMin_setMax(int minValue, int maxValue);

    int getIntegerSample() {
        if (!optionsInitialized) notSet();
        ++currentCount;
        if (bSingular) return iMin;
        return static_cast<int>(static_cast<uint32_t>(iMin) + drawBelow(uRange, uCutoff, rangeMagic));
    }
    int getIntegerWithMin_withMax(int minValue, int maxValue) {
        ++currentCount;
        if (minValue == maxValue) return maxValue;
        if (minValue > maxValue) {
            int t = minValue;
            minValue = maxValue;
            maxValue = t;
        }
        uint32_t span = static_cast<uint32_t>(maxValue) - static_cast<uint32_t>(minValue);
        if (span > generatorMax - 1 || generatorMax == 0) [[unlikely]]
            rangeError(span);
        return static_cast<int>(static_cast<uint32_t>(minValue) + drawInRange(span + 1));
    }

    int getIntegerMin() const { return iMin; }
    int getIntegerMax() const { return iMax; }

    void putStateInto(void* buffer);
    void setStateFrom(const void* buffer);
    void describe(id outputStream) override;

  protected:
    void rangeChanged() override;

  private:
    [[noreturn]] void notSet() const;
};

class UniformUnsignedDist : public UniformDist_s {
    COHORT_CLASS(UniformUnsignedDist, UniformDist_s)

    uint32_t uMin = 0, uMax = 0;
    bool bSingular = false;
    uint32_t uRange = 0, uCutoff = 0;
    uint64_t rangeMagic = 0; // not part of the record

    UniformUnsignedDist();

    static id createWithDefaults(Class* type, id aZone);
    static id create_setGenerator_setUnsignedMin_setMax(Class* type, id aZone, id generator,
                                                        uint32_t minValue, uint32_t maxValue);
    static id create_setGenerator_setVirtualGenerator_setUnsignedMin_setMax(
        Class* type, id aZone, id generator, uint32_t vGen, uint32_t minValue, uint32_t maxValue);

    void setUnsignedMin_setMax(uint32_t minValue, uint32_t maxValue);

    uint32_t getUnsignedSample() {
        if (!optionsInitialized) notSet();
        ++currentCount;
        if (bSingular) return uMin;
        return uMin + drawBelow(uRange, uCutoff, rangeMagic);
    }
    uint32_t getUnsignedWithMin_withMax(uint32_t minValue, uint32_t maxValue) {
        ++currentCount;
        if (minValue == maxValue) return maxValue;
        if (minValue > maxValue) {
            uint32_t t = minValue;
            minValue = maxValue;
            maxValue = t;
        }
        uint32_t span = maxValue - minValue;
        if (span > generatorMax - 1 || generatorMax == 0) [[unlikely]]
            rangeError(span);
        return minValue + drawInRange(span + 1);
    }

    // What getUnsignedWithMin: 0 withMax: n answers, from the same words:
    // for a shuffle, whose range changes at every draw. A word is rejected
    // when its multiple of n + 1 reaches past the largest whole one below
    // generatorMax, which is the same test as against the cutoff, with one
    // remainder and no new divisor to set up per call.
    uint32_t getUnsignedUpTo(uint32_t n) {
        ++currentCount;
        if (n == 0) return 0;
        if (n > generatorMax - 1 || generatorMax == 0) [[unlikely]]
            rangeError(n);
        uint32_t d = n + 1, w, r;
        do {
            w = drawWord();
            r = w % d;
        } while (w - r > generatorMax - d);
        return r;
    }

    uint32_t getUnsignedMin() const { return uMin; }
    uint32_t getUnsignedMax() const { return uMax; }

    void putStateInto(void* buffer);
    void setStateFrom(const void* buffer);
    void describe(id outputStream) override;

  protected:
    void rangeChanged() override;

  private:
    [[noreturn]] void notSet() const;
};

class UniformDoubleDist : public UniformDist_s {
    COHORT_CLASS(UniformDoubleDist, UniformDist_s)

    double doubleMin = 0, doubleMax = 0;
    bool bSingular = false;
    double doubleRange = 0;

    UniformDoubleDist();

    static id createWithDefaults(Class* type, id aZone);
    static id create_setGenerator_setDoubleMin_setMax(Class* type, id aZone, id generator,
                                                      double minValue, double maxValue);
    static id create_setGenerator_setVirtualGenerator_setDoubleMin_setMax(
        Class* type, id aZone, id generator, uint32_t vGen, double minValue, double maxValue);

    void setDoubleMin_setMax(double minValue, double maxValue);

    double getDoubleSample();
    double getDoubleWithMin_withMax(double minValue, double maxValue);

    double getDoubleMin() const { return doubleMin; }
    double getDoubleMax() const { return doubleMax; }

    void putStateInto(void* buffer);
    void setStateFrom(const void* buffer);
    void describe(id outputStream) override;
};

} // namespace cohort
