// zezudod's observer in this process, driven through its control window as
// a user would: Start, a run, Stop, Next (one time step), Quit; objects are
// conserved and the window shows ants and objects.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "AntBatchCohort.h"
#include "ModelCohort.h"
#include "ObserverCohort.h"
#include "SortSpace.h"
#include "SortingAnt.h"
#include "ZezudodTestSupport.h"
#include "activity/CohortActivity.h"
#include "collections/List.h"
#include "defobj/ClassBuilder.h"
#include "random/random.h"
#include "simtoolsgui/ActionCache.h"
#include "simtoolsgui/SeriesGraph.h"
#include "tclbridge/TclBridge.h"
#include "tclbridge/TclInterp.h"
#include "tkwidgets/ButtonPanel.h"
#include "tkwidgets/Pixmap.h"
#include "drawing/RasterImage.h"
#include "tkwidgets/ZoomRaster.h"

namespace cohort::test {

// Notes the model's time and the number of moves drawn so far, when a
// script (a timer in the control window's event loop) asks.
class Snapshot : public CreateDrop {
    COHORT_CLASS(Snapshot, CreateDrop)

    ObserverCohort* observer = nullptr;
    unsigned times[4] = {};
    unsigned long long draws[4] = {};
    int taken = 0;

    void take() {
        if (taken == 4) return;
        auto* activity = static_cast<ScheduleActivity_c*>(observer->getActivity());
        times[taken] = activity->getCurrentTime();
        draws[taken] = defaultUniformIntegerDist->getCurrentCount();
        ++taken;
    }
};

COHORT_DEFINE_CLASS(Snapshot) {
    c.method<&Snapshot::take>("take");
}

namespace {

std::string tcl(const std::string& script) {
    globalTkInterp->evalText(script.c_str());
    return globalTkInterp->result();
}

// Objects per type on the lattice and in the ants' hands.
void countObjects(ModelCohort* model, long perType[3]) {
    perType[0] = perType[1] = perType[2] = 0;
    SortSpace* s = model->getSortSpace();
    for (unsigned y = 0; y < s->getSizeY(); ++y)
        for (unsigned x = 0; x < s->getSizeX(); ++x)
            ++perType[s->getValueAtX_Y(x, y)];
    model->getAntList()->forEachMember(
        [&](id ant) { ++perType[static_cast<SortingAnt*>(ant)->carriedObject]; });
}

class ObserverTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensureToolkit(); }

    ObserverCohort* observer = nullptr;

    void SetUp() override {
        id zone = Zone->perform_with(MSG("create:"), globalZone);
        observer = static_cast<ObserverCohort*>(
            ObserverCohort::classRecord()->perform_with(MSG("create:"), zone));
        observer->buildObjects();
        observer->buildActions();
        observer->activateIn(nullptr);
    }

    // The Tcl command that presses the control window's button `text`.
    std::string press(const std::string& text) {
        std::string path = observer->getActionCache()->getPanel()->getWidgetName();
        std::string script = "foreach b [winfo children " + path + "] {if {[$b cget -text] eq {" +
                             text + "}} {set found $b}}; set found";
        return tcl(script) + " invoke";
    }
};

TEST_F(ObserverTest, StartStopNextQuitDriveTheModelAndConserveObjects) {
    ModelCohort* model = observer->getModelCohort();
    long before[3], after[3];
    countObjects(model, before);
    auto* snap = create<Snapshot>(globalZone);
    snap->observer = observer;
    std::string take = std::string(objectTclName(snap)) + " take";
    // Start now; Stop while it runs; in the stopped wait a snapshot, Next,
    // another snapshot, Quit.
    tcl(press("Start"));
    tcl("after 300 {" + press("Stop") + "; after 400 {" + take + "; " + press("Next") +
        "; after 400 {" + take + "; " + press("Quit") + "}}}");
    observer->go();

    ASSERT_EQ(snap->taken, 2);
    EXPECT_GT(snap->times[0], 0u); // time advanced while running
    // Next: exactly one more time step (every ant draws its two moves).
    EXPECT_EQ(snap->times[1], snap->times[0] + 1);
    EXPECT_EQ(snap->draws[1] - snap->draws[0], 2u * 100u);
    countObjects(model, after);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_GT(before[1] + before[2], 0);
}

TEST_F(ObserverTest, TheWindowShowsAntsAndBothObjectTypes) {
    ModelCohort* model = observer->getModelCohort();
    tcl(press("Start"));
    tcl("after 200 {" + press("Quit") + "}");
    observer->go();
    tcl("update");
    // A capture of the window as the screen shows it.
    auto* capture = createBegin<Pixmap>(globalZone);
    capture->setWidget(model->getRaster());
    capture = createEnd(capture);
    RasterImage* image = capture->getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 560u);
    EXPECT_EQ(image->height, 560u);
    bool firebrick = false, forestgreen = false, antBody = false;
    for (unsigned y = 0; y < image->height; ++y)
        for (unsigned x = 0; x < image->width; ++x) {
            unsigned p = image->pixelAtX_Y(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF;
            firebrick |= p == 0xB22222;
            forestgreen |= p == 0x228B22;
            antBody |= p == 0xD04020;
        }
    EXPECT_TRUE(firebrick);
    EXPECT_TRUE(forestgreen);
    EXPECT_TRUE(antBody);
}

// The world window shows the starting world as soon as it opens: objects
// of both types and ants, before Start.
TEST_F(ObserverTest, TheWindowShowsTheStartingWorldBeforeStart) {
    tcl("update");
    auto* capture = createBegin<Pixmap>(globalZone);
    capture->setWidget(observer->getModelCohort()->getRaster());
    capture = createEnd(capture);
    RasterImage* image = capture->getImage();
    ASSERT_NE(image, nullptr);
    bool firebrick = false, forestgreen = false, antBody = false;
    for (unsigned y = 0; y < image->height; ++y)
        for (unsigned x = 0; x < image->width; ++x) {
            unsigned p = image->pixelAtX_Y(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF;
            firebrick |= p == 0xB22222;
            forestgreen |= p == 0x228B22;
            antBody |= p == 0xD04020;
        }
    EXPECT_TRUE(firebrick);
    EXPECT_TRUE(forestgreen);
    EXPECT_TRUE(antBody);
    capture->drop();
}

TEST_F(ObserverTest, OneTimeUnitMovesEveryAntOnce) {
    ModelCohort* model = observer->getModelCohort();
    auto draws = defaultUniformIntegerDist->getCurrentCount();
    model->updateDisplay();
    EXPECT_EQ(defaultUniformIntegerDist->getCurrentCount() - draws, 2u * 100u);
}

std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> values;
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

// The graph window shows zezudod.data's columns as the ants work: a point
// per time step from the initial state on.
TEST_F(ObserverTest, TheGraphFollowsTheLikeNeighbourPairs) {
    ModelCohort* model = observer->getModelCohort();
    SeriesGraph* graph = observer->getPairsGraph();
    ASSERT_NE(graph, nullptr);
    std::string name = graph->getWidgetName();
    EXPECT_EQ(tcl("wm title " + std::string(graph->getTopLevel()->getWidgetName())),
              "Like-neighbour pairs");
    EXPECT_EQ(tcl("lsort [" + name + " element names]"), "pairs1 pairs2");
    long initial[3];
    likeNeighbourPairs(model->getSortSpace(), initial, 2);

    std::string read = "set ::xs [" + graph->timeVectorName() + " range 0 end]; set ::p1 [" +
                       graph->lineVectorName(0) + " range 0 end]; set ::p2 [" +
                       graph->lineVectorName(1) + " range 0 end]";
    tcl(press("Start"));
    tcl("after 400 {" + read + "; " + press("Quit") + "}");
    observer->go();
    std::vector<double> xs = numbers(tcl("set ::xs")), p1 = numbers(tcl("set ::p1")),
                        p2 = numbers(tcl("set ::p2"));
    ASSERT_GE(xs.size(), 3u);
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_EQ(xs[i], static_cast<double>(i));
    EXPECT_EQ(p1.size(), xs.size());
    EXPECT_EQ(p2.size(), xs.size());
    EXPECT_EQ(p1[0], initial[1]);
    EXPECT_EQ(p2[0], initial[2]);
}

} // namespace
} // namespace cohort::test
