// Start-up of the random module: the default and varied seeds, the seed
// chain, the default objects and generators made with defaults.
#include <unistd.h>

#include <ctime>

#include "RandomTest.h"
#include "simtools/toolkitInit.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// Any object that answers getVarySeedFlag serves as the arguments.
class VaryArguments : public CreateDrop {
    // The class macro names CreateDrop as the parent, so create and drop work on this test object.
    COHORT_CLASS(VaryArguments, CreateDrop)

    bool vary = false;
    bool getVarySeedFlag() const { return vary; }
};

// Registering getVarySeedFlag as a message lets randomInit reach the flag by name rather than by
// the C++ type.
COHORT_DEFINE_CLASS(VaryArguments) {
    c.method<&VaryArguments::getVarySeedFlag>("getVarySeedFlag");
}

using RandomInitTest = RandomTest;

template <class T>
T* makeWithDefaults(Class* cls) {
    // Sends createWithDefaults: to the class object with the global zone and casts the reply
    // without a check, so T must match the class passed.
    return static_cast<T*>(cls->perform_with(MSG("createWithDefaults:"), globalZone));
}

TEST_F(RandomInitTest, DefaultSeedObjectsAndChain) {
    // A null arguments object picks the default seed.
    randomInit(nullptr);
    EXPECT_EQ(randomSeed, 321654789u);
    EXPECT_TRUE(usingDefaultSeed);
    ASSERT_NE(defaultRandomGenerator, nullptr);
    EXPECT_EQ(defaultRandomGenerator->getInitialSeed(), 321654789u);
    EXPECT_EQ(defaultRandomGenerator->getZone(), globalZone);
    for (UniformDist_s* d : std::initializer_list<UniformDist_s*>{
             defaultUniformIntegerDist, defaultUniformUnsignedDist, defaultUniformDoubleDist}) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getGenerator(), defaultRandomGenerator);
        EXPECT_EQ(d->getZone(), globalZone);
        // The default distributions share the default generator but have no ranges yet, so each
        // draw must give its own bounds.
        EXPECT_FALSE(d->getOptionsInitialized()) << "ranges are not set";
    }
    // The seed chain starts from the default seed, so after randomInit these three values always
    // follow in this order.
    EXPECT_EQ(nextSeed(), 2891901563u);
    EXPECT_EQ(nextSeed(), 3729742597u);
    EXPECT_EQ(nextSeed(), 1734942587u);
}

TEST_F(RandomInitTest, RunsWithTheDefaultSeedRepeat) {
    // Every draw is widened to double so that values of all four kinds fit in one vector and can
    // be compared in one step.
    auto draws = [] {
        std::vector<double> out;
        for (int k = 0; k < 20; ++k) {
            out.push_back(defaultUniformIntegerDist->getIntegerWithMin_withMax(-50, 50));
            out.push_back(defaultUniformUnsignedDist->getUnsignedWithMin_withMax(0, 1000000));
            out.push_back(defaultUniformDoubleDist->getDoubleWithMin_withMax(0.0, 1.0));
            out.push_back(defaultRandomGenerator->getUnsignedSample());
        }
        // A distribution made with defaults after the draws takes its seed from the chain, so the
        // repeat also shows that randomInit restarts the chain.
        auto* made = makeWithDefaults<UniformIntegerDist>(UniformIntegerDist::classRecord());
        out.push_back(made->getIntegerWithMin_withMax(0, 1 << 20));
        return out;
    };
    randomInit(nullptr);
    std::vector<double> first = draws();
    randomInit(nullptr);
    EXPECT_EQ(draws(), first);
}

TEST_F(RandomInitTest, GeneratorsWithDefaultsTakeSeedsFromTheChain) {
    randomInit(nullptr);
    auto* m = makeWithDefaults<MT19937gen>(MT19937gen::classRecord());
    // The first object made with defaults after randomInit takes the first chain value.
    EXPECT_EQ(m->getInitialSeed(), 2891901563u);
    struct Case {
        Class* distribution;
        Class* generator;
        uint32_t seed;
    } cases[] = {
        {UniformIntegerDist::classRecord(), TT403gen::classRecord(), 3729742597u},
        {UniformUnsignedDist::classRecord(), TT775gen::classRecord(), 1734942587u},
        {UniformDoubleDist::classRecord(), TT800gen::classRecord(), 1734942587u * 39039u},
    };
    for (const Case& c : cases) {
        auto* d = makeWithDefaults<UniformDist_s>(c.distribution);
        // The cast relies on each of these distributions getting a TGFSR-family generator, which
        // the class check on the next line confirms.
        auto* g = static_cast<TGFSRgen*>(d->getGenerator());
        EXPECT_EQ(g->getClass(), c.generator);
        EXPECT_EQ(g->getInitialSeed(), c.seed);
        d->drop();
        g->drop();
    }
    m->drop();
}

TEST_F(RandomInitTest, VariedSeed) {
    auto* args = create<VaryArguments>(globalZone);
    args->vary = true;
    uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    randomInit(args);
    uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_FALSE(usingDefaultSeed);
    uint32_t pid = static_cast<uint32_t>(getpid());
    // The second can tick during randomInit, so the product of pid and time may use the time read
    // before or after the call.
    EXPECT_TRUE(randomSeed == pid * before || randomSeed == pid * after) << randomSeed;
    EXPECT_EQ(defaultRandomGenerator->getInitialSeed(), randomSeed);
    auto* g = makeWithDefaults<MT19937gen>(MT19937gen::classRecord());
    EXPECT_NE(g->getInitialSeed(), 0u);
    g->drop();

    // An arguments object that says no, or does not know the option.
    args->vary = false;
    randomInit(args);
    EXPECT_TRUE(usingDefaultSeed);
    EXPECT_EQ(randomSeed, 321654789u);
    auto* sink = create<TextSink>(globalZone);
    // TextSink does not answer getVarySeedFlag, so randomInit falls back to the default seed as if
    // the flag were false.
    randomInit(sink);
    EXPECT_TRUE(usingDefaultSeed);
    sink->drop();
    args->drop();
}

TEST_F(RandomInitTest, VariedSeedsAreNeverZero) {
    EXPECT_EQ(rng::seedProduct(3, 5, 7), 105u);
    EXPECT_EQ(rng::seedProduct(0x10000u, 0x10000u, 1), 60652u) << "wraps to zero";
    // 0x80000001 times 2 is 0x100000002, which wraps to 2 in 32 bits, so wrapping to a nonzero
    // value is kept as it is.
    EXPECT_EQ(rng::seedProduct(0x80000001u, 2, 1), 2u);
}

TEST_F(RandomInitTest, TimerSeedGrowsFromStartUp) {
    randomInit(nullptr);
    uint32_t first = timerSeed();
    EXPECT_NE(first, 0u);
    usleep(3000);
    uint32_t later = timerSeed();
    // After a 3000-microsecond sleep the seed must be at least 3000, so it counts in microseconds
    // or finer from start-up.
    EXPECT_GE(later, 3000u);
    EXPECT_TRUE(later > first || first == 123456789u);
}

TEST_F(RandomInitTest, ToolkitStartUpMakesTheDefaultObjects) {
    const char* plain[] = {"test_random"};
    toolkitInitBatch(1, plain);
    EXPECT_EQ(randomSeed, 321654789u);
    EXPECT_EQ(defaultRandomGenerator->getInitialSeed(), 321654789u);
    const char* varied[] = {"test_random", "-s"};
    toolkitInitBatch(2, varied);
    EXPECT_FALSE(usingDefaultSeed);
    EXPECT_EQ(defaultRandomGenerator->getInitialSeed(), randomSeed);
    // An explicit seed wins over -s, and generators made with defaults
    // follow the chain from it.
    const char* given[] = {"test_random", "-s", "--seed", "99"};
    // usingDefaultSeed is true here even though the seed is the given 99, not the built-in
    // default.
    toolkitInitBatch(4, given);
    EXPECT_TRUE(usingDefaultSeed);
    EXPECT_EQ(randomSeed, 99u);
    EXPECT_EQ(defaultRandomGenerator->getInitialSeed(), 99u);
    EXPECT_EQ(nextSeed(), 99u * 39039u);
    // Puts the module back on the default seed so that later tests start from the known chain.
    randomInit(nullptr);
}

} // namespace
