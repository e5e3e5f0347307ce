// The live graph of a run's series: a line per column whose BLT vectors
// grow by one point per update; the generic observer that follows a model
// with it and stops at stopTime; and a ModelProgram run with a display (the
// control window and the graph) or without one (a batch run), refusing the
// options that make files before any window opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "../tkwidgets/TkTestSupport.h"
#include "activity/activity.h"
#include "defobj/ClassBuilder.h"
#include "defobj/Zone.h"
#include "objectbase/Cohort.h"
#include "simtoolsgui/ActionCache.h"
#include "simtoolsgui/ModelObserver.h"
#include "simtoolsgui/SeriesGraph.h"
#include "tclbridge/TclInterp.h"
#include "tkwidgets/ButtonPanel.h"
#include "tkwidgets/Pixmap.h"
#include "drawing/RasterImage.h"

namespace cohort::test {

// Counts its steps: the model the observer follows.
class StepCounter : public Cohort {
    COHORT_CLASS(StepCounter, Cohort)

    int count = 0;
    Schedule_c* schedule = nullptr;

    void tick() { ++count; }
    id buildActions() override {
        Cohort::buildActions();
        schedule = cohort::createBegin<Schedule_c>(this);
        schedule->setRepeatInterval(1);
        schedule = cohort::createEnd(schedule);
        schedule->at_createActionTo_message(0, this, MSG("tick"));
        return this;
    }
    Activity_c* activateIn(id context) override {
        Cohort::activateIn(context);
        schedule->activateIn(this);
        return getActivity();
    }
};

COHORT_DEFINE_CLASS(StepCounter) {
    c.method<&StepCounter::tick>("tick");
    c.ivar<&StepCounter::count>("count");
}

namespace {

class SeriesGraphTest : public TkTest {
  protected:
    SeriesGraph* graph = nullptr;
    void TearDown() override {
        if (graph) graph->drop();
    }
    SeriesGraph* makeGraph(const std::function<void(cohort::Recorder&)>& declare) {
        auto* g = createBegin<SeriesGraph>(globalZone);
        declare(g->getSeries());
        graph = createEnd(g);
        return graph;
    }
    std::string values(const std::string& vector) { return tcl(vector + " range 0 end"); }
};

TEST_F(SeriesGraphTest, ALinePerColumnGrowsByAPointAtEachUpdate) {
    double value = 1;
    makeGraph([&](cohort::Recorder& r) {
        r.add("single", [&] { return value; });
        r.addColumns({"twice", "negated"}, [&](RecordRow& row) {
            row.put(2 * value);
            row.put(-value);
        });
    });
    graph->setWindowTitle("Counts");
    std::string name = graph->getWidgetName();
    EXPECT_EQ(tcl("winfo class " + name), "Graph");
    EXPECT_EQ(tcl("wm title " + std::string(graph->getTopLevel()->getWidgetName())), "Counts");
    EXPECT_EQ(tcl("lsort [" + name + " element names]"), "negated single twice");
    // The legend (the display list from its end) as the columns are declared.
    EXPECT_EQ(tcl("lreverse [" + name + " element show]"), "single twice negated");
    ASSERT_EQ(graph->getLineCount(), 3u);
    // Each element draws its own vector against the common time vector.
    EXPECT_EQ(tcl(name + " element cget twice -ydata"), "::" + graph->lineVectorName(1));
    EXPECT_EQ(tcl(name + " element cget twice -xdata"), "::" + graph->timeVectorName());

    for (int t = 0; t < 4; ++t) {
        value = t * 1.5;
        graph->appendPointAt(t);
    }
    EXPECT_EQ(graph->getPointCount(), 4u);
    EXPECT_EQ(values(graph->timeVectorName()), "0.0 1.0 2.0 3.0");
    EXPECT_EQ(values(graph->lineVectorName(0)), "0.0 1.5 3.0 4.5");
    EXPECT_EQ(values(graph->lineVectorName(1)), "0.0 3.0 6.0 9.0");
    EXPECT_EQ(values(graph->lineVectorName(2)), "0.0 -1.5 -3.0 -4.5");
    settle(); // the graph redraws with the new points without complaint
    EXPECT_EQ(tcl(name + " xaxis cget -title"), "time");
}

TEST_F(SeriesGraphTest, MisfitValuesAndLateColumnsAreWarnedAndTheVectorsGoWithTheGraph) {
    double value = 1;
    makeGraph([&](cohort::Recorder& r) {
        r.add("v", [&] { return value; });
        r.add("v", [&] { return 7; }); // the same name twice
    });
    std::string name = graph->getWidgetName();
    EXPECT_EQ(tcl("lsort [" + name + " element names]"), "v {v (2)}");
    graph->appendPointAt(0);
    testing::internal::CaptureStderr();
    value = std::numeric_limits<double>::quiet_NaN();
    graph->appendPointAt(1);
    value = std::numeric_limits<double>::infinity();
    graph->appendPointAt(2);
    // Columns after the first point: no line, one warning.
    graph->getSeries().add("late", [] { return 1; });
    graph->appendPointAt(3);
    graph->appendPointAt(4);
    // An update outside a run has no time: warned, no point.
    graph->update();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("v is not a finite number at time 1"), std::string::npos) << err;
    EXPECT_EQ(err.find("at time 2"), std::string::npos) << err; // warned once
    EXPECT_NE(err.find("columns declared after the first point are not drawn"), std::string::npos)
        << err;
    EXPECT_NE(err.find("no activity runs"), std::string::npos) << err;
    EXPECT_EQ(values(graph->lineVectorName(0)), "1.0 1.0 1.0 1.0 1.0");
    EXPECT_EQ(graph->getLineCount(), 2u);
    EXPECT_EQ(graph->getPointCount(), 5u);

    // A vector a script destroyed stops the graph, once, without a crash.
    std::string x = graph->timeVectorName(), y = graph->lineVectorName(1);
    tcl("vector destroy " + y);
    testing::internal::CaptureStderr();
    graph->appendPointAt(5);
    graph->appendPointAt(6);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the graph stops"), std::string::npos) << err;
    EXPECT_EQ(graph->getPointCount(), 5u);

    graph->drop();
    graph = nullptr;
    // Its refresh, due a tenth of a second after the points, went with it.
    testing::internal::CaptureStderr();
    tcl("after 250 {set ::waited 1}; vwait ::waited");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(tcl("info commands " + x), "");
    EXPECT_EQ(tcl("winfo exists " + name), "0");
}

// The observer of any model, driven from its control window: the graph
// takes the state before each step and the run stops by itself at stopTime.
TEST_F(SeriesGraphTest, TheModelObserverFollowsTheRunAndStopsAtStopTime) {
    id zone = Zone->perform_with(MSG("create:"), globalZone);
    auto* observer = create<ModelObserver>(zone);
    observer->stopTime = 5;
    auto* model = create<StepCounter>(observer);
    cohort::Recorder series;
    series.add("count", [model] { return model->count; });
    observer->setModel_series_title(model, std::move(series), "tally series");
    observer->buildObjects();
    observer->buildActions();
    observer->activateIn(nullptr);
    SeriesGraph* g = observer->getSeriesGraph();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(tcl("wm title " + std::string(g->getTopLevel()->getWidgetName())), "tally series");
    EXPECT_EQ(tcl(std::string(g->getWidgetName()) + " element names"), "count");

    std::string panel = observer->getActionCache()->getPanel()->getWidgetName();
    auto press = [&](const std::string& text) {
        return "foreach b [winfo children " + panel + "] {if {[$b cget -text] eq {" + text +
               "}} {$b invoke}}";
    };
    // Start; well after the run has stopped at time 5, read the vectors
    // back, then Quit.
    tcl(press("Start"));
    tcl("after 800 {set ::xs [" + g->timeVectorName() + " range 0 end]; set ::ys [" +
        g->lineVectorName(0) + " range 0 end]; " + press("Quit") + "}");
    observer->go();
    EXPECT_EQ(tcl("set ::xs"), "0.0 1.0 2.0 3.0 4.0 5.0");
    EXPECT_EQ(tcl("set ::ys"), "0.0 1.0 2.0 3.0 4.0 5.0");

    // The line is on the screen: the first colour, along the diagonal.
    settle();
    auto* capture = createBegin<Pixmap>(globalZone);
    capture->setWidget(g);
    capture = createEnd(capture);
    RasterImage* image = capture->getImage();
    ASSERT_NE(image, nullptr);
    unsigned lineColour = 0;
    for (unsigned y = 0; y < image->height; ++y)
        for (unsigned x = 0; x < image->width; ++x)
            lineColour += (image->pixelAtX_Y(static_cast<int>(x), static_cast<int>(y)) &
                           0xFFFFFF) == 0x0000CD; // blue3
    EXPECT_GT(lineColour, 200u);
    capture->drop();
}

// The ModelProgram test program as its user runs it.
struct ProgramCase {
    const char* arguments;
    int status;
    const char* message;
};

std::string scratch(const std::string& name) {
    std::string dir =
        ::testing::TempDir() + "model_program_" + std::to_string(getpid()) + "_" + name;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

TEST(ModelProgramWithDisplay, OptionsThatMakeFilesAndBadSettingsAreRefusedBeforeAnyWindow) {
    const ProgramCase cases[] = {
        {"--plot p.svg", 2, "--plot needs a batch run: add -b"},
        {"--output-dir out --quiet", 2, "--output-dir and --quiet need a batch run"},
        {"--record-every 2 --png-every 3 --png-dir p", 2,
         "--record-every, --png-every and --png-dir need a batch run"},
        {"--set nosuch=1", 2, "--set nosuch=1: no parameter \"nosuch\""},
        {"--set step=x", 2, "--set step=x: \"x\" is not a whole number"},
        {"--record nosuch", 2, "--record nosuch: no variable \"nosuch\""},
    };
    std::string dir = scratch("refused");
    for (const ProgramCase& c : cases) {
        // A window would wait for a button: the timeout ends such a run.
        Outcome run = runCommand("cd '" + dir + "' && timeout 20 " TINY_MODEL " " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
    }
    // Nothing was written.
    EXPECT_EQ(runCommand("ls -A '" + dir + "'").out, "");
}

TEST(ModelProgramWithDisplay, WithoutADisplayTheProgramRunsInBatch) {
    std::string dir = scratch("batch");
    Outcome run = runCommand("cd '" + dir +
                             "' && env -u DISPLAY timeout 60 " TINY_MODEL " --set step=2 --quiet");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string data = runCommand("cat '" + dir + "/tiny-model.csv'").out;
    EXPECT_EQ(data.substr(0, data.find('\n')), "time,count,half");
    EXPECT_NE(data.find("\n10,20,10\n"), std::string::npos) << data;
}

TEST(ModelProgramWithDisplay, WithADisplayItOpensTheControlWindowAndTheGraph) {
    std::string dir = scratch("display");
    Outcome run = runCommand("cd '" + dir +
                             "' && timeout 120 " RUN_MODEL_PROGRAM " " TINY_MODEL
                             " 'tiny-model series' " PRESS_BUTTON " --set step=3 --record step");
    EXPECT_EQ(run.out, "control window\ngraph window\nstatus 0\n") << run.err;
    // No files: a display run writes none.
    EXPECT_EQ(runCommand("ls '" + dir + "'").out, "err\nout\n");
}

} // namespace
} // namespace cohort::test
