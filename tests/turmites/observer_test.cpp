// The turmite observer in this process, used as a user would: edit the
// parameters while it waits for Start, right-click a turmite in the world
// window, edit and call it through its probe display, run and step the model
// from the control window, close the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../simtoolsgui/ProbeDisplayTestSupport.h"
#include "TurmiteModelCohort.h"
#include "TurmiteObserverCohort.h"
#include "activity/CohortActivity.h"
#include "activity/Schedule.h"
#include "collections/List.h"
#include "defobj/ClassBuilder.h"
#include "simtoolsgui/ActionCache.h"
#include "simtoolsgui/MessageProbeWidget.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "simtoolsgui/SeriesGraph.h"
#include "simtoolsgui/SimpleProbeDisplay.h"
#include "simtoolsgui/VarProbeWidget.h"
#include "tclbridge/TclBridge.h"
#include "tclbridge/TclInterp.h"
#include "tkwidgets/ButtonPanel.h"
#include "tkwidgets/Pixmap.h"
#include "drawing/RasterImage.h"
#include "tkwidgets/ZoomRaster.h"

namespace cohort::test {

// Runs the test's next step when a timer in the Tk event loop fires (the
// observer waits there for Start, and the control panel while stopped). A
// step that answers false is not due yet: it is tried again shortly.
class Steps : public CreateDrop {
    COHORT_CLASS(Steps, CreateDrop)

    // Not reflected: the steps, in order.
    std::vector<std::function<bool()>>* steps = nullptr;
    int done = 0;

    void next() {
        if (done >= static_cast<int>(steps->size())) return;
        if ((*steps)[static_cast<size_t>(done)]())
            ++done;
        else
            globalTkInterp->eval("after 20 {%s next}", objectTclName(this));
    }
};

COHORT_DEFINE_CLASS(Steps) {
    c.method<&Steps::next>("next");
}

namespace {

class TurmiteObserverTest : public ProbeDisplayTest {
  protected:
    TurmiteObserverCohort* observer = nullptr;
    std::vector<std::function<bool()>> script;
    Steps* steps = nullptr;

    void SetUp() override {
        ProbeDisplayTest::SetUp();
        id zone = Zone->perform_with(MSG("create:"), globalZone);
        observer = static_cast<TurmiteObserverCohort*>(
            TurmiteObserverCohort::classRecord()->perform_with(MSG("create:"), zone));
        steps = create<Steps>(globalZone);
        steps->steps = &script;
    }
    void TearDown() override {
        steps->drop();
        ProbeDisplayTest::TearDown();
    }

    // Runs the next step `ms` milliseconds from now, in the event loop.
    void later(int ms) {
        tcl("after " + std::to_string(ms) + " {" + objectTclName(steps) + " next}");
    }

    // Presses the control window's button `text`.
    void press(const std::string& text) {
        std::string path = observer->getActionCache()->getPanel()->getWidgetName();
        tcl("foreach b [winfo children " + path + "] {if {[$b cget -text] eq {" + text +
            "}} {$b invoke}}");
    }

    // Whether the observer waits for Start: its displays are open (opening
    // them processes events too, before the wait).
    bool waiting() { return displayOf(observer) != nullptr; }

    // Builds the observer with the defaults (Start pressed in its wait),
    // its actions and its activity.
    void buildWithDefaults() {
        script.push_back([this] {
            if (!waiting()) return false;
            press("Start");
            return true;
        });
        later(50);
        observer->buildObjects();
        observer->buildActions();
        observer->activateIn(nullptr);
    }

    SimpleProbeDisplay* displayOf(id anObject) {
        for (int i = 0; i < probeDisplayManager->getCount(); ++i)
            if (auto* d = dynamic_cast<SimpleProbeDisplay*>(probeDisplayManager->displays[i]))
                if (d->getProbedObject() == anObject) return d;
        return nullptr;
    }

    Turmite* firstTurmite() {
        auto* list = static_cast<List_any*>(observer->getTurmiteModelCohort()->getTurmiteList());
        return static_cast<Turmite*>(list->getFirst());
    }

    unsigned now() {
        return static_cast<ScheduleActivity_c*>(observer->getActivity())->getCurrentTime();
    }
};

// The text of a variable's field; a byte's character after its number is
// left out.
std::string shown(SimpleProbeDisplay* display, const char* variable) {
    std::string text = fieldText(valueField(varRow(display, variable)));
    return text.substr(0, text.find(' '));
}

TEST_F(TurmiteObserverTest, WaitsForStartSoThatTheEditedParametersMakeTheModel) {
    TurmiteModelCohort* model = nullptr;
    SimpleProbeDisplay *modelDisplay = nullptr, *observerDisplay = nullptr;
    int waits = 0;
    script.push_back([&] {
        if (!waiting()) return false;
        ++waits;
        model = observer->getTurmiteModelCohort();
        EXPECT_EQ(model->getTape(), nullptr); // nothing built before Start
        modelDisplay = displayOf(model);
        observerDisplay = displayOf(observer);
        EXPECT_NE(modelDisplay, nullptr);
        if (!modelDisplay) return true;
        EXPECT_EQ(shown(modelDisplay, "numMites"), "40");
        EXPECT_EQ(shown(observerDisplay, "displayFrequency"), "1");
        // Parameters that cannot make a model: reported, and waited on again.
        typeAndReturn(valueField(varRow(modelDisplay, "worldXSize")), "0");
        testing::internal::CaptureStderr();
        later(50);
        press("Start");
        return true;
    });
    script.push_back([&] {
        ++waits;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("worldXSize and worldYSize must be at least 1; change it and press "
                           "Start again"),
                  std::string::npos)
            << err;
        EXPECT_EQ(model->getTape(), nullptr);
        typeAndReturn(valueField(varRow(modelDisplay, "worldXSize")), "30");
        typeAndReturn(valueField(varRow(modelDisplay, "numMites")), "5");
        typeAndReturn(valueField(varRow(observerDisplay, "displayFrequency")), "3");
        press("Start");
        return true;
    });
    later(50);
    observer->buildObjects();
    EXPECT_EQ(waits, 2);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->getTape(), nullptr);
    EXPECT_EQ(model->getTape()->getSizeX(), 30u);
    EXPECT_EQ(model->getTape()->getSizeY(), 100u);
    EXPECT_EQ(static_cast<List_any*>(model->getTurmiteList())->getCount(), 5);

    ZoomRaster* world = observer->getWorldRaster();
    EXPECT_EQ(world->getZoomFactor(), 4u);
    EXPECT_EQ(world->getWidth(), 30u);
    std::string top = world->getParent()->getWidgetName();
    EXPECT_EQ(tcl("wm title " + top), "Turmite World");
    // The window shows the starting tape and turmites as soon as it opens,
    // not an empty (black) picture until the first step.
    tcl("update");
    auto* capture = createBegin<Pixmap>(globalZone);
    capture->setWidget(world);
    capture = createEnd(capture);
    ASSERT_NE(capture->getImage(), nullptr);
    RasterImage* image = capture->getImage();
    unsigned lit = 0;
    for (unsigned y = 0; y < image->height; ++y)
        for (unsigned x = 0; x < image->width; ++x)
            lit += (image->pixelAtX_Y(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 0u);
    capture->drop();

    // The display repeats every 3 time units; the model steps every unit.
    observer->buildActions();
    EXPECT_EQ(observer->displaySchedule->getRepeatInterval(), 3u);
}

TEST_F(TurmiteObserverTest, AProbeDisplayOnAClickedTurmiteEditsCallsAndFollowsIt) {
    buildWithDefaults();
    Turmite* mite = firstTurmite();
    ZoomRaster* world = observer->getWorldRaster();
    ASSERT_EQ(world->getZoomFactor(), 4u);
    int before = probeDisplayManager->getCount();
    // A right click in the middle of the turmite's cell.
    tcl("event generate " + std::string(world->getWidgetName()) + " <ButtonPress-3> -x " +
        std::to_string(mite->xpos * 4 + 2) + " -y " + std::to_string(mite->ypos * 4 + 2));
    settle();
    ASSERT_EQ(probeDisplayManager->getCount(), before + 1);
    SimpleProbeDisplay* display = displayOf(mite);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(shown(display, "xpos"), std::to_string(mite->xpos));

    // A value typed and Return: stored through the probe; text that does
    // not scan is refused and the old value shown.
    typeAndReturn(valueField(varRow(display, "state")), "7");
    EXPECT_EQ(mite->state, 7);
    testing::internal::CaptureStderr();
    typeAndReturn(valueField(varRow(display, "state")), "[exit 3]");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mite->state, 7);
    EXPECT_EQ(shown(display, "state"), "7");

    // A method button with its argument: called, its result shown.
    MessageProbeWidget* setState = messageRow(display, "setState:");
    typeAndReturn(argField(setState, 0), "3");
    tcl(callButton(setState) + " invoke");
    settle();
    EXPECT_EQ(mite->state, 3);
    EXPECT_EQ(fieldText(argField(setState, -1)), mite->getIdName());

    // Run, Stop, then Next: the display shows the turmite after every step.
    unsigned stoppedAt = 0;
    auto follows = [&] {
        for (const char* v : {"xpos", "ypos", "input", "output"})
            EXPECT_EQ(shown(display, v), std::to_string(v[0] == 'x'   ? mite->xpos
                                                        : v[0] == 'y' ? mite->ypos
                                                        : v[0] == 'i' ? mite->input
                                                                      : mite->output))
                << v;
        EXPECT_EQ(shown(display, "state"), std::to_string(mite->state));
    };
    script.push_back([&] {
        press("Stop");
        later(300);
        return true;
    });
    script.push_back([&] {
        stoppedAt = now();
        follows();
        press("Next");
        later(300);
        return true;
    });
    script.push_back([&] {
        EXPECT_EQ(now(), stoppedAt + 1);
        follows();
        // Closed while stopped: the manager drops it at once.
        int open = probeDisplayManager->getCount();
        closeWindow(display);
        EXPECT_EQ(probeDisplayManager->getCount(), open - 1);
        EXPECT_EQ(displayOf(mite), nullptr);
        press("Quit");
        return true;
    });
    later(300);
    observer->go();
    EXPECT_EQ(script.size(), static_cast<size_t>(steps->done));
    EXPECT_GT(stoppedAt, 0u);
}

TEST_F(TurmiteObserverTest, ARightClickOffTheTurmitesOpensNothing) {
    buildWithDefaults();
    // A cell no turmite is on.
    auto* list = static_cast<List_any*>(observer->getTurmiteModelCohort()->getTurmiteList());
    int x = 0, y = 0;
    for (bool taken = true; taken; ++x) {
        taken = false;
        list->forEachMember([&](id m) {
            auto* t = static_cast<Turmite*>(m);
            taken |= t->xpos == x && t->ypos == y;
        });
        if (!taken) break;
    }
    int before = probeDisplayManager->getCount();
    observer->makeProbeAtX_Y(x, y);
    testing::internal::CaptureStderr();
    observer->makeProbeAtX_Y(-1, 100000);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("invalid coordinates"), std::string::npos) << err;
    settle();
    EXPECT_EQ(probeDisplayManager->getCount(), before);
    press("Quit");
    observer->go();
}

// The graph window shows turmite.data's columns: each point's counts add
// up to the tape's cells, a point per display step.
TEST_F(TurmiteObserverTest, TheGraphFollowsTheSymbolCounts) {
    buildWithDefaults();
    SeriesGraph* graph = observer->getCountsGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(tcl("wm title " + std::string(graph->getTopLevel()->getWidgetName())),
              "Symbol counts");
    EXPECT_EQ(tcl("lsort [" + std::string(graph->getWidgetName()) + " element names]"),
              "symbol_0 symbol_1 symbol_2 symbol_3");
    std::vector<std::vector<double>> lines;
    std::vector<double> times;
    auto numbers = [](const std::string& text) {
        std::istringstream in(text);
        std::vector<double> values;
        for (double v; in >> v;)
            values.push_back(v);
        return values;
    };
    script.push_back([&] {
        times = numbers(tcl(graph->timeVectorName() + " range 0 end"));
        for (unsigned i = 0; i < 4; ++i)
            lines.push_back(numbers(tcl(graph->lineVectorName(i) + " range 0 end")));
        press("Quit");
        return true;
    });
    later(400);
    observer->go();
    ASSERT_GE(times.size(), 2u);
    for (size_t t = 0; t < times.size(); ++t) {
        EXPECT_EQ(times[t], static_cast<double>(t));
        double cells = 0;
        for (const auto& line : lines)
            cells += t < line.size() ? line[t] : 0;
        EXPECT_EQ(cells, 100.0 * 100.0) << "at time " << t;
    }
}

} // namespace
} // namespace cohort::test

namespace cohort::test {
namespace {

// The program itself, on a display of its own: it waits for Start, shows
// the default tape at zoom 4 in "Turmite World", and Quit ends it with 0.
TEST(TurmitesProgram, StartShowsTheWorldAndQuitEndsTheRun) {
    std::string dir = ::testing::TempDir() + "turmites_gui_" + std::to_string(getpid());
    std::string line = "mkdir -p '" + dir + "' && cd '" + dir +
                       "' && COHORT_INHIBIT_ARCHIVER_LOAD=1 timeout 120 " COHORT_WITH_XVFB " " +
                       std::string(TURMITES_RUN) + " " TURMITES " " PRESS_BUTTON;
    Outcome run = runCommand(line);
    EXPECT_EQ(run.out, "Width 400\nHeight 400\nstatus 0\n") << run.err;
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
} // namespace cohort::test
