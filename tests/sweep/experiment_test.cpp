// The experiment file, the design it spans and the seeds of its runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Experiment.h"
#include "Seeds.h"

using namespace cohort::sweep;

namespace {

// /bin/sh stands in for the program: parsing only needs an executable.
Experiment parse(const std::string& body) {
    // Every body gets a program line put in front of it, so a test writes only the keys it is
    // about. Errors name study.exp as the file.
    return parseExperiment("study.exp", "program = /bin/sh\n" + body);
}

} // namespace

TEST(SweepSeeds, AreDistinctInRangeAndFixedByTheDocumentedFunction) {
    // Pinned: the same on every machine, whatever the build.
    EXPECT_EQ(runSeed(7, 0), 16951339u);
    // Neighbouring indexes under one master seed give far-apart seeds, not consecutive ones.
    EXPECT_EQ(runSeed(7, 1), 1045430503u);
    // Changing the master seed changes the seed for the same index.
    EXPECT_NE(runSeed(8, 0), runSeed(7, 0));
    std::vector<std::uint32_t> seeds;
    // Collects the seeds of 300,000 consecutive run indexes under one master seed.
    for (std::uint32_t i = 0; i < 300'000; ++i)
        seeds.push_back(runSeed(12345, i));
    // No seed is 0: the smallest is at least 1.
    EXPECT_EQ(*std::min_element(seeds.begin(), seeds.end()) >= 1u, true);
    std::sort(seeds.begin(), seeds.end());
    // After sorting, equal seeds would sit side by side. adjacent_find finding no such pair shows
    // that all 300,000 are distinct.
    EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end());
    // The last index an experiment can have still gets a seed in range.
    EXPECT_GE(runSeed(1, 0xfffffffeu), 1u);
}

TEST(SweepExperiment, GridListsRangesAndReplicates) {
    // a is a list of 2 values, b is a whole-number range 2 to 6 in steps of 2 giving 3, and c is a
    // decimal range giving 3. stopTime is fixed.
    Experiment e = parse("replicates = 2\nseed = 9\n[fixed]\nstopTime = 5\n[vary]\n"
                         "a = 1, 4\nb = 2 .. 6 step 2\nc = 0.1 .. 0.3 step 0.1\n");
    ASSERT_EQ(e.varied.size(), 3u);
    EXPECT_EQ(e.varied[1].values, (std::vector<std::string>{"2", "4", "6"}));
    // Decimal steps come out as written, 0.1, 0.2 and 0.3, with no floating-point tails.
    EXPECT_EQ(e.varied[2].values, (std::vector<std::string>{"0.1", "0.2", "0.3"}));
    // Points are the product of the value counts, 2 x 3 x 3 = 18. Runs multiply that by the 2
    // replicates, giving 36.
    EXPECT_EQ(e.points(), 18u);
    EXPECT_EQ(e.runs(), 36u);
    // The last parameter varies fastest; replicates of a point are neighbours.
    EXPECT_EQ(e.valuesOf(0), (std::vector<std::string>{"1", "2", "0.1"}));
    // Runs 0 and 1 are the two replicates of the first point and have the same values. Run 2 moves
    // c, the fastest parameter, to its second value.
    EXPECT_EQ(e.valuesOf(1), (std::vector<std::string>{"1", "2", "0.1"}));
    EXPECT_EQ(e.valuesOf(2), (std::vector<std::string>{"1", "2", "0.2"}));
    // Run 35, the last one, is the second replicate of the last point, with every parameter at its
    // last value.
    EXPECT_EQ(e.valuesOf(35), (std::vector<std::string>{"4", "6", "0.3"}));
    // Replicates share their values but not their seeds.
    EXPECT_NE(e.seedOf(0), e.seedOf(1));
    // Run 3 is the second replicate of the point with c = 0.2. Its command runs the program in
    // batch and quiet mode with the run's seed and output folder. Then comes one --set pair for
    // the fixed parameter, followed by one for each varied parameter in file order.
    auto words = e.commandOf(3, "/o");
    EXPECT_EQ(words, (std::vector<std::string>{"/bin/sh", "-b", "--quiet", "--seed",
                                               std::to_string(e.seedOf(3)), "--output-dir", "/o",
                                               "--set", "stopTime=5", "--set", "a=1", "--set",
                                               "b=2", "--set", "c=0.2"}));
}

TEST(SweepExperiment, RandomDesignStaysInBoundsAndIsReproducible) {
    // A random design of 50 runs draws every varied parameter. n comes from the whole numbers 1 to
    // 6, p from the real range 0.25 to 0.5, and kind from its list.
    const std::string body = "design = random 50\nseed = 3\n[vary]\nn = 1 .. 6\np = 0.25 .. 0.5\n"
                             "kind = x, y\n";
    // Parsing the same text twice must draw the same values, so a random design depends only on
    // the text and its seed.
    Experiment e = parse(body), again = parse(body);
    EXPECT_EQ(e.runs(), 50u);
    // Indexed by the value of n, with slot 0 unused. It records which values of 1 to 6 any run
    // reached.
    std::vector<bool> seen(7, false);
    for (std::uint64_t i = 0; i < e.runs(); ++i) {
        auto v = e.valuesOf(i);
        EXPECT_EQ(v, again.valuesOf(i));
        long long n = std::stoll(v[0]);
        double p = std::stod(v[1]);
        ASSERT_TRUE(n >= 1 && n <= 6) << v[0];
        // This indexing comes after the ASSERT above, which ends the test on any n outside 1 to 6.
        seen[static_cast<size_t>(n)] = true;
        EXPECT_TRUE(p >= 0.25 && p <= 0.5) << v[1];
        EXPECT_TRUE(v[2] == "x" || v[2] == "y");
    }
    EXPECT_TRUE(seen[1] && seen[6]); // both ends are reached
    // With another master seed, the first run draws a different p.
    EXPECT_NE(parse("design = random 50\nseed = 4\n[vary]\nn = 1 .. 6\np = 0.25 .. 0.5\n"
                    "kind = x, y\n")
                  .valuesOf(0)[1],
              e.valuesOf(0)[1]);
}

TEST(SweepExperiment, IdentityFollowsMeaningNotLayout) {
    Experiment a = parse("seed = 2\n[vary]\nn = 1, 2\n");
    // Comments, blank lines, extra spaces and a missing space after the comma are layout only, so
    // this file has a's identity.
    Experiment b = parse("# a comment\nseed   =   2   # the same\n\n[vary]\nn = 1,2\n");
    Experiment c = parse("seed = 2\n[vary]\nn = 1, 3\n");
    EXPECT_EQ(a.identity(), b.identity());
    // A changed value changes the identity.
    EXPECT_NE(a.identity(), c.identity());
}

TEST(SweepExperiment, MistakesNameTheFileLineAndProblem) {
    struct Case {
        std::string text, where, what;
    };
    // Each case holds the text, the file:line: prefix the message must start with, and a fragment
    // it must contain. The too-many-runs case checks only the file name.
    const std::vector<Case> cases = {
        {"program = /bin/sh\nrepliates = 2\n", "study.exp:2:", "unknown key \"repliates\""},
        {"program = /bin/sh\nseed = -1\n", "study.exp:2:", "seed must be a whole number"},
        {"program = /bin/sh\nseed = 1\nseed = 2\n", "study.exp:3:", "given twice"},
        {"program = /bin/sh\n[vari]\n", "study.exp:2:", "unknown section [vari]"},
        {"program = /bin/sh\n[fixed\n", "study.exp:2:", "ends with ']'"},
        {"program = /bin/sh\n[fixed]\nn 4\n", "study.exp:3:", "expected NAME = VALUE"},
        {"program = /bin/sh\n[fixed]\nn = 4\n[vary]\nn = 1, 2\n", "study.exp:5:", "given twice"},
        {"program = /bin/sh\n[vary]\nn = 9 .. 1\n", "study.exp:3:", "ends (1) before it starts"},
        {"program = /bin/sh\n[vary]\nn = 1 .. 9 step 0\n", "study.exp:3:", "step must be above 0"},
        {"program = /bin/sh\n[vary]\nn = 1 .. x\n", "study.exp:3:", "\"x\" is no number"},
        {"program = /bin/sh\n[vary]\nn = 1 .. 100000000\n", "study.exp:3:", "10,000,000"},
        {"program = /bin/sh\n[vary]\nn = 1,,2\n", "study.exp:3:", "is no value"},
        {"program = /bin/sh\n[fixed]\nn = a b\n", "study.exp:3:", "is no value"},
        {"program = /bin/sh\n[fixed]\nseed = 4\n", "study.exp:3:", "master seed"},
        {"program = /bin/sh\nkeep = some\n", "study.exp:2:", "keep must be"},
        {"program = /bin/sh\ndesign = random\n", "study.exp:2:", "design random must be"},
        {"program = /bin/sh\ndesign = random 3\n", "study.exp:2:", "needs parameters under [vary]"},
        {"program = /bin/sh\ndata = ../x.csv\n", "study.exp:2:", "not a path"},
        {"program = /bin/sh\nreplicates = 4294967295\n[vary]\nn = 1, 2\n",
         "study.exp:", "too many runs"},
        {"seed = 3\n", "study.exp:1:", "no program"},
        {"\n\nprogram = /no/such/program\n", "study.exp:3:", "not an executable file"},
        {"program = no-such-program-anywhere\n", "study.exp:1:", "on PATH"},
    };
    // Every text must throw ExperimentError, and a text that parses counts as a failure.
    for (const auto& c : cases) {
        try {
            parseExperiment("study.exp", c.text);
            ADD_FAILURE() << "accepted:\n" << c.text;
        } catch (const ExperimentError& error) {
            std::string message = error.what();
            // rfind from position 0 checks that the message starts with the prefix, not merely
            // that it contains it.
            EXPECT_EQ(message.rfind(c.where, 0), 0u) << message;
            EXPECT_NE(message.find(c.what), std::string::npos) << message;
        }
    }
}

TEST(SweepExperiment, ParametersFromAProgramsHelp) {
    std::vector<std::string> names;
    // The names come from the indented lines under the Parameters heading, without their defaults.
    EXPECT_TRUE(parametersFromHelp("Usage: x\n  -b  batch\n\nParameters (--set NAME=VALUE), with "
                                   "their defaults:\n  numMites     40\n  stopTime   250\n",
                                   names));
    EXPECT_EQ(names, (std::vector<std::string>{"numMites", "stopTime"}));
    // Help text with no Parameters section gives false.
    EXPECT_FALSE(parametersFromHelp("Usage: x\n  -b  batch\n", names));
}
