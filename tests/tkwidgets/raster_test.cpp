// Raster windows on a real X server: what a user sees after drawing and
// drawSelf (read back by window capture), expose redraws, clicks reaching
// the button client in logical coordinates, the zoom following a resize,
// and the refusals of bad sizes, zooms and clients.
#include <unistd.h>

#include <tcl.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "TkTestSupport.h"
#include "defobj/ClassBuilder.h"
#include "space/Grid2d.h"
#include "space/Object2dDisplay.h"
#include "space/ProbeDisplayHook.h"
#include "tclbridge/TclBridge.h"
#include "drawing/Colormap.h"
#include "tkwidgets/Frame.h"
#include "tkwidgets/Pixmap.h"
#include "tkwidgets/Raster.h"
#include "tkwidgets/RasterWindow.h"
#include "tkwidgets/TkCommands.h"
#include "tkwidgets/ZoomRaster.h"

namespace cohort::test {

// Records the clicks a raster sends it.
class ClickRecorder : public CreateDrop {
    COHORT_CLASS(ClickRecorder, CreateDrop)

    int clicks = 0, lastX = -1, lastY = -1;
    void clickX_Y(int x, int y) {
        ++clicks;
        lastX = x;
        lastY = y;
    }
    void takeObject(id) { ++clicks; }
    id createProbeDisplayFor(id anObject) {
        ++clicks;
        lastObject = anObject;
        return nullptr;
    }
    id lastObject = nullptr;
};

COHORT_DEFINE_CLASS(ClickRecorder) {
    c.method<&ClickRecorder::clickX_Y>("clickX:Y:");
    c.method<&ClickRecorder::takeObject>("takeObject:");
    c.method<&ClickRecorder::createProbeDisplayFor>("createProbeDisplayFor:");
}

} // namespace cohort::test

using namespace cohort;
using namespace cohort::test;

namespace {


class RasterTest : public TkTest {
  protected:
    void SetUp() override {
        TkTest::SetUp();
        colormap = create<Colormap>(globalZone);
        colormap->setColor_ToName(0, "red");
        colormap->setColor_ToName(1, "green");
        colormap->setColor_ToName(2, "blue");
    }
    void TearDown() override { colormap->drop(); }

    template <class R> R* makeRaster(unsigned w, unsigned h) {
        auto* r = createBegin<R>(globalZone);
        r->setWidth_Height(w, h);
        r = createEnd(r);
        r->setColormap(colormap);
        r->pack();
        r->setWindowGeometry("+40+40");
        settle();
        return r;
    }

    // What the screen shows of the raster's top-level window.
    static Pixmap* capture(Widget* w, bool decorations = false) {
        auto* p = createBegin<Pixmap>(globalZone);
        p->setWidget(w);
        p->setDecorationsFlag(decorations);
        return createEnd(p);
    }
    static uint32_t shown(Pixmap* p, int x, int y) { return p->getImage()->pixelAtX_Y(x, y); }

    Colormap* colormap = nullptr;
};

TEST_F(RasterTest, DrawSelfShowsThePictureAndTheTitleIsSet) {
    auto* r = makeRaster<Raster>(40, 30);
    r->setWindowTitle("Tape [live]");
    EXPECT_EQ(tcl("wm title " + std::string(r->getTopLevel()->getWidgetName())), "Tape [live]");
    EXPECT_EQ(r->eraseColor, 3); // the first free index, set to black
    EXPECT_EQ(colormap->pixelValue(3), Black);

    r->erase();
    r->fillRectangleX0_Y0_X1_Y1_Color(0, 0, 20, 30, 0);
    r->drawPointX_Y_Color(25, 5, 2);
    r->lineX0_Y0_X1_Y1_Width_Color(20, 20, 39, 20, 1, 1);
    // Nothing reaches the screen before drawSelf.
    Pixmap* before = capture(r);
    EXPECT_NE(shown(before, 5, 5), Red);
    before->drop();

    r->drawSelf();
    // Through shared memory wherever the server offers it (Xvfb does).
    if (displayOffersSharedMemory()) {
        EXPECT_TRUE(r->drewThroughSharedMemory());
    }
    Pixmap* after = capture(r);
    EXPECT_EQ(after->getWidth(), 40u);
    EXPECT_EQ(after->getHeight(), 30u);
    EXPECT_EQ(shown(after, 5, 5), Red);
    EXPECT_EQ(shown(after, 19, 29), Red);
    EXPECT_EQ(shown(after, 25, 5), Blue);
    EXPECT_EQ(shown(after, 30, 20), Green);
    EXPECT_EQ(shown(after, 30, 10), Black);
    after->drop();

    // Without shared memory the same picture arrives by XPutImage.
    setenv("COHORT_RASTER_NO_SHM", "1", 1);
    auto* plain = makeRaster<Raster>(40, 30);
    unsetenv("COHORT_RASTER_NO_SHM");
    plain->erase();
    plain->drawPointX_Y_Color(25, 5, 2);
    plain->drawSelf();
    EXPECT_FALSE(plain->drewThroughSharedMemory());
    Pixmap* third = capture(plain);
    EXPECT_EQ(shown(third, 25, 5), Blue);
    EXPECT_EQ(shown(third, 24, 5), Black);
    third->drop();
    plain->drop();
    r->drop();
}

TEST_F(RasterTest, ExposeRedrawsFromThePicture) {
    auto* r = makeRaster<Raster>(20, 20);
    r->erase();
    r->drawSelf();
    // Drawn but not copied: only an expose brings it to the screen.
    r->fillRectangleX0_Y0_X1_Y1_Color(0, 0, 20, 20, 1);
    std::string top = r->getTopLevel()->getWidgetName();
    tcl("wm withdraw " + top);
    settle();
    tcl("wm deiconify " + top);
    settle();
    Pixmap* p = capture(r);
    EXPECT_EQ(shown(p, 10, 10), Green);
    p->drop();
    r->drop();
}

TEST_F(RasterTest, CapturesKeepTheWindowInsideTheScreen) {
    auto* r = makeRaster<Raster>(50, 40);
    r->erase();
    r->fillRectangleX0_Y0_X1_Y1_Color(0, 0, 50, 40, 2);
    r->drawSelf();
    // Partly beyond the bottom-right corner of the 1280 x 1024 screen.
    r->setX_Y(1260, 1000);
    settle();
    Pixmap* p = capture(r, true);
    EXPECT_LE(r->getTopLevel()->getX() + 50, 1280);
    EXPECT_LE(r->getTopLevel()->getY() + 40, 1024);
    EXPECT_GE(p->getWidth(), 50u); // the frame holds the window
    EXPECT_EQ(shown(p, static_cast<int>(p->getWidth()) - 1, static_cast<int>(p->getHeight()) - 1),
              Blue);
    p->drop();
    // Beyond the top-left corner: moved to 0.
    r->setX_Y(-30, -20);
    settle();
    p = capture(r);
    EXPECT_EQ(shown(p, 0, 0), Blue);
    EXPECT_EQ(std::stoi(tcl("winfo rootx " + std::string(r->getWidgetName()))), 0);
    p->drop();
    // The whole screen, without a widget.
    auto* screen = createBegin<Pixmap>(globalZone);
    screen = createEnd(screen);
    EXPECT_EQ(screen->getWidth(), 1280u);
    EXPECT_EQ(screen->getHeight(), 1024u);
    EXPECT_EQ(shown(screen, 10, 10), Blue);
    screen->drop();
    r->drop();
}

TEST_F(RasterTest, ClickReachesTheClientInLogicalCoordinates) {
    auto* client = create<ClickRecorder>(globalZone);
    auto* z = makeRaster<ZoomRaster>(10, 10);
    z->setZoomFactor(3);
    settle();
    z->setButton_Client_Message(1, client, MSG("clickX:Y:"));
    std::string name = z->getWidgetName();
    tcl("event generate " + name + " <ButtonPress-1> -x 7 -y 4");
    settle();
    EXPECT_EQ(client->clicks, 1);
    EXPECT_EQ(client->lastX, 2);
    EXPECT_EQ(client->lastY, 1);

    // A real press on the server, through the pointer.
    int x = std::stoi(tcl("winfo rootx " + name)) + 29;
    int y = std::stoi(tcl("winfo rooty " + name)) + 15;
    Outcome o = runCommand("xdotool mousemove --sync " + std::to_string(x) + " " +
                           std::to_string(y) + " click 1");
    ASSERT_EQ(o.status, 0) << o.err;
    for (int i = 0; i < 200 && client->clicks == 1; ++i)
        if (!tkDoOneEventNoWait()) usleep(10000);
    EXPECT_EQ(client->clicks, 2);
    EXPECT_EQ(client->lastX, 9);
    EXPECT_EQ(client->lastY, 5);

    // Unset buttons and the wheel are ignored; a dropped client is not reached.
    tcl("event generate " + name + " <ButtonPress-2> -x 1 -y 1");
    tcl("event generate " + name + " <ButtonPress-4> -x 1 -y 1");
    settle();
    EXPECT_EQ(client->clicks, 2);
    client->drop();
    z->handleButton_X_Y(1, 3, 3);
    EXPECT_EQ(z->button1Client, nullptr);

    z->setButton_Client_Message(7, client, MSG("clickX:Y:")); // warns, changes nothing
    EXPECT_EQ(z->button3Client, nullptr);
    EXPECT_DEATH(z->handleButton_X_Y(4, 1, 1), "SourceMessage.*\n.*Button 4 out of range.");
    auto* other = create<ClickRecorder>(globalZone);
    EXPECT_DEATH(z->setButton_Client_Message(1, other, MSG("takeObject:")),
                 "does not take two integers");
    other->drop();
    z->drop();
}

TEST_F(RasterTest, ZoomFollowsTheResizedWindow) {
    auto* z = makeRaster<ZoomRaster>(10, 10);
    z->setWidth_Height(10, 10); // as programs size it once made: the window is gridded
    settle();
    z->erase();
    z->drawPointX_Y_Color(2, 1, 0);
    z->drawSelf();
    std::string top = z->getTopLevel()->getWidgetName();
    EXPECT_EQ(tcl("winfo width " + std::string(z->getWidgetName())), "10");

    // The window is resized in steps of one logical size (gridded): three
    // steps are zoom 3.
    tcl("wm geometry " + top + " 3x3");
    settle();
    settle();
    EXPECT_EQ(z->getZoomFactor(), 3u);
    EXPECT_EQ(z->getWidth(), 10u);
    EXPECT_EQ(z->getRasterImage()->getWidth(), 30u);
    EXPECT_EQ(tcl("winfo width " + std::string(z->getWidgetName())), "30");
    z->drawPointX_Y_Color(2, 1, 0);
    z->drawSelf();
    Pixmap* p = capture(z);
    EXPECT_EQ(shown(p, 6, 3), Red);
    EXPECT_EQ(shown(p, 8, 5), Red);
    EXPECT_EQ(shown(p, 9, 5), Black);
    EXPECT_EQ(shown(p, 5, 3), Black);
    p->drop();

    // The smaller direction decides, the zoom stays at least 1.
    z->handleConfigureWidth_Height(80, 45);
    EXPECT_EQ(z->getZoomFactor(), 4u);
    z->handleConfigureWidth_Height(5, 5);
    EXPECT_EQ(z->getZoomFactor(), 1u);
    z->decreaseZoom();
    EXPECT_EQ(z->getZoomFactor(), 1u);
    z->increaseZoom();
    EXPECT_EQ(z->getZoomFactor(), 2u);
    z->drop();

    // In a caller's top-level, which outlives it: a dropped raster leaves
    // no binding behind that would reach it.
    auto* frame = createEnd(createBegin<Frame>(globalZone));
    auto* inner = static_cast<ZoomRaster*>(
        Widget::createParent(creationClass(ZoomRaster::classRecord()), frame));
    std::string frameName = frame->getWidgetName(), innerName = inner->getWidgetName();
    EXPECT_NE(tcl("bind " + frameName + " <Configure>"), "");
    inner->drop();
    EXPECT_EQ(tcl("bind " + frameName + " <Configure>"), "");
    EXPECT_EQ(tcl("bind " + innerName + " <Expose>"), "");
    tcl("wm geometry " + frameName + " 300x200");
    settle();
    frame->drop();
}

// A window holding a raster and a zoom raster settles at every size, a
// sliver too: the zoom follows the window's own size, never the other
// raster's, and a raster without a colormap says so once, not at every
// event.
TEST_F(RasterTest, ARasterBesideAZoomRasterSettlesAtEverySize) {
    testing::internal::CaptureStderr();
    auto* frame = createEnd(createBegin<Frame>(globalZone));
    auto* plain =
        static_cast<Raster*>(Widget::createParent(creationClass(Raster::classRecord()), frame));
    auto* zoom = static_cast<ZoomRaster*>(
        Widget::createParent(creationClass(ZoomRaster::classRecord()), frame));
    const std::string top = frame->getWidgetName();
    plain->setWidth_Height(50, 40);
    zoom->setWidth_Height(10, 10); // gridded: the window resizes in zoom steps
    zoom->setZoomFactor(2);
    tcl("pack " + std::string(plain->getWidgetName()) + " " + zoom->getWidgetName() +
        " -side left");
    for (const char* size : {"1x1", "2x300", "300x2", "400x400", "1x1"}) {
        SCOPED_TRACE(size);
        tcl("wm geometry " + top + " " + size);
        // Half a second of events: a feedback loop would run thousands.
        int events = 0;
        for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
             std::chrono::steady_clock::now() < end && events < 5000;)
            if (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) ++events;
            else usleep(2000);
        EXPECT_LT(events, 500);
    }
    zoom->drop();
    plain->drop();
    frame->drop();
    const std::string err = testing::internal::GetCapturedStderr();
    size_t warnings = 0;
    for (size_t at = err.find("colormap is nil"); at != std::string::npos;
         at = err.find("colormap is nil", at + 1))
        ++warnings;
    EXPECT_LE(warnings, 2u) << err.substr(0, 2000);
}

TEST_F(RasterTest, ResizingKeepsTheTopLeftAndFillsWithTheEraseColour) {
    auto* r = makeRaster<Raster>(4, 4);
    r->erase();
    r->fillRectangleX0_Y0_X1_Y1_Color(0, 0, 4, 4, 0);
    r->setWidth_Height(6, 5);
    RasterImage* picture = r->getRasterImage();
    EXPECT_EQ(picture->pixelAtX_Y(3, 3), Red);
    EXPECT_EQ(picture->pixelAtX_Y(5, 4), Black);
    EXPECT_EQ(picture->pixelAtX_Y(4, 0), Black);
    EXPECT_EQ(tcl("winfo reqwidth " + std::string(r->getWidgetName())), "6");
    r->drop();
}

// A right click on a zoomed lattice display asks for a probe display of the
// object in the clicked cell.
TEST_F(RasterTest, RightClickOnALatticeCellAsksForItsProbeDisplay) {
    auto* z = makeRaster<ZoomRaster>(5, 5);
    z->setZoomFactor(4);
    auto* grid = createBegin<Grid2d>(globalZone);
    grid->setSizeX_Y(5, 5);
    grid = createEnd(grid);
    auto* agent = create<ClickRecorder>(globalZone);
    grid->putObject_atX_Y(agent, 3, 1);
    auto* display = createBegin<Object2dDisplay>(globalZone);
    display->setDisplayWidget(z);
    display->setDiscrete2dToDisplay(grid);
    display->setDisplayMessage(MSG("takeObject:"));
    display = createEnd(display);
    z->setButton_Client_Message(3, display, MSG("makeProbeAtX:Y:"));
    auto* manager = create<ClickRecorder>(globalZone);
    probeDisplayManagerHook = manager;
    settle();
    std::string name = z->getWidgetName();
    tcl("event generate " + name + " <ButtonPress-3> -x 13 -y 6"); // cell (3, 1)
    tcl("event generate " + name + " <ButtonPress-3> -x 1 -y 1");  // empty: the bell only
    settle();
    EXPECT_EQ(manager->clicks, 1);
    EXPECT_EQ(manager->lastObject, agent);
    probeDisplayManagerHook = nullptr;
    manager->drop();
    display->drop();
    agent->drop();
    grid->drop();
    z->drop();
}

// A window larger than the picture shows the window's background beside
// and below it, not stale pixels.
TEST_F(RasterTest, MarginsBesideAndBelowThePictureTakeTheBackground) {
    auto* z = makeRaster<ZoomRaster>(10, 10);
    std::string top = z->getTopLevel()->getWidgetName();
    tcl("pack propagate " + top + " 0; " + top + " configure -background #123456");
    tcl(top + " configure -width 50 -height 50");
    settle();
    EXPECT_EQ(z->getZoomFactor(), 5u);
    z->fillRectangleX0_Y0_X1_Y1_Color(0, 0, 10, 10, 2);
    z->drawSelf();
    // Narrower: zoom 4, the smaller direction; the old picture's right
    // part stays on the screen until the expose paints the margin.
    tcl(top + " configure -width 50 -height 40");
    settle();
    EXPECT_EQ(z->getZoomFactor(), 4u);
    tcl("event generate " + top + " <Expose> -width 50 -height 40");
    settle();
    Pixmap* p = capture(z);
    EXPECT_EQ(shown(p, 20, 20), Blue);
    EXPECT_EQ(shown(p, 45, 20), 0x123456u);
    p->drop();
    z->drop();
}

// Sizes, zooms and coordinates from text never crash and never allocate
// gigabytes.
TEST_F(RasterTest, ScriptsMeetClearRefusals) {
    std::string zone = objectTclName(globalZone);
    tcl("set cm [Colormap create: " + zone + "]; $cm setColor: 0 ToName: red");
    tcl("set z [ZoomRaster create: " + zone + "]; $z setColormap: $cm");
    for (const char* command :
         {"$z setWidth: 100000 Height: 100000", "$z setZoomFactor: 0",
          "$z setZoomFactor: 4000000000", "$z setWidth: 0 Height: 3",
          "$z setButton: 1 Client: $cm Message: colorIsSet:", "$z handleButton: 9 X: 0 Y: 0"})
        EXPECT_EQ(tcl("catch {" + std::string(command) + "}"), "1") << command;
    EXPECT_EQ(tcl("$z getZoomFactor"), "1");
    EXPECT_EQ(tcl("$z getWidth"), "100");
    // Wild coordinates are clipped.
    tcl("$z setZoomFactor: 3");
    tcl("$z drawPointX: 2147483647 Y: -2147483648 Color: 0");
    tcl("$z lineX0: -2147483648 Y0: 0 X1: 2147483647 Y1: 5 Width: 3 Color: 0");
    tcl("$z fillRectangleX0: -5 Y0: -5 X1: 2147483647 Y1: 1 Color: 300");
    tcl("$z handleConfigureWidth: 2147483647 Height: 2147483647");
    tcl("$z handleExposeWidth: 2147483647 Height: -4");
    EXPECT_EQ(tcl("expr {[$z getZoomFactor] <= 163}"), "1");
    tcl("$z drawSelf; $z drop; $cm drop");
}

} // namespace
