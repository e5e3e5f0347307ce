// Loading plain grey-map files into lattices: the values, the number of
// grey levels, and the warnings for every kind of bad file.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"
#include "space/GreyMap.h"
#include "space/space.h"

using namespace cohort;

namespace {

const char* const NotPgm = "File is not in PGM ascii format. Faking it.\n";
const char* const WrongSize = "PGM File is not the right size. Faking it.\n";
const char* const RanOut = "Ran out of data reading PGM file. Aborting.\n";

class GreyMapTest : public ::testing::Test {
  protected:
    // SetUp makes a 2 x 2 lattice first and only then records the zone's population, so TearDown's
    // count leaves that lattice out and catches any object the loader made and kept.
    void SetUp() override {
        test::ensureFoundation();
        lattice = createBegin<Discrete2d>(globalZone);
        lattice->setSizeX_Y(2, 2);
        createEnd(lattice);
        population = globalZone->getPopulationCount();
    }
    void TearDown() override {
        // Every file object was dropped again.
        EXPECT_EQ(globalZone->getPopulationCount(), population);
        // The lattice is dropped after the population check, because the count was taken with it
        // alive; the last temporary file is removed too.
        lattice->drop();
        if (!path.empty()) unlink(path.c_str());
    }

    // Writes `text` to a fresh file and answers its name.
    const char* file(const std::string& text) {
        // mkstemp replaces the six X's in place, so the name must be a writable array and not a
        // string literal.
        char name[] = "/tmp/greymap_testXXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
        // Each call removes the file made by the call before. A test therefore holds at most one
        // file, and the pointer returned points into `path`, so it is only good until the next
        // call.
        if (!path.empty()) unlink(path.c_str());
        path = name;
        return path.c_str();
    }

    // Cells are collected row after row with x running fastest, so {1, 2, 3, 4} means (0,0)=1,
    // (1,0)=2, (0,1)=3 and (1,1)=4.
    std::vector<long> cells(Discrete2d* l) const {
        std::vector<long> v;
        for (unsigned y = 0; y < l->getSizeY(); ++y)
            for (unsigned x = 0; x < l->getSizeX(); ++x)
                v.push_back(l->getValueAtX_Y(x, y));
        return v;
    }

    Discrete2d* lattice = nullptr;
    uint32_t population = 0;
    std::string path;
};

TEST_F(GreyMapTest, ReadsRowsIntoTheLatticeAndAnswersTheGreyLevels) {
    // The loader is called by message name, with the file name passed as an id word; its int
    // answer comes back packed in the id, hence the casts through intptr_t. The answer is the
    // maximum grey value plus one: 255 gives 256.
    int levels = static_cast<int>(reinterpret_cast<intptr_t>(lattice->perform_with_with(
        MSG("setDiscrete2d:toFile:"), lattice,
        reinterpret_cast<id>(const_cast<char*>(file("P2\n2 2\n255\n1 2\n3 4\n"))))));
    EXPECT_EQ(levels, 256);
    EXPECT_EQ(cells(lattice), (std::vector<long>{1, 2, 3, 4}));

    // Another lattice may do the reading; a double buffer receives the
    // values as writes, seen after its update.
    auto* b = createBegin<DblBuffer2d>(globalZone);
    b->setSizeX_Y(2, 2);
    createEnd(b);
    // Header fields may be separated by plain spaces instead of newlines; a maximum of 9 answers
    // 10 levels.
    EXPECT_EQ(lattice->setDiscrete2d_toFile(b, file("P2 2 2 9 5 6 7 8")), 10);
    // Nothing reaches the read buffer until the update, so all four cells still read 0.
    EXPECT_EQ(cells(b), (std::vector<long>{0, 0, 0, 0}));
    b->updateLattice();
    EXPECT_EQ(cells(b), (std::vector<long>{5, 6, 7, 8}));
    b->drop();
}

TEST_F(GreyMapTest, BadFilesWarnAndNeverReachPastTheLattice) {
    // Each case holds the file text, the cells expected after a zero fill, the expected answer,
    // and the warnings that must appear in this order.
    struct Case {
        const char* text;
        std::vector<long> cells;
        int levels;
        std::vector<const char*> warnings;
    } table[] = {
        {"P2\n# written by hand\n2 2\n255\n1 2\n# rows\n3 4", {1, 2, 3, 4}, 256, {}},
        {"P5\n2 2\n255\n1 2 3 4", {1, 2, 3, 4}, 256, {NotPgm}},
        {"P2\n3 1\n7\n1 2 3 4 5 6", {1, 2, 3, 4}, 8, {WrongSize}},
        {"P2 2 2 15 9 8", {9, 8, 0, 0}, 16, {RanOut}},
        {"P2 2 2 15 1 x 3 4", {1, 0, 0, 0}, 16, {RanOut}},
        {"P2 2 2 15 1 - 3 4", {1, 0, 0, 0}, 16, {RanOut}},
        {"P2 2 2 15 1 2 3 4x", {1, 2, 3, 4}, 16, {}},
        {"P2 2 2 99999999999999999999 99999999999 -99999999999 +5 -6",
         {INT_MAX, INT_MIN, 5, -6},
         INT_MAX,
         {}},
        {"P2 2 2 -1 0 0 0 0", {0, 0, 0, 0}, 0, {}},
        {"", {0, 0, 0, 0}, 0, {NotPgm, RanOut}},
        {"P", {0, 0, 0, 0}, 0, {NotPgm, RanOut}},
        {"P2\n2", {0, 0, 0, 0}, 0, {RanOut}},
        {"P2 2 2", {0, 0, 0, 0}, 0, {RanOut}},
        {"P2 two 2 255 1 2 3 4", {0, 0, 0, 0}, 0, {RanOut}},
    };
    // Worked cases from the table: P5 warns but is still read; a 3 x 1 header warns about size and
    // then fills the 2 x 2 cells with 1 to 4; a stray x or lone minus stops the reading after 1;
    // trailing junk after the fourth value passes quietly; out-of-range numbers clamp to INT_MAX
    // or INT_MIN, and so does the level count, which does not wrap; a maximum of -1 answers 0.
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        // Every cell is cleared first, because the expected cells count on unwritten cells reading
        // 0.
        lattice->fastFillWithValue(0);
        testing::internal::CaptureStderr();
        int levels = lattice->setDiscrete2d_toFile(lattice, file(c.text));
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(cells(lattice), c.cells);
        // `at` carries forward from one search to the next, so the warnings must appear in the
        // listed order: an empty file has to report NotPgm before RanOut.
        size_t at = 0;
        for (const char* w : c.warnings) {
            at = report.find(w, at);
            EXPECT_NE(at, std::string::npos) << report;
        }
        // Each of the three warnings must be present exactly when the case lists it, so an extra
        // warning fails as well.
        for (const char* w : {NotPgm, WrongSize, RanOut}) {
            bool expected = std::find(c.warnings.begin(), c.warnings.end(), w) != c.warnings.end();
            EXPECT_EQ(report.find(w) != std::string::npos, expected) << w << " in " << report;
        }
    }
}

TEST_F(GreyMapTest, MissingFileAndWrongTarget) {
    testing::internal::CaptureStderr();
    // A missing file answers 0 levels and reports the path in quotes.
    EXPECT_EQ(lattice->setDiscrete2d_toFile(lattice, "/no/such/greymap.pgm"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open \"/no/such/greymap.pgm\""),
              std::string::npos);
    // The target must comply with Discrete2d; a zone makes the call die, and the message names the
    // zone's class.
    EXPECT_DEATH(lattice->setDiscrete2d_toFile(globalZone, file("P2 1 1 1 1")),
                 "ProtocolViolation.*Object `Zone_c' does not comply to Discrete2d protocol");
    // A lattice without cells reads the header and stores nothing.
    auto* early = createBegin<Discrete2d>(globalZone);
    early->setSizeX_Y(2, 2);
    // The answer still comes from the header's maximum: 3 plus one is 4.
    EXPECT_EQ(lattice->setDiscrete2d_toFile(early, file("P2 2 2 3 1 2 3 4")), 4);
    early->drop();
}

// The fuzz target's seeds (and any input it once failed on) as regression
// cases of the regular build: each file after its first byte, which the
// fuzz target spends on the lattice's shape.
TEST_F(GreyMapTest, FuzzCorpusLoadsQuietlyIntoEveryKindOfLattice) {
    auto corpus = std::filesystem::path(COHORT_FUZZ_CORPUS_DIR) / "pgm";
    // ASSERT ends the test at once if the corpus directory is absent, because the loop below would
    // otherwise pass on nothing.
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Empty files are skipped, since the first byte is removed before the rest is loaded.
        if (text.empty()) continue;
        const char* name = file(text.substr(1));
        auto* b = createBegin<DblBuffer2d>(globalZone);
        // A 3 x 5 double buffer and the 2 x 2 fixture lattice each read every seed, so each seed
        // is read into two shapes.
        b->setSizeX_Y(3, 5);
        createEnd(b);
        testing::internal::CaptureStderr();
        lattice->setDiscrete2d_toFile(lattice, name);
        b->setDiscrete2d_toFile(b, name);
        // The captured output is thrown away. The test only requires that reading ends and that
        // TearDown's population count still matches.
        testing::internal::GetCapturedStderr();
        b->drop();
        ++files;
    }
    // Requiring at least five files keeps an empty corpus from passing without reading anything.
    EXPECT_GE(files, 5);
}

} // namespace

// Written maps read back to the same cells: wide rows broken into short
// lines, values above the least maximum widen it, negatives become 0.
TEST_F(GreyMapTest, WrittenMapsReadBackToTheSameCells) {
    // Each case gives a size, the least maximum passed to writeGreyMap, a formula for each cell,
    // and the header it must produce. Case two: the largest cell is 4*1000+1 = 4001, which is
    // above the least maximum 0, so the header says 4001. Case one's values stay at or below 3, so
    // the header keeps 3.
    struct Case {
        unsigned x, y;
        long leastMaximum;
        long (*value)(unsigned x, unsigned y);
        std::string header;
    } cases[] = {
        {40, 3, 3, [](unsigned x, unsigned y) { return long((x * 7 + y) % 4); }, "P2\n40 3\n3\n"},
        {5, 2, 0, [](unsigned x, unsigned y) { return long(x * 1000 + y); }, "P2\n5 2\n4001\n"},
        {1, 1, 255, [](unsigned, unsigned) { return 0L; }, "P2\n1 1\n255\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        auto* source = createBegin<Discrete2d>(globalZone);
        source->setSizeX_Y(c.x, c.y);
        // The lattice is taken from createEnd's answer, not from the createBegin object.
        source = createEnd(source);
        for (unsigned y = 0; y < c.y; ++y)
            for (unsigned x = 0; x < c.x; ++x)
                source->putValue_atX_Y(c.value(x, y), x, y);
        // file("") only creates an empty temporary file and hands back its name; fopen then writes
        // the map there.
        std::string name = file("");
        std::FILE* out = std::fopen(name.c_str(), "w");
        ASSERT_TRUE(writeGreyMap(source, out, c.leastMaximum));
        std::fclose(out);

        std::ifstream in(name);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.substr(0, c.header.size()), c.header);
        size_t longest = 0;
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            longest = std::max(longest, end - start);
        }
        // The 40-wide rows must be broken so that no line is longer than 70 characters.
        EXPECT_LE(longest, 70u);

        auto* back = createBegin<Discrete2d>(globalZone);
        back->setSizeX_Y(c.x, c.y);
        back = createEnd(back);
        back->setDiscrete2d_toFile(back, name.c_str());
        // Reading the written file into a fresh lattice of the same size must give back every
        // cell.
        EXPECT_EQ(cells(back), cells(source));
        back->drop();
        source->drop();
    }

    // A -5 is written as 0, and the cell holding 2 raises the least maximum of 1 to 2, which gives
    // the exact text checked below.
    lattice->putValue_atX_Y(-5, 0, 0);
    lattice->putValue_atX_Y(2, 1, 1);
    std::string name = file("");
    std::FILE* out = std::fopen(name.c_str(), "w");
    ASSERT_TRUE(writeGreyMap(lattice, out, 1));
    std::fclose(out);
    std::ifstream in(name);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "P2\n2 2\n2\n0 0\n0 2\n");
}
