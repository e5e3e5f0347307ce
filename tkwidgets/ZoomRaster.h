// ZoomRaster: a raster whose logical pixels are drawn as zoom x zoom blocks
// of screen pixels. Drawing and clicks use logical coordinates, and the zoom
// follows the user's resizing of the top-level window the raster sits in.
#pragma once

#include "tkwidgets/Raster.h"

namespace cohort {

class ZoomRaster : public Raster {
    COHORT_CLASS(ZoomRaster, Raster)

    unsigned zoomFactor = 1;
    unsigned logicalWidth = 0, logicalHeight = 0;

    id createEnd() override;

    // Logical size.
    unsigned getWidth() const override { return logicalWidth; }
    unsigned getHeight() const override { return logicalHeight; }
    void setWidth_Height(unsigned w, unsigned h) override;

    unsigned getZoomFactor() const { return zoomFactor; }
    void setZoomFactor(unsigned z);
    void increaseZoom();
    void decreaseZoom();

    // The top-level window's new size (screen pixels).
    // The top-level's <Configure> binding: `window` is the window the
    // event is for (the binding hears the children's too).
    void handleConfigureWindow_Width_Height(const char* window, int w, int h);
    void handleConfigureWidth_Height(int w, int h);
    void handleExposeWidth_Height(int w, int h);

    void drawPointX_Y_Color(int x, int y, int color) override;
    void fillRectangleX0_Y0_X1_Y1_Color(int x0, int y0, int x1, int y1, int color) override;
    void ellipseX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                        int color) override;
    void lineX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                     int color) override;
    void rectangleX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                          int color) override;
    void draw_X_Y(Pixmap* pixmap, int x, int y) override;
    void handleButton_X_Y(int n, int x, int y) override;
    void drop() override;

    // One logical pixel, without a virtual call (lattice displays).
    void fillBlock(int x, int y, int color) {
        int x0 = scaledCoordinate(x, zoomFactor), y0 = scaledCoordinate(y, zoomFactor);
        private_->fillRectangleX0_Y0_X1_Y1_Color(x0, y0, x0 + static_cast<int>(zoomFactor),
                                                 y0 + static_cast<int>(zoomFactor), color);
    }

  private:
    // Resizes the screen picture and the window's grid for `zoom` and the
    // logical size w x h; refused (before any change) when too large.
    void applySize(unsigned w, unsigned h, unsigned zoom);
};

} // namespace cohort
