// Generators: constants, seeding, exact streams, mirroring, samples, saved
// records, the count notice, descriptions and errors.
#include <random>
#include <sstream>

#include "RandomTest.h"

using namespace cohort;
using namespace cohort::test;

namespace {

using GeneratorTest = RandomTest;

// One row per generator class: name, magic, seed vector length, largest word, record size and the
// unit 1/(unsignedMax + 1) that scales words into [0, 1).
struct Constants {
    Class* cls;
    const char* name;
    uint32_t magic, n, unsignedMax, stateSize;
    double invModMult;
};

const Constants constants[] = {
    {MT19937gen::classRecord(), "MT19937", 1320101, 624, 4294967295u, 5024, 0x1p-32},
    {TT403gen::classRecord(), "TT403", 1310101, 13, 2147483647u, 136, 0x1p-31},
    {TT775gen::classRecord(), "TT775", 1310201, 25, 2147483647u, 232, 0x1p-31},
    {TT800gen::classRecord(), "TT800", 1310301, 25, 4294967295u, 232, 0x1p-32},
};

// The fields every generator reports, read by message.
uint32_t word(id object, const char* message) {
    // Performs the message and converts the word it returns to uint32.
    return fromWord<uint32_t>(object->perform(internMessage(message)));
}

TEST_F(GeneratorTest, ConstantsOfEachGenerator) {
    for (const Constants& k : constants) {
        SCOPED_TRACE(k.name);
        auto* g = static_cast<Object_s*>(CreateDrop_s::createBegin(k.cls, globalZone));
        // Only createBegin has run, so no seed is given yet; TGFSR classes make their vectors
        // first with ensureVectors so the checks below can read them.
        if (auto* tg = dynamic_cast<TGFSRgen*>(g)) tg->ensureVectors();
        EXPECT_STREQ(reinterpret_cast<const char*>(g->perform(MSG("getName"))), k.name);
        EXPECT_EQ(word(g, "getMagic"), k.magic);
        EXPECT_EQ(word(g, "lengthOfSeedVector"), k.n);
        EXPECT_EQ(word(g, "getUnsignedMax"), k.unsignedMax);
        EXPECT_EQ(word(g, "getMaxSeedValue"), k.unsignedMax);
        EXPECT_EQ(word(g, "getStateSize"), k.stateSize);
        EXPECT_EQ(g->performv(MSG("getCurrentCount"), {}).v.u, 99u) << "not yet seeded";
        EXPECT_EQ(*static_cast<double*>(ivarAddress(g, "invModMult")), k.invModMult);
        EXPECT_EQ(*static_cast<double*>(ivarAddress(g, "invModMult2")), k.invModMult * k.invModMult);
        // countMax, 2^63, is the count at which the counter starts again from zero.
        EXPECT_EQ(*static_cast<unsigned long long*>(ivarAddress(g, "countMax")), 1ull << 63);
        // Each seed has its own maximum, all equal to the largest word.
        auto* maxSeeds = reinterpret_cast<uint32_t*>(g->perform(MSG("getMaxSeedValues")));
        for (uint32_t i = 0; i < k.n; ++i) ASSERT_EQ(maxSeeds[i], k.unsignedMax);
        g->drop();
    }
}

TEST_F(GeneratorTest, SeedVectorFollowsThe69069Chain) {
    const uint32_t seed = 12345;
    auto* mt = makeGenerator<MT19937gen>(MT19937gen::classRecord(), seed);
    auto* tt = makeGenerator<TGFSRgen>(TT403gen::classRecord(), seed);
    // The first 16 products of the chain are skipped; seed i is the next product, seed · 69069^(17
    // + i) mod 2^32.
    uint32_t x = seed;
    for (int i = 0; i < 16; ++i) x *= 69069u;
    for (uint32_t i = 0; i < 624; ++i) {
        x *= 69069u;
        ASSERT_EQ(mt->initialSeeds[i], x) << i;
        if (i < 13) {
            // The 31-bit generators keep the low 31 bits of each product.
            ASSERT_EQ(tt->initialSeeds[i], x % 0x80000000u) << i;
        }
    }
    EXPECT_TRUE(mt->singleInitialSeed);
    EXPECT_EQ(mt->getInitialSeed(), seed);
    EXPECT_EQ(mt->getCurrentCount(), 0u);
    // MT19937 starts with its position at 1 and TGFSR at 0; MT19937's state starts as a copy of
    // the seed vector.
    EXPECT_EQ(mt->index, 1u);
    EXPECT_EQ(tt->index, 0u);
    EXPECT_EQ(0, std::memcmp(mt->state, mt->initialSeeds, sizeof mt->state));

    // 2^31 stays 2^31 along the chain: a 31-bit generator reduces every
    // word to zero, which becomes 60652; a 32-bit one keeps it.
    auto* high = makeGenerator<TGFSRgen>(TT775gen::classRecord(), 0x80000000u);
    auto* highMt = makeGenerator<MT19937gen>(MT19937gen::classRecord(), 0x80000000u);
    for (uint32_t i = 0; i < 25; ++i) ASSERT_EQ(high->initialSeeds[i], 60652u);
    EXPECT_EQ(highMt->initialSeeds[100], 0x80000000u);
    for (Object_s* g : {static_cast<Object_s*>(mt), static_cast<Object_s*>(tt),
                        static_cast<Object_s*>(high), static_cast<Object_s*>(highMt)})
        g->drop();
}

TEST_F(GeneratorTest, MT19937MatchesThePublishedRecurrence) {
    // std::mt19937 holds the same state with its position at word 1: both
    // must then give the same words across several regenerations.
    auto* g = makeGenerator<MT19937gen>(MT19937gen::classRecord(), 987654321);
    // Writes the state in the library's text form: the 624 words followed by the position, 1.
    std::stringstream text;
    for (uint32_t s : g->initialSeeds) text << s << ' ';
    text << 1;
    std::mt19937 reference;
    text >> reference;
    ASSERT_FALSE(text.fail());
    // 3 · 624 + 5 draws run through three regenerations of the state.
    for (int i = 0; i < 3 * 624 + 5; ++i) ASSERT_EQ(g->getUnsignedSample(), reference()) << i;
    g->drop();
}

// The published TGFSR generator (Matsumoto and Kurita) with the TT800
// tempering, written from the published loops.
struct TgfsrReference {
    // x holds the n state words, at most 25; k is the next word to temper and starts at 0, so the
    // first n outputs temper the seeds themselves.
    uint32_t x[25];
    uint32_t n, m, s, t, b, c, mag[2], k = 0;
    uint32_t next() {
        // Once all n words are used, every word is regenerated: word kk mixes with word kk + m,
        // wrapping past the end for the last m words, and mag[low bit] adds the twist constant
        // only for odd words.
        if (k == n) {
            uint32_t kk = 0;
            for (; kk < n - m; kk++) x[kk] = x[kk + m] ^ (x[kk] >> 1) ^ mag[x[kk] % 2];
            for (; kk < n; kk++) x[kk] = x[kk + m - n] ^ (x[kk] >> 1) ^ mag[x[kk] % 2];
            k = 0;
        }
        // Tempering applies two masked left shifts, by s and t, then a right shift by 16.
        uint32_t y = x[k++];
        y ^= (y << s) & b;
        y ^= (y << t) & c;
        return y ^ (y >> 16);
    }
};

TEST_F(GeneratorTest, TGFSRGeneratorsMatchThePublishedRecurrence) {
    struct Case {
        Class* cls;
        TgfsrReference ref;
    } cases[] = {
        {TT403gen::classRecord(), {{}, 13, 2, 8, 14, 0x102d1200u, 0x66e50000u, {0, 0x6b5eccf6u}}},
        {TT775gen::classRecord(), {{}, 25, 8, 6, 14, 0x1abd5900u, 0x776a0000u, {0, 0x6c6cb38cu}}},
        {TT800gen::classRecord(), {{}, 25, 7, 7, 15, 0x2b5b2500u, 0xdb8b0000u, {0, 0x8ebfd028u}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.cls->name);
        auto* g = makeGenerator<TGFSRgen>(c.cls, 4242);
        // A freshly seeded generator's state is its seed vector, so the reference starts from the
        // same words.
        std::memcpy(c.ref.x, g->initialSeeds, sizeof(uint32_t) * c.ref.n);
        // 200 draws cross several regenerations of 13 or 25 words each.
        for (int i = 0; i < 200; ++i) ASSERT_EQ(g->getUnsignedSample(), c.ref.next()) << i;
        g->drop();
    }
}

TEST_F(GeneratorTest, StreamsRepeatFromSeedResetRunupAndRecords) {
    // The lambda is generic over G, so the TGFSR classes are driven through TGFSRgen.
    forEachGenerator([]<class G>(Class* cls) {
        SCOPED_TRACE(cls->name);
        G* g = makeGenerator<G>(cls, 777);
        G* twin = makeGenerator<G>(cls, 777);
        std::vector<uint32_t> first;
        for (int i = 0; i < 700; ++i) first.push_back(g->getUnsignedSample());
        for (int i = 0; i < 700; ++i) ASSERT_EQ(twin->getUnsignedSample(), first[i]);
        EXPECT_EQ(g->getCurrentCount(), 700u);

        g->reset();
        EXPECT_EQ(g->getCurrentCount(), 0u);
        // reset goes back to the initial seeds and replays the stream from its start.
        for (int i = 0; i < 700; ++i) ASSERT_EQ(g->getUnsignedSample(), first[i]);

        g->reset();
        // 650 is past 624, so on MT19937 the runup crosses a regeneration as well.
        g->runup(650);
        EXPECT_EQ(g->getCurrentCount(), 650u);
        EXPECT_EQ(g->getUnsignedSample(), first[650]);

        // Saved mid-stream, drawn on, restored: the same words again.
        std::vector<unsigned char> record(g->getStateSize());
        g->putStateInto(record.data());
        std::vector<uint32_t> after;
        // 640 words cross a regeneration for every class.
        for (int i = 0; i < 640; ++i) after.push_back(g->getUnsignedSample());
        g->setStateFrom(record.data());
        // 650 words of runup plus one draw.
        EXPECT_EQ(g->getCurrentCount(), 651u);
        for (int i = 0; i < 640; ++i) ASSERT_EQ(g->getUnsignedSample(), after[i]);
        // ... also into a generator seeded differently.
        G* other = makeGenerator<G>(cls, 1);
        // The record carries the initial seed, so other takes over 777 and its reset replays
        // first.
        other->setStateFrom(record.data());
        EXPECT_EQ(other->getInitialSeed(), 777u);
        for (int i = 0; i < 640; ++i) ASSERT_EQ(other->getUnsignedSample(), after[i]);
        other->reset();
        EXPECT_EQ(other->getUnsignedSample(), first[0]);
        g->drop();
        twin->drop();
        other->drop();
    });
}

TEST_F(GeneratorTest, AntitheticMirrorsEveryOutput) {
    forEachGenerator([]<class G>(Class* cls) {
        SCOPED_TRACE(cls->name);
        G* plain = makeGenerator<G>(cls, 31337);
        auto* mirror = static_cast<G*>(CreateDrop_s::createBegin(cls, globalZone));
        // Antithetic is set between createBegin and createEnd, before seeding.
        mirror->perform_with(MSG("setAntithetic:"), toWord(true));
        mirror->setStateFromSeed(31337);
        mirror->createEnd();
        EXPECT_TRUE(mirror->getAntithetic());
        for (int i = 0; i < 700; ++i)
            ASSERT_EQ(mirror->getUnsignedSample(), plain->getUnsignedMax() - plain->getUnsignedSample());
        plain->drop();
        mirror->drop();
    });
}

TEST_F(GeneratorTest, FloatingSamplesAndTheWordsTheyUse) {
    forEachGenerator([]<class G>(Class* cls) {
        SCOPED_TRACE(cls->name);
        G* g = makeGenerator<G>(cls, 2024);
        G* twin = makeGenerator<G>(cls, 2024);
        // unit is 1/(unsignedMax + 1), either 2^−32 or 2^−31.
        const double unit = g->invModMult;
        for (int i = 0; i < 50; ++i) {
            uint32_t w = twin->getUnsignedSample();
            // Thin doubles and floats take one word each, doubles and long doubles two, as a ·
            // unit + b · unit², so one loop takes 6 words.
            ASSERT_EQ(g->getThinDoubleSample(), w * unit);
            w = twin->getUnsignedSample();
            ASSERT_EQ(g->getFloatSample(), static_cast<float>(w * unit));
            uint32_t a = twin->getUnsignedSample(), b = twin->getUnsignedSample();
            ASSERT_EQ(g->getDoubleSample(), a * unit + b * unit * unit);
            a = twin->getUnsignedSample(), b = twin->getUnsignedSample();
            long double ld = g->getLongDoubleSample();
            ASSERT_EQ(ld, a * static_cast<long double>(unit) + b * static_cast<long double>(unit * unit));
        }
        EXPECT_EQ(g->getCurrentCount(), 50u * 6);
        // By message as well.
        TypedValue d = g->performv(MSG("getDoubleSample"), {});
        EXPECT_EQ(d.type, 'd');
        EXPECT_EQ(g->getCurrentCount(), 50u * 6 + 2);
        g->drop();
        twin->drop();
    });
}

// A record whose next two words are the largest the generator makes: a
// state word 0 tempers to 0, which the mirror turns into unsignedMax.
template <class G>
void loadLargestWords(G* g) {
    std::vector<unsigned char> record(g->getStateSize());
    g->putStateInto(record.data());
    record[8] = 1; // antithetic
    // The index at offset 24 names the next state word, stored from offset 28 on; zeroing it and
    // the word after makes the next two draws the largest word.
    uint32_t index = rng::getU32(&record[24]);
    rng::putU32(&record[28 + 4 * index], 0);
    rng::putU32(&record[28 + 4 * (index + 1)], 0);
    g->setStateFrom(record.data());
}

TEST_F(GeneratorTest, SamplesStayBelowOneForTheLargestWords) {
    forEachGenerator([]<class G>(Class* cls) {
        SCOPED_TRACE(cls->name);
        G* g = makeGenerator<G>(cls, 5);
        loadLargestWords(g);
        // For a 32-bit generator (2^32 − 1) · 2^−32 rounds to 1.0f as a float, so the sample has
        // to be kept below 1.
        EXPECT_LT(g->getFloatSample(), 1.0f);
        loadLargestWords(g);
        // Two largest words give 1 − 2^−64 on a 32-bit generator, which rounds to 1.0 as a double.
        EXPECT_LT(g->getDoubleSample(), 1.0);
        loadLargestWords(g);
        EXPECT_LT(g->getThinDoubleSample(), 1.0);
        loadLargestWords(g);
        EXPECT_LT(g->getLongDoubleSample(), 1.0L);
        loadLargestWords(g);
        EXPECT_EQ(g->getUnsignedSample(), g->getUnsignedMax());
        g->drop();
    });
}

TEST_F(GeneratorTest, SavedRecordLayout) {
    auto* g = makeGenerator<TGFSRgen>(TT403gen::classRecord(), 99);
    // Three words of runup leave both the count and the TGFSR index at 3.
    g->runup(3);
    unsigned char record[136];
    std::memset(record, 0xEE, sizeof record);
    g->perform_with(MSG("putStateInto:"), reinterpret_cast<id>(record));
    // The layout: magic at 0, size at 4, the antithetic byte at 8, the initial seed at 12, a
    // 64-bit count at 16, the index at 24, the n state words from 28, the n initial seeds after
    // them and a final word at 28 + 8n, here 132.
    EXPECT_EQ(rng::getU32(record + 0), 1310101u);
    EXPECT_EQ(rng::getU32(record + 4), 136u);
    EXPECT_EQ(record[8], 0);
    EXPECT_EQ(record[9], 1);
    EXPECT_EQ(rng::getU32(record + 12), 99u);
    EXPECT_EQ(rng::getU64(record + 16), 3u);
    EXPECT_EQ(rng::getU32(record + 24), 3u);
    for (uint32_t i = 0; i < 13; ++i) {
        EXPECT_EQ(rng::getU32(record + 28 + 4 * i), g->state[i]);
        EXPECT_EQ(rng::getU32(record + 28 + 52 + 4 * i), g->initialSeeds[i]);
    }
    EXPECT_EQ(rng::getU32(record + 132), 0u);
    // Little-endian whatever the field: the magic's first byte is its low one.
    EXPECT_EQ(record[0], 1310101u & 0xFF);

    auto* mt = makeGenerator<MT19937gen>(MT19937gen::classRecord(), 99);
    std::vector<unsigned char> big(5024);
    mt->putStateInto(big.data());
    EXPECT_EQ(rng::getU32(&big[24]), 1u);
    // In MT19937's record, initial seed 623 sits at 28 + 4 · 624 + 4 · 623.
    EXPECT_EQ(rng::getU32(&big[28 + 4 * 624 + 4 * 623]), mt->initialSeeds[623]);
    g->drop();
    mt->drop();
}

TEST_F(GeneratorTest, CounterWrapsAt2To63WithANotice) {
    struct Case {
        Class* cls;
        const char* cycle;
    } cases[] = {{MT19937gen::classRecord(), "*** out of a cycle of length 2^19937\n"},
                 {TT800gen::classRecord(), "*** out of a cycle of length at least 2^403\n"}};
    for (const Case& c : cases) {
        // Here the generators are reached only by message, so Object_s is enough.
        auto* g = makeGenerator<Object_s>(c.cls, 11);
        uint32_t size = word(g, "getStateSize");
        std::vector<unsigned char> record(size);
        g->perform_with(MSG("putStateInto:"), reinterpret_cast<id>(record.data()));
        // The count is set to 2^63 − 2: the first draw reaches 2^63 − 1 silently, and the second
        // reaches countMax and prints the notice.
        rng::putU64(&record[16], (1ull << 63) - 2);
        g->perform_with(MSG("setStateFrom:"), reinterpret_cast<id>(record.data()));
        testing::internal::CaptureStdout();
        g->perform(MSG("getUnsignedSample"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        testing::internal::CaptureStdout();
        g->perform(MSG("getUnsignedSample"));
        std::string name = c.cls == MT19937gen::classRecord() ? "MT19937" : "TT800";
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\n*** \n*** NOTICE " + name + ": generator has created 2^63 variates\n" +
                      c.cycle + "*** (resetting counter)\n*** \n\n");
        EXPECT_EQ(g->performv(MSG("getCurrentCount"), {}).v.u, 0u);
        g->drop();
    }
}

TEST_F(GeneratorTest, SeedingFromAVector) {
    uint32_t seeds[13];
    for (uint32_t i = 0; i < 13; ++i) seeds[i] = 1000 + i;
    // The 13 seeds are passed by pointer as an id; the generator then reports no single initial
    // seed and answers 0 for it.
    auto* g = static_cast<TGFSRgen*>(TT403gen::classRecord()->perform_with_with(
        MSG("create:setStateFromSeeds:"), globalZone, reinterpret_cast<id>(seeds)));
    EXPECT_FALSE(g->singleInitialSeed);
    EXPECT_EQ(g->getInitialSeed(), 0u);
    EXPECT_EQ(0, std::memcmp(g->getInitialSeeds(), seeds, sizeof seeds));
    // The first output tempers word 0.
    uint32_t y = seeds[0];
    // TT403's tempering uses s = 8, t = 14 and its two masks; the index starts at 0, so no
    // regeneration comes first.
    y ^= (y << 8) & 0x102d1200u;
    y ^= (y << 14) & 0x66e50000u;
    EXPECT_EQ(g->getUnsignedSample(), y ^ (y >> 16));
    // Re-seeding from one seed afterwards is allowed.
    g->setStateFromSeed(5);
    EXPECT_TRUE(g->singleInitialSeed);
    EXPECT_EQ(g->getInitialSeed(), 5u);
    g->drop();
}

TEST_F(GeneratorTest, DropFreesTheTGFSRVectors) {
    uint32_t before = globalZone->blockCount;
    auto* g = makeGenerator<TGFSRgen>(TT800gen::classRecord(), 3);
    // Seeding by message makes three blocks in the zone, and drop returns all three.
    EXPECT_EQ(globalZone->blockCount, before + 3);
    g->perform(MSG("drop"));
    EXPECT_EQ(globalZone->blockCount, before);
    // A generator made with C++ createBegin gets them on first need.
    auto* h = createBegin<TT775gen>(globalZone);
    h->setStateFromSeed(8);
    createEnd(h);
    EXPECT_EQ(globalZone->blockCount, before + 3);
    h->drop();
    EXPECT_EQ(globalZone->blockCount, before);
}

TEST_F(GeneratorTest, Descriptions) {
    auto* tt = makeGenerator<TGFSRgen>(TT403gen::classRecord(), 1);
    std::string text = describeText(tt);
    const std::string head =
        "TT403 Describe: \n"
        "      genName =                    TT403\n"
        "    stateSize =                      136\n"
        "     genMagic =                  1310101\n"
        "            w =                       31\n"
        "            N =                       13\n"
        "            M =                        2\n"
        "            s =                        8\n"
        "            t =                       14\n"
        "            b =                271389184\n"
        "            c =               1726283776\n"
        "            a =               1801374966\n"
        "   antiThetic =                        0\n"
        "  unsignedMax =               2147483647\n"
        "   invModMult =   4.6566128730773926e-10\n"
        "  invModMult2 =   2.1684043449710089e-19\n"
        "  initialSeed =                        1\n"
        " singleInitialSeed =                   1\n"
        "        index =                        0\n"
        " currentCount =                        0\n"
        "     maxSeeds[00] =               2147483647\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    char line[96];
    // Seeds are right-aligned in 24 columns; initialSeeds[12] is the last of TT403's 13 seeds and
    // is followed directly by the state array.
    std::snprintf(line, sizeof line, "\n initialSeeds[12] = %24u\n        state[00] = ",
                  tt->initialSeeds[12]);
    EXPECT_NE(text.find(line), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), "\n\n\n");
    // 20 header lines, 13 lines each for the maximums, initial seeds and state, and two blank
    // lines at the end.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20 + 3 * 13 + 2);

    auto* mt = makeGenerator<MT19937gen>(MT19937gen::classRecord(), 1);
    text = describeText(mt);
    EXPECT_EQ(text.substr(0, 19), "MT19937 Describe: \n");
    for (const char* expected :
         {"            w =                       32\n", "      shift u = right                 11\n",
          "      shift s = left                   7\n", "      shift l = right                 18\n",
          "            b =               2636928640\n", "            a =               2567483615\n",
          "        index =                        1\n",
          " currentCount =                        0\n\n initialSeeds[000] = ",
          "\n     maxSeeds[623] =          4294967295\n\n        state[000] = "})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // MT19937 has 22 header lines, 624 lines for each of the three arrays and five blank lines
    // between and after them.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22 + 3 * 624 + 3 + 2);
    tt->drop();
    mt->drop();
}

TEST_F(GeneratorTest, ClassesAreReachableByName) {
    for (const char* name : {"MT19937gen", "TT403gen", "TT775gen", "TT800gen"}) {
        id cls = lookupClass(name);
        ASSERT_NE(cls, nullptr) << name;
        // createWithDefaults seeds the generator itself; the seed read back is nonzero, as a zero
        // seed is refused.
        id g = cls->perform_with(MSG("createWithDefaults:"), globalZone);
        EXPECT_EQ(g->getClass(), cls);
        EXPECT_NE(word(g, "getInitialSeed"), 0u);
        static_cast<Object_s*>(g)->drop();
    }
}

// ---- Errors ----------------------------------------------------------------------

TEST_F(GeneratorTest, SeedErrors) {
    // A zero seed is refused.
    EXPECT_DEATH(makeGenerator<MT19937gen>(MT19937gen::classRecord(), 0),
                 literal("MT19937 setStateFromSeed: seed 0 cannot be zero\n"));
    uint32_t seeds[13];
    for (uint32_t& s : seeds) s = 7;
    seeds[4] = 0;
    auto* g = makeGenerator<TGFSRgen>(TT403gen::classRecord(), 1);
    // Each seed of a 31-bit generator must lie in 1..2147483647: both 0 and 2^31 are refused,
    // naming the index.
    EXPECT_DEATH(g->setStateFromSeeds(seeds),
                 literal("TT403 setStateFromSeeds: seeds[4]=0 is too large (max 2147483647) or zero\n"));
    seeds[4] = 0x80000000u;
    EXPECT_DEATH(g->setStateFromSeeds(seeds),
                 literal("TT403 setStateFromSeeds: seeds[4]=2147483648 is too large (max 2147483647) or zero\n"));
    auto* unseeded = createBegin<TT800gen>(globalZone);
    // createEnd without a seed is fatal.
    EXPECT_DEATH(unseeded->perform(MSG("createEnd")),
                 literal("TT800 not Initialized with a Seed!\n"));
    unseeded->getUnsignedSample(); // no vectors yet: made on the way, nothing read outside
    // A regular expression rather than literal(), so the text between the error name and the
    // reason may vary.
    EXPECT_DEATH(TGFSRgen::classRecord()->perform_with(MSG("createBegin:"), globalZone),
                 "InvalidCombination.*\n.*TGFSRgen: initState called on the base class");
    unseeded->drop();
    g->drop();
}

TEST_F(GeneratorTest, BadRecordsAreRefused) {
    auto* small = makeGenerator<TGFSRgen>(TT403gen::classRecord(), 1);
    auto* large = makeGenerator<TGFSRgen>(TT800gen::classRecord(), 1);
    unsigned char record[232] = {};
    small->putStateInto(record);
    // A 136-byte TT403 record is refused by TT800; the message gives the receiver's magic, then
    // the record's magic and size.
    EXPECT_DEATH(large->setStateFrom(record),
                 literal("1310301 TT800 generator: your are passing bad data to setState!\n 1310101 136\n"));
    // An index past the state would read outside it.
    large->putStateInto(record);
    // TT800 has 25 state words, so the index may run from 0 to 25.
    rng::putU32(record + 24, 26);
    EXPECT_DEATH(large->setStateFrom(record),
                 literal("TT800 setStateFrom: index 26 is out of range (max 25)\n"));
    rng::putU32(record + 24, 25);
    large->setStateFrom(record); // the last word used: the next draw regenerates
    large->getUnsignedSample();
    // An index of 25 means every word is used: the next draw regenerates, reads word 0 and leaves
    // the index at 1.
    EXPECT_EQ(large->index, 1u);
    small->drop();
    large->drop();
}

} // namespace
