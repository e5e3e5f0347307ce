// Lattice displays drawing into rasters made without a display (a batch
// run: the picture lives in memory), the click that asks for a probe
// display, the colour mapping and its warnings, and pictures saved as PNG.
#include <gtest/gtest.h>

#include <string>

#include "PngTestSupport.h"
#include "TestSupport.h"
#include "collections/List.h"
#include "collections/collections.h"
#include "space/Grid2d.h"
#include "space/Object2dDisplay.h"
#include "space/ProbeDisplayHook.h"
#include "space/Value2dDisplay.h"
#include "drawing/Colormap.h"
#include "tkwidgets/Pixmap.h"
#include "tkwidgets/ZoomRaster.h"

namespace cohort::test {

// An agent that draws itself at its place, and a stand-in for the probe
// display manager.
class Dot : public CreateDrop {
    COHORT_CLASS(Dot, CreateDrop)

    int x = 0, y = 0, colour = 0, drawn = 0;
    void drawOn(id raster) {
        ++drawn;
        static_cast<Raster*>(raster)->drawPointX_Y_Color(x, y, colour);
    }
    void takeNumber(int) {}
};
COHORT_DEFINE_CLASS(Dot) {
    c.method<&Dot::drawOn>("drawOn:");
    c.method<&Dot::takeNumber>("takeNumber:");
}

class ProbeOpener : public CreateDrop {
    COHORT_CLASS(ProbeOpener, CreateDrop)

    id opened = nullptr;
    int count = 0;
    id createProbeDisplayFor(id anObject) {
        ++count;
        opened = anObject;
        return nullptr;
    }
};
COHORT_DEFINE_CLASS(ProbeOpener) {
    c.method<&ProbeOpener::createProbeDisplayFor>("createProbeDisplayFor:");
}

} // namespace cohort::test

using namespace cohort;
using namespace cohort::test;

namespace {

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureFoundation();
        colormap = create<Colormap>(globalZone);
        for (int i = 0; i < 16; ++i)
            colormap->setColor_ToGrey(i, i / 15.0);
    }
    void TearDown() override { colormap->drop(); }

    template <class R> R* raster(unsigned w, unsigned h) {
        auto* r = createBegin<R>(globalZone);
        r->setWidth_Height(w, h);
        r = createEnd(r);
        r->setColormap(colormap);
        r->erase();
        return r;
    }
    template <class L> L* lattice(unsigned w, unsigned h) {
        auto* l = createBegin<L>(globalZone);
        l->setSizeX_Y(w, h);
        return createEnd(l);
    }
    Value2dDisplay* valueDisplay(Raster* r, Discrete2d* l, int m, int c) {
        auto* d = createBegin<Value2dDisplay>(globalZone);
        d->setDisplayWidget_colormap(r, colormap);
        d->setDiscrete2dToDisplay(l);
        d->setDisplayMappingM_C(m, c);
        return createEnd(d);
    }
    uint32_t grey(int i) const { return colormap->pixelValue(i); }

    Colormap* colormap = nullptr;
};

TEST_F(DisplayTest, ValuesMapToColoursAndOutOfRangeOnesWarnButDraw) {
    auto* r = raster<Raster>(3, 2);
    EXPECT_TRUE(r->isWindowless());
    EXPECT_EQ(r->eraseColor, 16);
    auto* l = lattice<Discrete2d>(3, 2);
    l->putValue_atX_Y(7, 0, 0);   // 7 / 2 + 10 = 13
    l->putValue_atX_Y(-3, 1, 0);  // -3 / 2 + 10 = 9 (toward zero)
    l->putValue_atX_Y(580, 2, 0); // 300: warns, drawn as 44
    colormap->setColor_ToGrey(44, 0.5);
    r->setColormap(colormap); // the new colour reaches the picture
    auto* d = valueDisplay(r, l, 2, 10);
    testing::internal::CaptureStderr();
    d->display();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Value2dDisplay: found colour 300 not in [0,255]."), std::string::npos);
    RasterImage* p = r->getRasterImage();
    EXPECT_EQ(p->pixelAtX_Y(0, 0), grey(13));
    EXPECT_EQ(p->pixelAtX_Y(1, 0), grey(9));
    EXPECT_EQ(p->pixelAtX_Y(2, 0), grey(44));
    EXPECT_EQ(p->pixelAtX_Y(0, 1), grey(10));

    // A divisor of 0 means 1; extreme values wrap instead of overflowing.
    d->setDisplayMappingM_C(0, 0);
    EXPECT_EQ(d->modFactor, 1);
    l->putValue_atX_Y(3, 0, 1);
    d->modFactor = -1; // as a probe may set it
    l->putValue_atX_Y(LONG_MIN, 1, 1);
    testing::internal::CaptureStderr();
    d->display();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(p->pixelAtX_Y(0, 1), grey(0)); // -3 warns and is drawn in 253: unset, black
    d->drop();
    l->drop();
    r->drop();
}

TEST_F(DisplayTest, ZoomRastersAndOtherWidgetsGetEveryCell) {
    auto* z = raster<ZoomRaster>(2, 2);
    z->setZoomFactor(3);
    EXPECT_EQ(z->getRasterImage()->getWidth(), 6u);
    auto* l = lattice<Discrete2d>(2, 2);
    l->putValue_atX_Y(5, 1, 1);
    auto* d = valueDisplay(z, l, 1, 0);
    d->display();
    RasterImage* p = z->getRasterImage();
    EXPECT_EQ(p->pixelAtX_Y(3, 3), grey(5));
    EXPECT_EQ(p->pixelAtX_Y(5, 5), grey(5));
    EXPECT_EQ(p->pixelAtX_Y(2, 2), grey(0));
    d->drop();

    // Not a raster: refused unless it draws points of three integers.
    auto* notRaster = create<Dot>(globalZone);
    auto* begun = createBegin<Value2dDisplay>(globalZone);
    EXPECT_DEATH(begun->setDisplayWidget_colormap(notRaster, colormap), "cannot draw into Dot");
    EXPECT_DEATH(begun->setDiscrete2dToDisplay(notRaster),
                 "ProtocolViolation.*\n.*Argument `Dot' to Value2dDisplay setDiscrete2dDisplay: "
                 "does\nnot conform to Discrete2d protocol");
    EXPECT_DEATH(createEnd(begun), "Value display improperly initialized");
    notRaster->drop();

    // A display whose lattice is gone draws nothing and says why.
    d = valueDisplay(z, l, 1, 0);
    l->drop();
    EXPECT_STREQ(d->unusableReason(), "shows a lattice that was dropped");
    testing::internal::CaptureStderr();
    d->display();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nothing drawn"), std::string::npos);
    d->drop();
    z->drop();
}

TEST_F(DisplayTest, ObjectsDrawThemselvesAndClicksAskForProbeDisplays) {
    auto* r = raster<Raster>(4, 4);
    auto* grid = lattice<Grid2d>(4, 4);
    Dot* dots[2];
    for (int i = 0; i < 2; ++i) {
        dots[i] = create<Dot>(globalZone);
        dots[i]->x = i + 1;
        dots[i]->y = 2;
        dots[i]->colour = 7 + i;
        grid->putObject_atX_Y(dots[i], static_cast<unsigned>(i + 1), 2);
    }
    auto* d = createBegin<Object2dDisplay>(globalZone);
    d->setDisplayWidget(r);
    d->setDiscrete2dToDisplay(grid);
    d->setDisplayMessage(MSG("drawOn:"));
    d = createEnd(d);
    d->display();
    EXPECT_EQ(r->getRasterImage()->pixelAtX_Y(1, 2), grey(7));
    EXPECT_EQ(r->getRasterImage()->pixelAtX_Y(2, 2), grey(8));

    // With a collection, only its members are drawn; the lattice still
    // serves the clicks.
    auto* list = static_cast<List_any*>(createWith(List, globalZone));
    list->addLast(dots[1]);
    d->setObjectCollection(list);
    d->display();
    EXPECT_EQ(dots[0]->drawn, 1);
    EXPECT_EQ(dots[1]->drawn, 2);

    auto* opener = create<ProbeOpener>(globalZone);
    d->makeProbeAtX_Y(1, 2); // no manager yet: nothing opens
    probeDisplayManagerHook = opener;
    d->makeProbeAtX_Y(1, 2);
    EXPECT_EQ(opener->count, 1);
    EXPECT_EQ(opener->opened, dots[0]);
    d->makeProbeAtX_Y(0, 0); // empty: the bell, no probe display
    testing::internal::CaptureStderr();
    d->makeProbeAtX_Y(-1, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Object2dDisplay: invalid coordinates to make probe (-1,0)"),
              std::string::npos);
    EXPECT_EQ(opener->count, 1);
    // A dropped object left in its cell is not reached.
    dots[0]->drop();
    d->makeProbeAtX_Y(1, 2);
    EXPECT_EQ(opener->count, 1);
    probeDisplayManagerHook = nullptr;
    opener->drop();

    // A display message that does not take one object is refused.
    d->setObjectCollection(nullptr);
    grid->putObject_atX_Y(nullptr, 1, 2);
    auto* begun = createBegin<Object2dDisplay>(globalZone);
    begun->setDisplayWidget(r);
    begun->setDiscrete2dToDisplay(grid);
    begun->setDisplayMessage(MSG("takeNumber:"));
    auto* wrong = createEnd(begun);
    EXPECT_DEATH(wrong->display(), "takeNumber: does not take one object");
    EXPECT_DEATH(createEnd(createBegin<Object2dDisplay>(globalZone)),
                 "InvalidCombination.*\n.*Object display improperly initialized");
    wrong->drop();
    list->drop();
    d->drop();
    dots[1]->drop();
    grid->drop();
    r->drop();
}

// Without a display the raster's picture is what a pixmap captures and
// saves.
TEST_F(DisplayTest, BatchRasterPicturesAreSavedAsPng) {
    auto* r = raster<Raster>(5, 3);
    r->fillRectangleX0_Y0_X1_Y1_Color(0, 0, 2, 3, 15);
    r->drawPointX_Y_Color(4, 2, 5);
    r->drawSelf(); // no window: nothing to do
    auto* p = createBegin<Pixmap>(globalZone);
    p->setWidget(r);
    p = createEnd(p);
    std::string path = scratchPath("batch.png");
    p->save(path.c_str());
    Decoded png = decodePngFile(path);
    ASSERT_EQ(png.width, 5u);
    ASSERT_EQ(png.height, 3u);
    EXPECT_EQ(png.colorType, 3); // the raster's colours are a palette
    EXPECT_EQ(png.at(1, 1), 0xFFFFFFu);
    EXPECT_EQ(png.at(4, 2), grey(5));
    EXPECT_EQ(png.at(3, 0), 0u);
    p->drop();
    r->drop();
}

} // namespace
