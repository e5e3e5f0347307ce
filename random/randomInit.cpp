#include "defobj/PermanentObjects.h"
#include <sys/time.h>
#include <unistd.h>

#include <ctime>

#include "random/RandomSupport.h"
#include "random/random.h"

namespace cohort {

uint32_t randomSeed = defaultRandomSeed;
bool usingDefaultSeed = true;
MT19937gen* defaultRandomGenerator = nullptr;
UniformIntegerDist* defaultUniformIntegerDist = nullptr;
UniformUnsignedDist* defaultUniformUnsignedDist = nullptr;
UniformDoubleDist* defaultUniformDoubleDist = nullptr;

namespace {

// Starts at the default seed so that generators made with defaults before
// start-up still get valid seeds.
uint32_t seedChain = defaultRandomSeed;
uint32_t startTime = 0;

// Microseconds within a 2048-second window of the time of day.
uint32_t clockMicros() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<uint32_t>((now.tv_sec % 2048) * 1000000 + now.tv_usec);
}

// Process id times the time in seconds (times factor), wrapped to 32 bits.
uint32_t processTimeSeed(uint32_t factor) {
    return rng::seedProduct(static_cast<uint32_t>(getpid()),
                            static_cast<uint32_t>(std::time(nullptr)), factor);
}

} // namespace

void randomInit(id arguments) {
    randomSeed = defaultRandomSeed;
    usingDefaultSeed = true;
    // Asked by message: any arguments object that knows the option will do.
    if (arguments && arguments->respondsTo(MSG("getVarySeedFlag")) &&
        arguments->perform(MSG("getVarySeedFlag"))) {
        usingDefaultSeed = false;
        randomSeed = processTimeSeed(1);
    }
    // An explicit seed (--seed) wins over -s and is as reproducible as the
    // default one: generators made with defaults follow the chain from it.
    if (arguments && arguments->respondsTo(MSG("getSeed")))
        if (auto given = fromWord<uint32_t>(arguments->perform(MSG("getSeed")))) {
            usingDefaultSeed = true;
            randomSeed = given;
        }
    seedChain = randomSeed;
    startTime = clockMicros();

    defaultRandomGenerator = static_cast<MT19937gen*>(MT19937gen::create_setStateFromSeed(
        MT19937gen::classRecord(), globalZone, randomSeed));
    defaultUniformIntegerDist = static_cast<UniformIntegerDist*>(UniformDist_s::create_setGenerator(
        UniformIntegerDist::classRecord(), globalZone, defaultRandomGenerator));
    defaultUniformUnsignedDist =
        static_cast<UniformUnsignedDist*>(UniformDist_s::create_setGenerator(
            UniformUnsignedDist::classRecord(), globalZone, defaultRandomGenerator));
    defaultUniformDoubleDist = static_cast<UniformDoubleDist*>(UniformDist_s::create_setGenerator(
        UniformDoubleDist::classRecord(), globalZone, defaultRandomGenerator));
    for (id kept :
         {static_cast<id>(defaultRandomGenerator), static_cast<id>(defaultUniformIntegerDist),
          static_cast<id>(defaultUniformUnsignedDist), static_cast<id>(defaultUniformDoubleDist)})
        keepForRun(kept);
}

uint32_t nextSeed() {
    seedChain *= 39039u;
    return seedChain;
}

uint32_t timerSeed() {
    uint32_t now = clockMicros();
    if (now == startTime) return 123456789;
    return now > startTime ? now - startTime : startTime - now;
}

uint32_t defaultGeneratorSeed() {
    if (usingDefaultSeed) return nextSeed();
    return processTimeSeed(timerSeed());
}

} // namespace cohort
