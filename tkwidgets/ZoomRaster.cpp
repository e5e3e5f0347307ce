#include "tkwidgets/ZoomRaster.h"

#include <tk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "defobj/ClassBuilder.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/Pixmap.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(ZoomRaster) {
    c.creating();
    c.method<&ZoomRaster::createEnd>("createEnd");
    c.setting();
    c.method<&ZoomRaster::setWidth_Height>("setWidth:Height:");
    c.using_();
    c.method<&ZoomRaster::getWidth>("getWidth");
    c.method<&ZoomRaster::getHeight>("getHeight");
    c.method<&ZoomRaster::getZoomFactor>("getZoomFactor");
    c.method<&ZoomRaster::setZoomFactor>("setZoomFactor:");
    c.method<&ZoomRaster::increaseZoom>("increaseZoom");
    c.method<&ZoomRaster::decreaseZoom>("decreaseZoom");
    c.method<&ZoomRaster::handleConfigureWidth_Height>("handleConfigureWidth:Height:");
    c.method<&ZoomRaster::handleConfigureWindow_Width_Height>(
        "handleConfigureWindow:Width:Height:");
    c.method<&ZoomRaster::handleExposeWidth_Height>("handleExposeWidth:Height:");
    c.method<&ZoomRaster::drawPointX_Y_Color>("drawPointX:Y:Color:");
    c.method<&ZoomRaster::fillRectangleX0_Y0_X1_Y1_Color>("fillRectangleX0:Y0:X1:Y1:Color:");
    c.method<&ZoomRaster::ellipseX0_Y0_X1_Y1_Width_Color>("ellipseX0:Y0:X1:Y1:Width:Color:");
    c.method<&ZoomRaster::lineX0_Y0_X1_Y1_Width_Color>("lineX0:Y0:X1:Y1:Width:Color:");
    c.method<&ZoomRaster::rectangleX0_Y0_X1_Y1_Width_Color>("rectangleX0:Y0:X1:Y1:Width:Color:");
    c.method<&ZoomRaster::draw_X_Y>("draw:X:Y:");
    c.method<&ZoomRaster::handleButton_X_Y>("handleButton:X:Y:");
    c.method<&ZoomRaster::drop>("drop");
    c.readOnlyIvars(); // the picture's bookkeeping: probes show it, text cannot set it
    c.ivar<&ZoomRaster::zoomFactor>("zoomFactor");
    c.ivar<&ZoomRaster::logicalWidth>("logicalWidth");
    c.ivar<&ZoomRaster::logicalHeight>("logicalHeight");
}

id ZoomRaster::createEnd() {
    // The created size is the logical size at zoom 1 (an archived size
    // applied during creation is logical too).
    logicalWidth = width;
    logicalHeight = height;
    zoomFactor = 1;
    Raster::createEnd();
    TkInterp* t = windowless ? nullptr : globalTkInterpWithTk();
    if (!t || !parent) return this;
    // Resizing or exposing the top-level reaches the raster with its size.
    if (parent->getParent())
        RAISE(WarningMessage, "Warning: ZoomRaster created as child of non toplevel.\nResize "
                              "code probably\nwill not work.\n");
    std::string top = parent->word(), self = tclQuote(objectTclName(this));
    t->eval("bind %s <Configure> { %s handleConfigureWindow: %s Width: %s Height: %s }",
            top.c_str(), self.c_str(), "%W", "%w", "%h");
    t->eval("bind %s <Expose> { %s handleExposeWidth: %s Height: %s }", top.c_str(),
            self.c_str(), "%w", "%h");
    return this;
}

void ZoomRaster::drop() {
    // The top-level may outlive the raster (a caller's frame): its resizes
    // no longer reach it.
    TkInterp* t = windowless ? nullptr : globalTkInterpWithTk();
    if (t && parent && !shellFrameFlag && parent->tkWindow()) {
        std::string top = parent->word();
        for (const char* event : {"Configure", "Expose"})
            t->eval("bind %s <%s> {}", top.c_str(), event);
    }
    Raster::drop();
}

void ZoomRaster::applySize(unsigned w, unsigned h, unsigned zoom) {
    uint64_t sw = uint64_t{w} * zoom, sh = uint64_t{h} * zoom;
    if (w == 0 || h == 0 || zoom == 0 || !RasterImage::sizeAllowed(sw, sh))
        RAISE(InvalidArgument,
              "> zoom raster of %u x %u at zoom %u: the size must be at least 1 x 1, the zoom "
              "at least 1, and the window at most %u pixels a side and %lu in all\n",
              w, h, zoom, RasterImage::maxSide, static_cast<unsigned long>(RasterImage::maxPixels));
    logicalWidth = w;
    logicalHeight = h;
    zoomFactor = zoom;
    resizeScreen(static_cast<unsigned>(sw), static_cast<unsigned>(sh));
    if (!private_ || windowless || !parent) return;
    if (TkInterp* t = globalTkInterpWithTk()) {
        // The top-level then resizes in steps of one logical size, counted
        // in zoom factors, keeping the aspect w : h.
        std::string top = parent->word();
        t->eval("wm grid %s %u %u %u %u; wm aspect %s %u %u %u %u", top.c_str(), zoom, zoom, w, h,
                top.c_str(), w, h, w, h);
    }
}

void ZoomRaster::setWidth_Height(unsigned w, unsigned h) {
    applySize(w, h, zoomFactor);
}

void ZoomRaster::setZoomFactor(unsigned z) {
    applySize(logicalWidth, logicalHeight, z);
}

void ZoomRaster::increaseZoom() {
    setZoomFactor(zoomFactor + 1);
}

void ZoomRaster::decreaseZoom() {
    if (zoomFactor >= 2) setZoomFactor(zoomFactor - 1);
}

// The smaller of the two directions decides, and the zoom stays at least 1
// and within the picture's size limit.
void ZoomRaster::handleConfigureWidth_Height(int w, int h) {
    if (w <= 0 || h <= 0 || !logicalWidth || !logicalHeight) return;
    // Only the room left to the picture counts: what the window's other
    // widgets ask for does not grow with the zoom. Counted in, a gridded
    // window a few steps wide chose a large zoom, whose window chose a
    // small one, and so on for ever.
    // (A window that does not take its size from its contents asks for
    // its own.)
    Tk_Window top = !windowless && parent ? parent->tkWindow() : nullptr;
    TkInterp* t = top ? globalTkInterpWithTk() : nullptr;
    if (t && (t->eval("pack propagate %s", parent->word().c_str()), t->result()[0] == '1')) {
        w = std::max(1, w - std::max(0, Tk_ReqWidth(top) - static_cast<int>(width)));
        h = std::max(1, h - std::max(0, Tk_ReqHeight(top) - static_cast<int>(height)));
    }

    unsigned nz =
        std::min(static_cast<unsigned>(w) / logicalWidth, static_cast<unsigned>(h) / logicalHeight);
    unsigned largest = RasterImage::maxSide / std::max(logicalWidth, logicalHeight);
    double byArea = std::sqrt(static_cast<double>(RasterImage::maxPixels) /
                              (static_cast<double>(logicalWidth) * logicalHeight));
    largest = std::min(largest, static_cast<unsigned>(byArea));
    nz = std::clamp(nz, 1u, std::max(largest, 1u));
    if (nz != zoomFactor) setZoomFactor(nz);
}

void ZoomRaster::handleConfigureWindow_Width_Height(const char* window, int w, int h) {
    // The binding on the top-level also hears its children: only the
    // top-level's own size counts (another raster in the same window chose
    // a zoom whose resize chose another, for ever).
    if (!window || !parent || std::strcmp(window, parent->getWidgetName()) != 0) return;
    handleConfigureWidth_Height(w, h);
}

void ZoomRaster::handleExposeWidth_Height(int w, int h) {
    Tk_Window window = liveWindow();
    if (!window || !parent) return;
    Tk_Window top = parent->tkWindow();
    TkInterp* t = globalTkInterpWithTk();
    if (!top || !t) return;
    // The strips right of and below the picture take the window's
    // background colour.
    t->eval("%s cget -background", parent->word().c_str());
    XColor* colour = Tk_GetColor(t->interp(), top, Tk_GetUid(t->result()));
    if (!colour) return;
    unsigned long pixel = colour->pixel;
    Tk_FreeColor(colour);
    auto W = static_cast<unsigned>(std::min(w, 65535)),
         H = static_cast<unsigned>(std::min(h, 65535));
    if (W > width) xside.fill(window, static_cast<int>(width), 0, W - width, H, pixel);
    if (H > height) xside.fill(window, 0, static_cast<int>(height), W, H - height, pixel);
}

// ---- Drawing in logical coordinates ---------------------------------------------------

void ZoomRaster::drawPointX_Y_Color(int x, int y, int color) {
    fillBlock(x, y, color);
}

void ZoomRaster::fillRectangleX0_Y0_X1_Y1_Color(int x0, int y0, int x1, int y1, int color) {
    unsigned z = zoomFactor;
    private_->fillRectangleX0_Y0_X1_Y1_Color(scaledCoordinate(x0, z), scaledCoordinate(y0, z),
                                             scaledCoordinate(x1, z), scaledCoordinate(y1, z),
                                             color);
}

void ZoomRaster::ellipseX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                                int color) {
    unsigned z = zoomFactor;
    private_->ellipseX0_Y0_X1_Y1_Width_Color(scaledCoordinate(x0, z), scaledCoordinate(y0, z),
                                             scaledCoordinate(x1, z), scaledCoordinate(y1, z),
                                             penWidth, color);
}

void ZoomRaster::lineX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                             int color) {
    unsigned z = zoomFactor;
    private_->lineX0_Y0_X1_Y1_Width_Color(scaledCoordinate(x0, z), scaledCoordinate(y0, z),
                                          scaledCoordinate(x1, z), scaledCoordinate(y1, z),
                                          penWidth, color);
}

void ZoomRaster::rectangleX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                                  int color) {
    unsigned z = zoomFactor;
    private_->rectangleX0_Y0_X1_Y1_Width_Color(scaledCoordinate(x0, z), scaledCoordinate(y0, z),
                                               scaledCoordinate(x1, z), scaledCoordinate(y1, z),
                                               penWidth, color);
}

void ZoomRaster::draw_X_Y(Pixmap* pixmap, int x, int y) {
    pixmap->drawX_Y(scaledCoordinate(x, zoomFactor), scaledCoordinate(y, zoomFactor));
}

void ZoomRaster::handleButton_X_Y(int n, int x, int y) {
    int z = static_cast<int>(zoomFactor);
    Raster::handleButton_X_Y(n, x / z, y / z);
}

} // namespace cohort
