// The model and batch containers in the test process: defaults and probe
// maps, what buildObjects makes, the order of a run, and the tape file
// read back against the final lattice.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TurmiteBatchCohort.h"
#include "TurmiteTestSupport.h"
#include "activity/activity.h"
#include "collections/collections.h"
#include "objectbase/ProbeLibrary.h"

using namespace cohort;
using cohort::test::TurmiteTest;

namespace {

// Walks the class's probe map with an index made in scratchZone and joins the probe names with
// single spaces. A message probe whose result is hidden gets "(hidden)" appended, so an expected
// string also pins which messages hide their result. The index is dropped before returning.
std::string probeNames(Class* aClass) {
    std::string out;
    auto* index =
        static_cast<Index_any*>(theProbeLibrary()->getProbeMapFor(aClass)->begin(scratchZone));
    for (id p; (p = index->next());) {
        if (!out.empty()) out += ' ';
        out += ProbeMap::probeName(static_cast<Probe*>(p));
        if (auto* m = dynamic_cast<MessageProbe*>(static_cast<Object*>(p)); m && m->getHideResult())
            out += "(hidden)";
    }
    index->drop();
    return out;
}

// The model is made through its class record's create: message, and its defaults are checked
// before anything is changed.
TEST_F(TurmiteTest, ModelDefaultsProbeMapAndObjects) {
    auto* model = static_cast<TurmiteModelCohort*>(
        TurmiteModelCohort::classRecord()->perform_with(MSG("create:"), zone));
    EXPECT_EQ(probeNames(TurmiteModelCohort::classRecord()),
              "numMites numStates numTapeStates numMoves worldXSize worldYSize "
              "addTurmite:(hidden)");
    EXPECT_EQ(model->numMites, 40);
    EXPECT_EQ(model->numStates, 16);
    EXPECT_EQ(model->numTapeStates, 4);
    EXPECT_EQ(model->numMoves, 4);
    EXPECT_EQ(model->worldXSize, 100);
    EXPECT_EQ(model->worldYSize, 100);

    // Settings are changed before buildObjects, because buildObjects reads them: three turmites
    // and a 20-wide tape come out of it.
    model->numMites = 3;
    model->worldXSize = 20;
    model->buildObjects();
    EXPECT_EQ(model->getTape()->getSizeX(), 20);
    EXPECT_EQ(model->getTape()->numStates, 4u);
    auto* list = static_cast<Collection_any*>(model->getTurmiteList());
    ASSERT_EQ(list->getCount(), 3u);
    auto* first = static_cast<Turmite*>(static_cast<List_any*>(list)->getFirst());
    EXPECT_EQ(first->tape, model->getTape());
    EXPECT_EQ(first->offset, 64);
    // Built once: a second buildObjects would lose the first one's objects.
    EXPECT_DEATH(model->buildObjects(), "buildObjects was sent before");

    model->drop();
}

// Settings from RunOptions take effect only inside buildObjects, which is why stopTime still reads
// the default 250 before that call and 12 after it.
TEST_F(TurmiteTest, BatchRunEndsAtStopTimeWithTheTapeWritten) {
    char pattern[] = "/tmp/turmites-containers-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    RunOptions options;
    options.outputDir = dir;
    options.settings = {{"stopTime", "12"}, {"numMites", "25"}};

    auto* batch = static_cast<TurmiteBatchCohort*>(
        TurmiteBatchCohort::classRecord()->perform_with(MSG("create:"), zone));
    EXPECT_EQ(probeNames(TurmiteBatchCohort::classRecord()), "stopTime");
    EXPECT_EQ(batch->stopTime, 250u);
    EXPECT_EQ(batch->displayFrequency, 1);
    // The order matters: run options and the tape file name are given before buildObjects, and
    // buildActions and activateIn come before go.
    batch->setRunOptions(&options);
    batch->setTapeFile("end.pgm");
    batch->buildObjects();
    EXPECT_EQ(batch->stopTime, 12u);
    EXPECT_EQ(batch->turmiteModelCohort->numMites, 25);
    batch->buildActions();
    batch->activateIn(nullptr);
    // Stdout is captured around go so the two lines the run prints can be compared; the data path
    // is the output directory joined with turmite.data.
    testing::internal::CaptureStdout();
    EXPECT_EQ(batch->go(), Completed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "No DISPLAY environment variable was set, so we're running without graphics.\n"
              "Turmites is running for 12 time steps and writing data to " +
                  dir + "/turmite.data.\n");
    EXPECT_FALSE(batch->getOutputFailed());

    // The tape file read back is the final tape, cell by cell: the symbols
    // the turmites read, which the words may lag behind.
    TapeSpace* tape = batch->turmiteModelCohort->getTape();
    // A 100 by 100 lattice matches the default world size. Reading the file must answer 4, the
    // symbol count, and every cell must equal the tape's symbolAt.
    auto* back = cohort::createBegin<Discrete2d>(zone);
    back->setSizeX_Y(100, 100);
    back = cohort::createEnd(back);
    EXPECT_EQ(back->setDiscrete2d_toFile(back, (dir + "/end.pgm").c_str()), 4);
    for (unsigned y = 0; y < 100; ++y)
        for (unsigned x = 0; x < 100; ++x)
            ASSERT_EQ(back->getValueAtX_Y(x, y), tape->symbolAt(x, y)) << x << "," << y;
    std::filesystem::remove_all(dir);
}

} // namespace
