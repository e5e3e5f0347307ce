// Uniform distributions: ranges and rejection, the with-min-max variants,
// doubles, split generators, saved records, descriptions and errors.
#include <set>

#include "RandomTest.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// A generator that answers a scripted sequence of words and doubles.
class ScriptGen : public CreateDrop {
    // Stands in for a generator whose words and doubles a test chooses, so the rejection and
    // rounding rules of the distributions can be traced one draw at a time.
    COHORT_CLASS(ScriptGen, CreateDrop)

    uint32_t maxWord = 9;
    // Holds the scripted words in the order getUnsignedSample answers them; script() can store at
    // most 16.
    uint32_t words[16] = {};
    // nextWord only counts up, and each draw reads index nextWord mod wordCount, so a used-up
    // script starts again from its first word.
    uint32_t wordCount = 0, nextWord = 0;
    double doubles[4] = {};
    uint32_t doubleCount = 0, nextDouble = 0;

    // Puts both the length and the read position back to zero before storing the new words, so the
    // next draw answers the first word of the new list whatever was drawn before.
    void script(std::initializer_list<uint32_t> list) {
        wordCount = nextWord = 0;
        for (uint32_t w : list) words[wordCount++] = w;
    }
    // The read position wraps: after script {9, 4}, a third draw answers 9 again.
    uint32_t getUnsignedSample() { return words[nextWord++ % wordCount]; }
    // The distributions take this as their generatorMax, so with 9 every cutoff is 9 − 9 mod
    // range.
    uint32_t getUnsignedMax() const { return maxWord; }
    // Wraps over the doubles in the same way; doubleCount must be set above zero before a double
    // is asked for, as the Doubles test does.
    double getDoubleSample() { return doubles[nextDouble++ % doubleCount]; }
    const char* getName() const { return "ScriptGen"; }
    uint32_t getMagic() const { return 777; }
};

// Registers the messages through which distributions created by message reach the scripted
// answers.
COHORT_DEFINE_CLASS(ScriptGen) {
    c.method<&ScriptGen::getUnsignedSample>("getUnsignedSample");
    c.method<&ScriptGen::getUnsignedMax>("getUnsignedMax");
    c.method<&ScriptGen::getDoubleSample>("getDoubleSample");
    c.method<&ScriptGen::getName>("getName");
    c.method<&ScriptGen::getMagic>("getMagic");
}

// A split generator with four sub-streams; each answers its own number.
class SplitGen : public CreateDrop {
    // Stands in for a generator with sub-streams whose answers show which sub-stream a
    // distribution drew from.
    COHORT_CLASS(SplitGen, CreateDrop)

    void advanceAll() {}
    // With four sub-streams, virtual generator numbers run from 0 to 3; GeneratorErrors shows 4
    // refused.
    uint32_t getNumGenerators() const { return 4; }
    uint32_t getUnsignedMax() const { return 1000; }
    // Answers its own stream number, so a draw shows the stream used: stream 2 in the range 10 to
    // 19 gives 10 + 2 = 12.
    uint32_t getUnsignedSample(uint32_t stream) { return stream; }
    // Stream 3 answers 3/8 = 0.375, which the range 0 to 8 scales to exactly 3.0.
    double getDoubleSample(uint32_t stream) { return stream / 8.0; }
    const char* getName() const { return "SplitGen"; }
};

// The selectors ending in a colon take the stream number as their argument.
COHORT_DEFINE_CLASS(SplitGen) {
    c.method<&SplitGen::advanceAll>("advanceAll");
    c.method<&SplitGen::getNumGenerators>("getNumGenerators");
    c.method<&SplitGen::getUnsignedMax>("getUnsignedMax");
    c.method<&SplitGen::getUnsignedSample>("getUnsignedSample:");
    c.method<&SplitGen::getDoubleSample>("getDoubleSample:");
    c.method<&SplitGen::getName>("getName");
}

// Adds helpers that make seeded generators and distributions the way scripts make them, by
// message.
class DistributionTest : public RandomTest {
  protected:
    // Each call seeds a fresh MT19937, so two calls with the same seed give twins with identical
    // streams.
    MT19937gen* mt(uint32_t seed = 17) {
        return makeGenerator<MT19937gen>(MT19937gen::classRecord(), seed);
    }
    TGFSRgen* tt403(uint32_t seed = 17) {
        return makeGenerator<TGFSRgen>(TT403gen::classRecord(), seed);
    }
    // Creates D through the create:setGenerator: message to its class record; no range is set yet.
    template <class D>
    D* over(id generator) {
        return static_cast<D*>(
            D::classRecord()->perform_with_with(MSG("create:setGenerator:"), globalZone, generator));
    }
};

// fastMod with the magic from modMagic must give the plain remainder for every 32-bit operand; the
// divisors cover 1, small odd values, both sides of 2^31 and the top of the range.
TEST_F(DistributionTest, FastRemainderEqualsTheRemainder) {
    const uint32_t divisors[] = {1, 2, 3, 7, 1000, 0x40000001u, 0x7fffffffu, 0x80000000u,
                                 0xfffffffeu, 0xffffffffu};
    auto* g = mt();
    for (uint32_t d : divisors) {
        uint64_t magic = rng::modMagic(d);
        // Edge operands wrap for large divisors: with d = 0xffffffff, d + 1 is 0 and 2d − 1 is
        // 0xfffffffd.
        for (uint32_t a : {0u, 1u, d - 1, d, d + 1, 2 * d - 1, 0x7fffffffu, 0xfffffffeu, 0xffffffffu})
            ASSERT_EQ(rng::fastMod(a, magic, d), a % d) << a << " mod " << d;
        // Operands drawn from the generator cover the range between the listed edges.
        for (int i = 0; i < 2000; ++i) {
            uint32_t a = g->getUnsignedSample();
            ASSERT_EQ(rng::fastMod(a, magic, d), a % d) << a << " mod " << d;
        }
    }
    g->drop();
}

TEST_F(DistributionTest, IntegerAndUnsignedRanges) {
    auto* m = mt();
    auto* t = tt403();
    // Each case gives the bounds as passed and the min, max, value count and singular flag
    // expected: (7, 3) is swapped to 3..7 with 5 values, (5, 5) is singular with a range of 0, and
    // the last case spans 4294967295 values, as many as MT19937 has words.
    struct Case {
        id generator;
        int a, b, min, max;
        uint32_t range;
        bool singular;
    } cases[] = {
        {m, 1, 3, 1, 3, 3, false},
        {m, 7, 3, 3, 7, 5, false},
        {m, 5, 5, 5, 5, 0, true},
        {t, 10, -10, -10, 10, 21, false},
        {t, 0, 2147483646, 0, 2147483646, 2147483647u, false},
        {m, -2147483647, 2147483647, -2147483647, 2147483647, 4294967295u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        auto* d = over<UniformIntegerDist>(c.generator);
        // Sent by message, so the negative bounds travel as words and must come back unchanged.
        d->perform_with_with(MSG("setIntegerMin:setMax:"), toWord(c.a), toWord(c.b));
        EXPECT_EQ(d->getIntegerMin(), c.min);
        EXPECT_EQ(d->getIntegerMax(), c.max);
        EXPECT_EQ(d->uRange, c.range);
        EXPECT_EQ(d->bSingular, c.singular);
        uint32_t gmax = d->generatorMax;
        // Words at or above gmax − gmax mod range are drawn again, so the accepted words divide
        // evenly into the range: TT403 with 21 values gives 2147483647 − 1 = 2147483646, since
        // 2147483647 = 21 · 102261126 + 1.
        EXPECT_EQ(d->uCutoff, c.singular ? 0 : gmax - gmax % c.range);
        EXPECT_TRUE(d->getOptionsInitialized());
        for (int i = 0; i < 200; ++i) {
            int v = d->getIntegerSample();
            ASSERT_TRUE(v >= c.min && v <= c.max) << v;
        }
        // currentCount counts samples drawn through this distribution, not the generator's words.
        EXPECT_EQ(d->getCurrentCount(), 200u);
        d->drop();
    }
    // A range of 3 on MT19937: 4294967295 is a multiple of 3, so every word
    // below it is accepted.
    auto* u = over<UniformUnsignedDist>(m);
    u->setUnsignedMin_setMax(4000000000u, 4000000002u);
    EXPECT_EQ(u->uCutoff, 4294967295u);
    // A count of 4294967295 values equals MT19937's generatorMax, the widest range it accepts;
    // RangeErrors shows one more refused.
    u->setUnsignedMin_setMax(0, 4294967294u);
    EXPECT_EQ(u->uRange, 4294967295u);
    // Here getUnsignedMax answers the distribution's stored upper bound, not the generator's.
    EXPECT_EQ(u->getUnsignedMax(), 4294967294u);
    u->drop();
    m->drop();
    t->drop();
}

TEST_F(DistributionTest, WordsAtOrAboveTheCutoffAreDrawnAgain) {
    auto* g = create<ScriptGen>(globalZone); // largest word 9
    auto* i = over<UniformIntegerDist>(g);
    i->setIntegerMin_setMax(10, 13); // 4 values: words 8 and 9 rejected
    EXPECT_EQ(i->uCutoff, 8u);
    g->script({9, 8, 5, 3, 7});
    // 9 and 8 are drawn again and 5 gives 10 + 5 mod 4 = 11; the next two words, 3 and 7, give 13
    // each.
    EXPECT_EQ(i->getIntegerSample(), 11);
    EXPECT_EQ(i->getIntegerSample(), 13);
    EXPECT_EQ(i->getIntegerSample(), 13);
    // Three samples are counted although five words were read.
    EXPECT_EQ(i->getCurrentCount(), 3u);
    g->script({9, 4}); // 3 values: 9 - 9 mod 3 = 9 is the cutoff
    // The bounds 0 and −2 are swapped to −2..0; 9 is drawn again and 4 gives −2 + 4 mod 3 = −1.
    EXPECT_EQ(i->getIntegerWithMin_withMax(0, -2), -1);
    EXPECT_EQ(i->getIntegerMin(), 10) << "the stored range is left alone";

    auto* u = over<UniformUnsignedDist>(g);
    u->setUnsignedMin_setMax(100, 104); // 5 values: cutoff 5
    g->script({6, 5, 9, 2});
    // 6, 5 and 9 all reach the cutoff 9 − 9 mod 5 = 5; 2 gives 100 + 2.
    EXPECT_EQ(u->getUnsignedSample(), 102u);
    g->script({8, 7});
    EXPECT_EQ(u->getUnsignedWithMin_withMax(1, 8), 8u); // 8 values: cutoff 8, 7 -> 1 + 7
    i->drop();
    u->drop();
    g->drop();
}

TEST_F(DistributionTest, DrawsFollowTheGeneratorExactly) {
    // A range of 2^30 + 1 rejects a quarter of the words; ranges alternate
    // to exercise the kept range of the with-min-max variants.
    auto* g = mt(99);
    auto* twin = mt(99);
    auto* i = over<UniformIntegerDist>(g);
    auto* u = over<UniformUnsignedDist>(g);
    const uint32_t n = 0x40000001u;
    i->setIntegerMin_setMax(-5, -5 + static_cast<int>(n - 1));
    u->setUnsignedMin_setMax(7, 7 + n - 1);
    // Replays one draw on the twin with the same rejection loop and MT19937's maximum, so each
    // call takes exactly the words the distribution should: 6 values give the cutoff 4294967295 −
    // 3 = 4294967292.
    auto expect = [&](uint32_t range) {
        uint32_t cutoff = 0xffffffffu - 0xffffffffu % range, w;
        do w = twin->getUnsignedSample();
        while (w >= cutoff);
        return w % range;
    };
    // The calls must keep this order: i and u share g, and expect() takes the twin's words in the
    // same sequence.
    for (int k = 0; k < 300; ++k) {
        ASSERT_EQ(i->getIntegerSample(), -5 + static_cast<int>(expect(n)));
        ASSERT_EQ(u->getUnsignedSample(), 7 + expect(n));
        ASSERT_EQ(i->getIntegerWithMin_withMax(1000, 1005), 1000 + static_cast<int>(expect(6)));
        ASSERT_EQ(u->getUnsignedWithMin_withMax(3, 3 + n - 1), 3 + expect(n));
        // The reversed bounds 20 and 10 become 10..20, eleven values.
        ASSERT_EQ(u->getUnsignedWithMin_withMax(20, 10), 10 + expect(11));
    }
    // Equal counts show that no draw used an extra word or skipped one.
    EXPECT_EQ(g->getCurrentCount(), twin->getCurrentCount());
    // The with-min-max variants draw from their own range without touching the stored bounds.
    EXPECT_EQ(i->getIntegerMin(), -5);
    EXPECT_EQ(u->getUnsignedMin(), 7u);
    i->drop();
    u->drop();
    g->drop();
    twin->drop();
}

TEST_F(DistributionTest, WithMinMaxEdgeCases) {
    auto* g = mt();
    auto* d = over<UniformIntegerDist>(g);
    EXPECT_EQ(d->getIntegerWithMin_withMax(5, 5), 5);
    EXPECT_EQ(d->getCurrentCount(), 1u);
    EXPECT_EQ(g->getCurrentCount(), 0u) << "equal bounds draw no word";
    // A with-min-max draw stores no range, so the options stay uninitialized.
    EXPECT_FALSE(d->getOptionsInitialized());
    std::set<int> seen;
    // The reversed bounds 7 and 3 cover 3..7; 500 draws reach all five values.
    for (int k = 0; k < 500; ++k) seen.insert(d->getIntegerWithMin_withMax(7, 3));
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7}));
    // The extreme values of the full ranges the generator supports.
    seen.clear();
    // Two values at the very bottom of int, so min + offset is checked where an overflow would
    // show.
    for (int k = 0; k < 500; ++k) seen.insert(d->getIntegerWithMin_withMax(INT32_MIN, INT32_MIN + 1));
    EXPECT_EQ(seen, (std::set<int>{INT32_MIN, INT32_MIN + 1}));
    auto* u = over<UniformUnsignedDist>(g);
    EXPECT_EQ(u->getUnsignedWithMin_withMax(4294967295u, 4294967295u), 4294967295u);
    for (int k = 0; k < 100; ++k) ASSERT_GE(u->getUnsignedWithMin_withMax(4294967294u, 4294967295u), 4294967294u);
    d->drop();
    u->drop();
    g->drop();
}

TEST_F(DistributionTest, Doubles) {
    auto* g = mt(5);
    auto* twin = mt(5);
    auto* d = over<UniformDoubleDist>(g);
    // Reversed bounds are swapped: min 1, max 2, range 1.
    d->setDoubleMin_setMax(2.0, 1.0);
    EXPECT_EQ(d->getDoubleMin(), 1.0);
    EXPECT_EQ(d->getDoubleMax(), 2.0);
    EXPECT_EQ(d->doubleRange, 1.0);
    EXPECT_FALSE(d->bSingular);
    // Each sample is min + x · range, with x the generator's own double sample, so the twin
    // predicts it exactly.
    for (int k = 0; k < 100; ++k) ASSERT_EQ(d->getDoubleSample(), 1.0 + twin->getDoubleSample());
    EXPECT_EQ(g->getCurrentCount(), 200u) << "two words per sample";
    // −1 and −3 become −3..−1, giving −3 + x · 2.
    EXPECT_EQ(d->getDoubleWithMin_withMax(-1.0, -3.0), -3.0 + twin->getDoubleSample() * 2.0);
    EXPECT_EQ(d->getDoubleWithMin_withMax(4.5, 4.5), 4.5);
    // 100 samples, the reversed-bound draw and the equal-bound draw make 102.
    EXPECT_EQ(d->getCurrentCount(), 102u);
    // Setting a range resets the count: one sample later it reads 1, not 103.
    d->setDoubleMin_setMax(3.0, 3.0);
    EXPECT_TRUE(d->bSingular);
    EXPECT_EQ(d->doubleRange, 0.0);
    EXPECT_EQ(d->getDoubleSample(), 3.0);
    EXPECT_EQ(d->getCurrentCount(), 1u);

    // A sample just below 1 can round min + x * range up to max: it stays below.
    auto* s = create<ScriptGen>(globalZone);
    // The largest double below 1 is 1 − 2^−53; 1 + (1 − 2^−53) lies halfway between 2 − 2^−52 and
    // 2 and rounds to 2.0.
    s->doubles[0] = 0x1.fffffffffffffp-1;
    s->doubleCount = 1;
    auto* top = over<UniformDoubleDist>(s);
    top->setDoubleMin_setMax(1.0, 2.0);
    EXPECT_LT(top->getDoubleSample(), 2.0);
    EXPECT_LT(top->getDoubleWithMin_withMax(1.0, 2.0), 2.0);
    top->drop();
    s->drop();
    d->drop();
    g->drop();
    twin->drop();
}

TEST_F(DistributionTest, RangeSetBeforeTheGenerator) {
    auto* g = mt();
    // A range given between createBegin and setGenerator is kept; its cutoff, here 4294967295 for
    // three values, comes out once the generator is known.
    auto* d = createBegin<UniformIntegerDist>(globalZone);
    d->setIntegerMin_setMax(0, 2);
    d->setGenerator(g);
    createEnd(d);
    EXPECT_EQ(d->uCutoff, 4294967295u);
    // Cast to unsigned so that a negative sample also fails the bound.
    for (int k = 0; k < 50; ++k) ASSERT_LE(static_cast<unsigned>(d->getIntegerSample()), 2u);
    d->drop();
    g->drop();
}

TEST_F(DistributionTest, SplitGeneratorsDrawFromTheirSubStream) {
    auto* split = create<SplitGen>(globalZone);
    // The three-part create passes the stream number as a word; the distribution then reports
    // useSplitGenerator and takes generatorMax from the split generator.
    auto* d = static_cast<UniformUnsignedDist*>(UniformUnsignedDist::classRecord()->perform_with_with_with(
        MSG("create:setGenerator:setVirtualGenerator:"), globalZone, split, toWord(2u)));
    EXPECT_EQ(d->getVirtualGenerator(), 2u);
    EXPECT_TRUE(d->useSplitGenerator);
    EXPECT_EQ(d->generatorMax, 1000u);
    // Ten values with a maximum of 1000 give the cutoff 1000 − 0 = 1000, so the word 2 is
    // accepted: 10 + 2.
    EXPECT_EQ(d->getUnsignedWithMin_withMax(10, 19), 12u);
    auto* x = static_cast<UniformDoubleDist*>(UniformDoubleDist::classRecord()->perform_with_with_with(
        MSG("create:setGenerator:setVirtualGenerator:"), globalZone, split, toWord(3u)));
    EXPECT_EQ(x->getDoubleWithMin_withMax(0.0, 8.0), 3.0);
    d->drop();
    x->drop();
    split->drop();
}

TEST_F(DistributionTest, GeneratorErrors) {
    auto* g = mt();
    auto* split = create<SplitGen>(globalZone);
    auto* sink = create<TextSink>(globalZone);
    // Each EXPECT_DEATH runs its statement in a child process, so d still has no generator here
    // afterwards and can take g further down.
    auto* d = createBegin<UniformIntegerDist>(globalZone);
    EXPECT_DEATH(d->createEnd(), literal("UniformIntegerDist initialized without a generator!\n"));
    // A text sink and null are both refused as generators.
    EXPECT_DEATH(d->setGenerator(sink), literal("UniformIntegerDist setGenerator: not a generator !!!\n"));
    EXPECT_DEATH(d->setGenerator(nullptr), literal("UniformIntegerDist setGenerator: not a generator !!!\n"));
    // A split generator needs the create with a virtual generator, and a plain generator must not
    // be given one.
    EXPECT_DEATH(d->setGenerator(split),
                 literal("UniformIntegerDist: wrong version of create: split generator SplitGen detected\n"));
    EXPECT_DEATH(d->setGenerator_setVirtualGenerator(g, 0),
                 literal("UniformIntegerDist: wrong version of create: non-split generator MT19937 detected\n"));
    // The stream number must be below getNumGenerators: 4 is past the top stream, 3.
    EXPECT_DEATH(d->setGenerator_setVirtualGenerator(split, 4),
                 literal("UniformIntegerDist setVirtualGenerator: vGen=4 > generator allows (3)\n"));
    d->setGenerator(g);
    EXPECT_DEATH(d->setGenerator(g),
                 literal("UniformIntegerDist: setting the generator more than once not allowed\n"));
    d->drop();
    sink->drop();
    split->drop();
    g->drop();
}

TEST_F(DistributionTest, RangeErrors) {
    auto* g = mt();
    auto* t = tt403();
    auto* i = over<UniformIntegerDist>(g);
    auto* u = over<UniformUnsignedDist>(g);
    auto* small = over<UniformIntegerDist>(t);
    auto* x = over<UniformDoubleDist>(g);
    // The figures in the message are max − min and generatorMax − 1: INT32_MIN..INT32_MAX has a
    // difference of 4294967295, one above what MT19937 allows.
    const std::string tooWide = "Requested random number with range 4294967295, \nbut your generator "
                                "only supports a range of 4294967294 \n";
    EXPECT_DEATH(i->setIntegerMin_setMax(INT32_MIN, INT32_MAX), literal("UniformIntegerDist: " + tooWide));
    EXPECT_DEATH(i->getIntegerWithMin_withMax(INT32_MAX, INT32_MIN), literal("UniformIntegerDist: " + tooWide));
    EXPECT_DEATH(u->setUnsignedMin_setMax(0, 4294967295u), literal("UniformUnsignedDist: " + tooWide));
    EXPECT_DEATH(u->getUnsignedWithMin_withMax(0, 4294967295u), literal("UniformUnsignedDist: " + tooWide));
    // TT403 answers at most 2147483647, so 0..2147483647, a difference of 2147483647, is one too
    // wide.
    EXPECT_DEATH(small->setIntegerMin_setMax(0, 2147483647),
                 literal("UniformIntegerDist: Requested random number with range 2147483647, \nbut "
                         "your generator only supports a range of 2147483646 \n"));
    // Plain samples die until a range is stored; only the with-min-max draws work without one.
    EXPECT_DEATH(i->getIntegerSample(), literal("UniformIntegerDist: getIntegerSample: parameters have not been set\n"));
    EXPECT_DEATH(u->getUnsignedSample(), literal("UniformUnsignedDist: getUnsignedSample: parameters have not been set\n"));
    EXPECT_DEATH(x->getDoubleSample(), literal("UniformDoubleDist: getDoubleSample: parameters have not been set\n"));
    // ... and what to set.
    EXPECT_DEATH(x->getDoubleSample(), literal("\n> give a range with setDoubleMin:setMax: first, or draw with getDoubleWithMin:withMax:\n"));
    for (Object_s* o : std::initializer_list<Object_s*>{i, u, small, x, g, t}) o->drop();
}

TEST_F(DistributionTest, SavedRecords) {
    auto* g = mt(3);
    auto* i = over<UniformIntegerDist>(g);
    i->setIntegerMin_setMax(-7, 100);
    // One sample is drawn so that the record carries a count of 1.
    i->getIntegerSample();
    unsigned char record[56];
    // Filled with 0xEE first, so the byte comparison below shows that all 56 bytes are written.
    std::memset(record, 0xEE, sizeof record);
    // Sent by message with the buffer passed as an id, as scripts do.
    i->perform_with(MSG("putStateInto:"), reinterpret_cast<id>(record));
    const unsigned char integerRecord[56] = {
        0xa6, 0xca, 0x22, 0x00, 56, 0, 0, 0, 0xa5, 0x24, 0x14, 0x00, 0, 0, 0, 0,
        0, 0, 0, 0x40, 1, 0, 0, 0, 0xf9, 0xff, 0xff, 0xff, 100, 0, 0, 0,
        108, 0, 0, 0, 0xb4, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0,
        1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(record, integerRecord, 56));

    auto* x = over<UniformDoubleDist>(g);
    x->setDoubleMin_setMax(0.5, 2.5);
    unsigned char doubleRecord[56];
    x->putStateInto(doubleRecord);
    // The double record starts with its own magic and holds the range, min and max as doubles at
    // offsets 24, 32 and 40, and a 64-bit count of zero at 48 since nothing was drawn.
    EXPECT_EQ(rng::getU32(doubleRecord + 0), 2480102u);
    EXPECT_EQ(doubleRecord[20], 1);
    EXPECT_EQ(doubleRecord[21], 0);
    EXPECT_EQ(rng::getF64(doubleRecord + 24), 2.0);
    EXPECT_EQ(rng::getF64(doubleRecord + 32), 0.5);
    EXPECT_EQ(rng::getF64(doubleRecord + 40), 2.5);
    EXPECT_EQ(rng::getU64(doubleRecord + 48), 0u);

    // Restored with its generator, a distribution repeats its draws.
    std::vector<unsigned char> genRecord(g->getStateSize());
    g->putStateInto(genRecord.data());
    std::vector<int> drawn;
    for (int k = 0; k < 50; ++k) drawn.push_back(i->getIntegerSample());
    auto* other = over<UniformIntegerDist>(g);
    testing::internal::CaptureStdout();
    // The record was saved over g itself, so restoring it prints nothing.
    other->setStateFrom(record);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "same generator: no warning";
    g->setStateFrom(genRecord.data());
    for (int k = 0; k < 50; ++k) ASSERT_EQ(other->getIntegerSample(), drawn[k]);
    // The record's count of 1 plus the 50 new samples.
    EXPECT_EQ(other->getCurrentCount(), 51u);

    // A record of another distribution class is refused; the message gives the receiver's magic,
    // then the record's magic and size.
    EXPECT_DEATH(x->setStateFrom(record),
                 literal("2480102 UniformDoubleDist: you are passing bad data to setState!\n 2280102 56\n"));
    i->drop();
    x->drop();
    other->drop();
    g->drop();
}

TEST_F(DistributionTest, RecordsFromAnotherGenerator) {
    auto* m = mt();
    auto* t = tt403();
    struct Case {
        Class* cls;
        const char* warning;
    } cases[] = {
        {UniformIntegerDist::classRecord(), "UniformIntegerDist setState: Warning! Not using the same generator!\n"},
        {UniformUnsignedDist::classRecord(), "UniformUnsignedDist setState: Warning! Not using the same generator\n"},
        {UniformDoubleDist::classRecord(), "UniformDoubleDist setState: Warning! Not using the same generator!\n"},
    };
    for (const Case& c : cases) {
        // These records are saved without a range; restoring them over TT403 prints the class's
        // warning on stdout and carries on.
        id saved = c.cls->perform_with_with(MSG("create:setGenerator:"), globalZone, m);
        id restored = c.cls->perform_with_with(MSG("create:setGenerator:"), globalZone, t);
        unsigned char record[56];
        saved->perform_with(MSG("putStateInto:"), reinterpret_cast<id>(record));
        testing::internal::CaptureStdout();
        restored->perform_with(MSG("setStateFrom:"), reinterpret_cast<id>(record));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warning);
        static_cast<Object_s*>(saved)->drop();
        static_cast<Object_s*>(restored)->drop();
    }
    // The bound comes from the distribution's own generator.
    auto* i = over<UniformIntegerDist>(m);
    i->setIntegerMin_setMax(1, 10);
    unsigned char record[56];
    i->putStateInto(record);
    auto* j = over<UniformIntegerDist>(t);
    testing::internal::CaptureStdout();
    j->setStateFrom(record);
    // The warning is discarded; only the recomputed bound is checked.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(j->uRange, 10u);
    // TT403's maximum 2147483647 mod 10 is 7, so the cutoff is 2147483640 rather than MT19937's
    // 4294967290.
    EXPECT_EQ(j->uCutoff, 2147483647u - 2147483647u % 10);
    EXPECT_EQ(j->getIntegerMax(), 10);

    // A range the restoring generator cannot give is refused rather than
    // left with a bound that rejects every word; so is a corrupt range.
    i->setIntegerMin_setMax(0, 2147483647);
    i->putStateInto(record);
    // The capture is inside the death statement, so the warning printed in the child process is
    // swallowed there too.
    EXPECT_DEATH(
        {
            testing::internal::CaptureStdout();
            j->setStateFrom(record);
        },
        literal("UniformIntegerDist: Requested random number with range 2147483647, \nbut your "
                "generator only supports a range of 2147483646 \n"));
    i->setIntegerMin_setMax(0, 9);
    i->putStateInto(record);
    // The word at offset 24 becomes 50, which no longer agrees with the saved bounds 0 and 9.
    rng::putU32(record + 24, 50);
    EXPECT_DEATH(i->setStateFrom(record),
                 literal("UniformIntegerDist setStateFrom: the saved range is inconsistent\n"));
    i->drop();
    j->drop();
    m->drop();
    t->drop();
}

TEST_F(DistributionTest, Descriptions) {
    auto* g = mt();
    auto* i = over<UniformIntegerDist>(g);
    i->setIntegerMin_setMax(-3, 3);
    char pointer[40];
    // Values are right-aligned in 24 columns; %24p formats the generator pointer the same way.
    std::snprintf(pointer, sizeof pointer, "%24p", static_cast<void*>(g));
    // The cutoff 4294967292 follows from 7 values, since 4294967295 mod 7 = 3.
    EXPECT_EQ(describeText(i), std::string(" UniformIntegerDist describe: outStream: \n"
                                           "          distMagic =                  2280102\n"
                                           "           distName =       UniformIntegerDist\n"
                                           "          stateSize =                       56\n"
                                           "         *Generator = ") +
                                   pointer +
                                   "\n"
                                   "            genName =                  MT19937\n"
                                   "       generatorMax =               4294967295\n"
                                   "  useSplitGenerator =                        0\n"
                                   "   virtualGenerator =               1073741824\n"
                                   " optionsInitialized =                        1\n"
                                   "               iMin =                       -3\n"
                                   "               iMax =                        3\n"
                                   "             uRange =                        7\n"
                                   "            uCutoff =               4294967292\n"
                                   "          bSingular =                        0\n"
                                   "       currentCount =                        0\n");
    auto* u = over<UniformUnsignedDist>(g);
    std::string text = describeText(u);
    // Unsigned bounds that were never set print as zero.
    EXPECT_NE(text.find("               uMin =                        0\n"
                        "               uMax =                        0\n"),
              std::string::npos);
    auto* x = over<UniformDoubleDist>(g);
    x->setDoubleMin_setMax(0.0, 0.25);
    text = describeText(x);
    // Doubles print in 24 columns with 16 digits after the point.
    EXPECT_NE(text.find("          doubleMin =   0.0000000000000000e+00\n"
                        "          doubleMax =   2.5000000000000000e-01\n"
                        "        doubleRange =   2.5000000000000000e-01\n"
                        "          bSingular =                        0\n"),
              std::string::npos);
    i->drop();
    u->drop();
    x->drop();
    g->drop();
}

} // namespace
