// RasterImage: the off-screen picture a raster draws into. Pixels hold
// device colours (0x00RRGGBB, the 24-bit TrueColor pixel X uses), rows top
// to bottom with no padding, so the window side can hand the buffer to
// XPutImage as a 32-bit ZPixmap. Drawing is by colour index through the
// colour table and is clipped to the image: nothing is ever written outside
// the buffer, whatever the coordinates. It needs no display, so batch runs
// draw and save pictures with it as well.
#pragma once

#include <cstdint>
#include <cstdio>

#include "defobj/defobj.h"

namespace cohort {

class Colormap;

class RasterImage : public CreateDrop {
    COHORT_CLASS(RasterImage, CreateDrop)

    unsigned width = 0, height = 0;
    uint32_t* pixels = nullptr;    // width x height device colours
    uint32_t colorTable[256] = {}; // colour index -> device colour
    unsigned tableSize = 0;        // entries in use; 0: a true-colour picture
    bool created = false;

    // Sides beyond these, or more pixels in all, are refused: a size typed by
    // a user or declared by a file must not allocate gigabytes.
    static constexpr unsigned maxSide = 16384;
    static constexpr uint64_t maxPixels = uint64_t{1} << 25;
    static bool sizeAllowed(uint64_t w, uint64_t h) {
        return w <= maxSide && h <= maxSide && w * h <= maxPixels;
    }

    // ---- Creating ----------------------------------------------------------
    static id create_setWidth_Height(Class* type, id aZone, unsigned w, unsigned h);
    id createEnd() override;

    // Both phases. Afterwards the top-left content that fits is kept and
    // new pixels are black.
    void setWidth_Height(unsigned w, unsigned h);

    // ---- Colours -----------------------------------------------------------
    // The colormap's colours in use (every index up to its highest set one)
    // become the colour table from index 0.
    // (Object arguments are taken as id and checked here: they come from
    // text as well.)
    void registerColormap(id colormap);
    // The same from C++: `n` device colours (at most 256).
    void setColorTable(const uint32_t* table, unsigned n);

    // ---- Drawing (colour indices use their low 8 bits) ---------------------
    void drawPointX_Y_Color(int x, int y, int color) {
        if (static_cast<unsigned>(x) < width && static_cast<unsigned>(y) < height)
            pixels[static_cast<size_t>(y) * width + static_cast<unsigned>(x)] =
                colorTable[color & 0xFF];
    }
    // Pixels x0 <= x < x1, y0 <= y < y1.
    void fillRectangleX0_Y0_X1_Y1_Color(int x0, int y0, int x1, int y1, int color);
    void eraseWithColor(int color);
    // Pen drawing with a square solid pen of `penWidth` pixels (below 1: 1).
    // The corner points are included.
    void lineX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth, int color);
    void rectangleX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth, int color);
    // Outline of the ellipse inscribed in the box with corners (x0, y0) and
    // (x1, y1).
    void ellipseX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth, int color);
    // Copies `source` with its top-left corner at (x, y).
    void drawImage_X_Y(id source, int x, int y);

    // ---- Reading -----------------------------------------------------------
    unsigned getWidth() const { return width; }
    unsigned getHeight() const { return height; }
    // The device colour at (x, y); 0 outside the image.
    unsigned pixelAtX_Y(int x, int y) const;
    const uint32_t* getPixels() const { return pixels; }
    unsigned getTableSize() const { return tableSize; }

    // Writes the picture as a PNG file: a palette PNG when the colour table
    // has fewer than 256 entries and holds every pixel's colour, otherwise
    // RGB.
    void save(const char* path);
    // The picture as a PNG file at `path`; false, with nothing raised, when
    // the file could not be written completely (a batch run reports it).
    bool writeTo(const char* path) const;

    void drop() override;

    // Takes over `buffer` (from xmalloc or xcalloc) as the pixels.
    void adoptPixels(uint32_t* buffer, unsigned w, unsigned h);

  private:
    // Fills the clipped span [xa, xb] of row y (inclusive, any order).
    void span(int64_t y, int64_t xa, int64_t xb, uint32_t colour);
    void thickLine(double x0, double y0, double x1, double y1, int64_t pen, uint32_t colour);
    void thinLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour);
};

} // namespace cohort
