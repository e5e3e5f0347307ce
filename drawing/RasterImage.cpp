/*
 * Keeps a width by height buffer of device colours and draws into it through a 256-entry colour
 * table, clipping every write to the buffer. Creation has two phases: before createEnd,
 * setWidth_Height only records the size; createEnd sets `created` and calls it again, which
 * allocates. Resizing later reallocates and keeps the top-left content. Lines, rectangles and
 * ellipses end in thinLine, or in thickLine and span, which do the clipping. save and writeTo hand
 * the buffer and table to the PNG writer, and adoptPixels takes over a buffer made elsewhere.
 */
#include "drawing/RasterImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "defobj/Zone.h"
#include "drawing/Colormap.h"
#include "drawing/PngFile.h"

namespace cohort {

COHORT_DEFINE_CLASS(RasterImage) {
    c.classMethod<&RasterImage::create_setWidth_Height>("create:setWidth:Height:");
    c.creating();
    c.method<&RasterImage::createEnd>("createEnd");
    c.setting();
    c.method<&RasterImage::setWidth_Height>("setWidth:Height:");
    c.method<&RasterImage::registerColormap>("registerColormap:");
    c.using_();
    c.method<&RasterImage::drawPointX_Y_Color>("drawPointX:Y:Color:");
    c.method<&RasterImage::fillRectangleX0_Y0_X1_Y1_Color>("fillRectangleX0:Y0:X1:Y1:Color:");
    c.method<&RasterImage::eraseWithColor>("eraseWithColor:");
    c.method<&RasterImage::lineX0_Y0_X1_Y1_Width_Color>("lineX0:Y0:X1:Y1:Width:Color:");
    c.method<&RasterImage::rectangleX0_Y0_X1_Y1_Width_Color>("rectangleX0:Y0:X1:Y1:Width:Color:");
    c.method<&RasterImage::ellipseX0_Y0_X1_Y1_Width_Color>("ellipseX0:Y0:X1:Y1:Width:Color:");
    c.method<&RasterImage::drawImage_X_Y>("drawImage:X:Y:");
    c.method<&RasterImage::getWidth>("getWidth");
    c.method<&RasterImage::getHeight>("getHeight");
    c.method<&RasterImage::pixelAtX_Y>("pixelAtX:Y:");
    c.method<&RasterImage::getTableSize>("getTableSize");
    c.method<&RasterImage::save>("save:");
    c.method<&RasterImage::drop>("drop");
    // No instance variables: a probe could write a size from text that the
    // buffer does not have. getWidth and getHeight show them.
}

// The size is checked twice, once here and again when createEnd reallocates, so an oversized
// request is refused before any allocation.
id RasterImage::create_setWidth_Height(Class* type, id aZone, unsigned w, unsigned h) {
    auto* image = static_cast<RasterImage*>(CreateDrop_s::createBegin(type, aZone));
    image->setWidth_Height(w, h);
    return image->createEnd();
}

id RasterImage::createEnd() {
    if (isCustomizing()) {
        // Each picture made from the customization allocates its own pixels.
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    // `created` must be true before the call so that setWidth_Height allocates instead of only
    // recording. Zeroing the size first means nothing is treated as old content.
    unsigned w = width, h = height;
    width = height = 0;
    created = true;
    setWidth_Height(w, h);
    return CreateDrop::createEnd();
}

void RasterImage::setWidth_Height(unsigned w, unsigned h) {
    // sizeAllowed takes 64-bit sides, so w * h cannot overflow. For example, 16384 x 2048 is
    // exactly 2^25 pixels and is allowed; 16384 x 2049 is refused.
    if (!sizeAllowed(w, h))
        RAISE(InvalidArgument,
              "> image size %ux%u is beyond the limit of %u pixels a side and %lu in all\n", w, h,
              maxSide, static_cast<unsigned long>(maxPixels));
    if (!created) { // allocated at createEnd
        width = w;
        height = h;
        return;
    }
    // xcalloc zeroes the new pixels, so they are black (0). A 0 x N size still gets one element,
    // so `pixels` is never left null after creation.
    auto* grown =
        static_cast<uint32_t*>(xcalloc(std::max<size_t>(size_t{w} * h, 1), sizeof(uint32_t)));
    if (pixels) {
        // Rows are copied one at a time because old and new rows have different strides. For
        // example, going from 100x50 to 80x60 keeps 80 columns of the first 50 rows, and rows 50
        // to 59 stay black.
        unsigned keepW = std::min(w, width), keepH = std::min(h, height);
        for (unsigned y = 0; y < keepH; ++y)
            std::memcpy(grown + size_t{y} * w, pixels + size_t{y} * width,
                        keepW * sizeof(uint32_t));
        xfree(pixels);
    }
    pixels = grown;
    width = w;
    height = h;
}

// There is no size check here: the caller must pass a buffer of at least w * h entries. Setting
// `created` makes a later resize reallocate instead of only recording.
void RasterImage::adoptPixels(uint32_t* buffer, unsigned w, unsigned h) {
    if (pixels) xfree(pixels);
    pixels = buffer;
    width = w;
    height = h;
    created = true;
}

void RasterImage::drop() {
    // `pixels` is nulled before the parent's drop, so nothing is left pointing at freed memory.
    if (pixels) xfree(pixels);
    pixels = nullptr;
    CreateDrop::drop();
}

// ---- Colours ------------------------------------------------------------------------------

void RasterImage::registerColormap(id object) {
    // Any object that is not a Colormap, nil included, raises the warning and leaves the table
    // unchanged.
    auto* colormap = dynamic_cast<Colormap*>(object);
    if (!colormap) {
        RAISE(WarningMessage, "colormap is nil");
        return;
    }
    setColorTable(colormap->getMap(), colormap->colorsInUse());
}

void RasterImage::setColorTable(const uint32_t* table, unsigned n) {
    // At most 256 entries are copied. Entries from n upward keep whatever they held before; they
    // are zero unless set earlier.
    n = std::min(n, 256u);
    std::memcpy(colorTable, table, n * sizeof(uint32_t));
    tableSize = n;
}

// ---- Drawing ------------------------------------------------------------------------------

void RasterImage::span(int64_t y, int64_t xa, int64_t xb, uint32_t colour) {
    // Both ends are clipped to [0, width-1]. For example, xa = -5, xb = 3 on a 10-wide image fills
    // columns 0 to 3, and a span lying wholly off the image fills nothing.
    if (y < 0 || y >= height) return;
    if (xa > xb) std::swap(xa, xb);
    xa = std::max<int64_t>(xa, 0);
    xb = std::min<int64_t>(xb, int64_t{width} - 1);
    if (xa > xb) return;
    std::fill_n(pixels + static_cast<size_t>(y) * width + static_cast<size_t>(xa),
                static_cast<size_t>(xb - xa + 1), colour);
}

void RasterImage::fillRectangleX0_Y0_X1_Y1_Color(int x0, int y0, int x1, int y1, int color) {
    // The ranges are half-open, so clipping uses width, not width-1. For example, x0 = -3, x1 = 5
    // on a 4-wide image fills columns 0 to 3; if x1 <= x0, nothing is filled.
    int64_t xa = std::max(x0, 0), xb = std::min<int64_t>(x1, width);
    int64_t ya = std::max(y0, 0), yb = std::min<int64_t>(y1, height);
    if (xa >= xb || ya >= yb) return;
    // Indices wrap modulo 256, so 257 draws entry 1.
    uint32_t colour = colorTable[color & 0xFF];
    for (int64_t y = ya; y < yb; ++y)
        std::fill_n(pixels + static_cast<size_t>(y) * width + static_cast<size_t>(xa),
                    static_cast<size_t>(xb - xa), colour);
}

void RasterImage::eraseWithColor(int color) {
    std::fill_n(pixels, size_t{width} * height, colorTable[color & 0xFF]);
}

// One pixel per step along the longer axis; only the steps that can land in
// the image are walked, so far-away end points cost nothing.
void RasterImage::thinLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
    // When |dx| == |dy|, the line steps along x. The minor coordinate is t * dMinor / steps
    // rounded half up. For example, (0,0) to (4,2) sets (0,0), (1,1), (2,1), (3,2) and (4,2).
    int64_t dx = x1 - x0, dy = y1 - y0;
    bool alongX = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    int64_t major0 = alongX ? x0 : y0, dMajor = alongX ? dx : dy;
    int64_t minor0 = alongX ? y0 : x0, dMinor = alongX ? dy : dx;
    int64_t limit = alongX ? width : height;
    int64_t steps = dMajor < 0 ? -dMajor : dMajor;
    int64_t sign = dMajor < 0 ? -1 : 1;
    // Steps t with 0 <= major0 + sign * t < limit.
    int64_t tFirst = sign > 0 ? -major0 : major0 - (limit - 1);
    int64_t tLast = sign > 0 ? limit - 1 - major0 : major0;
    tFirst = std::max<int64_t>(tFirst, 0);
    tLast = std::min(tLast, steps);
    for (int64_t t = tFirst; t <= tLast; ++t) {
        int64_t minor = steps ? minor0 + static_cast<int64_t>(std::floor(
                                             static_cast<double>(t) * static_cast<double>(dMinor) /
                                                 static_cast<double>(steps) +
                                             0.5))
                              : minor0;
        int64_t major = major0 + sign * t;
        int64_t x = alongX ? major : minor, y = alongX ? minor : major;
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = colour;
    }
}

// A square pen swept along the segment covers the convex hull of the pen's
// corners at both ends; each row of the image is cut against it.
void RasterImage::thickLine(double x0, double y0, double x1, double y1, int64_t pen,
                            uint32_t colour) {
    // Integer division splits the pen around the point. A pen of 4 gives offsets -1 to 2; a pen of
    // 3 gives -1 to 1.
    double lo = -static_cast<double>((pen - 1) / 2), hi = static_cast<double>(pen / 2);
    double px[8], py[8];
    // Corners 0 to 3 belong to the start point and 4 to 7 to the end point. Bit 0 picks the x
    // offset and bit 1 the y offset.
    for (int i = 0; i < 8; ++i) {
        px[i] = (i < 4 ? x0 : x1) + ((i & 1) ? hi : lo);
        py[i] = (i < 4 ? y0 : y1) + ((i & 2) ? hi : lo);
    }
    double top = std::min(y0, y1) + lo, bottom = std::max(y0, y1) + hi;
    int64_t yFirst = std::max<int64_t>(static_cast<int64_t>(std::ceil(top)), 0);
    int64_t yLast =
        std::min<int64_t>(static_cast<int64_t>(std::floor(bottom)), int64_t{height} - 1);
    for (int64_t y = yFirst; y <= yLast; ++y) {
        double row = static_cast<double>(y), left = HUGE_VAL, right = -HUGE_VAL;
        // All 28 segments between corners lie inside the hull, and the hull's edges are among
        // them. So the smallest and largest crossings with the row give exactly the hull's extent
        // there.
        for (int i = 0; i < 8; ++i)
            for (int j = i + 1; j < 8; ++j) {
                double ya = py[i], yb = py[j];
                if (row < std::min(ya, yb) || row > std::max(ya, yb)) continue;
                // A horizontal segment lying on the row contributes both of its ends.
                if (ya == yb) {
                    left = std::min({left, px[i], px[j]});
                    right = std::max({right, px[i], px[j]});
                } else {
                    double x = px[i] + (row - ya) * (px[j] - px[i]) / (yb - ya);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        if (left > right) continue;
        // The 1e-9 slack keeps edges that land on whole pixels, despite rounding error in the
        // division above.
        span(y, static_cast<int64_t>(std::ceil(left - 1e-9)),
             static_cast<int64_t>(std::floor(right + 1e-9)), colour);
    }
}

void RasterImage::lineX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                              int color) {
    uint32_t colour = colorTable[color & 0xFF];
    if (penWidth <= 1)
        thinLine(x0, y0, x1, y1, colour);
    else
        thickLine(x0, y0, x1, y1, penWidth, colour);
}

void RasterImage::rectangleX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                                   int color) {
    // Each corner is drawn twice, once by each side meeting there, in the same colour.
    lineX0_Y0_X1_Y1_Width_Color(x0, y0, x1, y0, penWidth, color);
    lineX0_Y0_X1_Y1_Width_Color(x1, y0, x1, y1, penWidth, color);
    lineX0_Y0_X1_Y1_Width_Color(x1, y1, x0, y1, penWidth, color);
    lineX0_Y0_X1_Y1_Width_Color(x0, y1, x0, y0, penWidth, color);
}

// Row by row: in each row the outline runs, on either side, from the inner
// edge of the pen's band (taken half a row further out) to the outer edge
// (half a row further in), so that steep parts stay connected.
void RasterImage::ellipseX0_Y0_X1_Y1_Width_Color(int x0, int y0, int x1, int y1, int penWidth,
                                                 int color) {
    uint32_t colour = colorTable[color & 0xFF];
    double left = std::min(x0, x1), right = std::max(x0, x1);
    double top = std::min(y0, y1), bottom = std::max(y0, y1);
    double cx = (left + right) / 2, cy = (top + bottom) / 2;
    double a = (right - left) / 2, b = (bottom - top) / 2;
    double pen = std::max(penWidth, 1);
    // If the pen is wider than a radius, ai or bi drops to 0 or below. halfWidth then returns 0,
    // and the ellipse is filled.
    double ai = a - (pen - 1), bi = b - (pen - 1); // the band's inner ellipse
    auto halfWidth = [](double ra, double rb, double d) {
        if (ra <= 0 || rb <= 0 || d >= rb) return 0.0;
        double q = d / rb;
        return ra * std::sqrt(1 - q * q);
    };
    int64_t yFirst = std::max<int64_t>(static_cast<int64_t>(top), 0);
    int64_t yLast = std::min<int64_t>(static_cast<int64_t>(bottom), int64_t{height} - 1);
    for (int64_t y = yFirst; y <= yLast; ++y) {
        double d = std::fabs(static_cast<double>(y) - cy);
        // A box of height 0 gives b = 0, so the whole width is drawn as one row. For example, in
        // the box (0,0)-(10,10) with pen 1, row 0 has d = 5, outer = halfWidth(5,5,4.5) ≈ 2.18 and
        // inner = 0, so it fills columns 3 to 7.
        double outer = b < 0.5 ? a : halfWidth(a, b, std::max(d - 0.5, 0.0));
        double inner = halfWidth(ai, bi, d + 0.5);
        if (inner > outer) inner = outer;
        int64_t r1 = static_cast<int64_t>(std::floor(cx + outer + 1e-9));
        // r0 is kept no greater than r1, and l1 no less than l0, so each side's span is in order
        // and includes the outermost pixel.
        int64_t r0 = std::min(static_cast<int64_t>(std::ceil(cx + inner - 1e-9)), r1);
        int64_t l0 = static_cast<int64_t>(std::ceil(cx - outer - 1e-9));
        int64_t l1 = std::max(static_cast<int64_t>(std::floor(cx - inner + 1e-9)), l0);
        span(y, r0, r1, colour);
        span(y, l0, l1, colour);
    }
}

void RasterImage::drawImage_X_Y(id object, int x, int y) {
    auto* source = dynamic_cast<RasterImage*>(object);
    if (!source || !source->pixels) return;
    // sx0 to sx1 are the source columns that land inside this image. For example, x = -3 with a
    // 10-wide source and a 5-wide destination copies source columns 3 to 7 onto columns 0 to 4.
    int64_t sx0 = std::max<int64_t>(0, -int64_t{x}), sy0 = std::max<int64_t>(0, -int64_t{y});
    int64_t sx1 = std::min<int64_t>(source->width, int64_t{width} - x);
    int64_t sy1 = std::min<int64_t>(source->height, int64_t{height} - y);
    if (sx0 >= sx1 || sy0 >= sy1) return;
    size_t n = static_cast<size_t>(sx1 - sx0) * sizeof(uint32_t);
    // Rows in the order that keeps an overlapping copy onto itself intact.
    bool upward = source == this && y > 0;
    for (int64_t i = 0; i < sy1 - sy0; ++i) {
        int64_t sy = upward ? sy1 - 1 - i : sy0 + i;
        std::memmove(
            pixels + static_cast<size_t>(sy + y) * width + static_cast<size_t>(sx0 + x),
            source->pixels + static_cast<size_t>(sy) * source->width + static_cast<size_t>(sx0), n);
    }
}

unsigned RasterImage::pixelAtX_Y(int x, int y) const {
    // The unsigned cast turns negative coordinates into huge values, so one comparison rejects
    // both ends.
    if (static_cast<unsigned>(x) >= width || static_cast<unsigned>(y) >= height) return 0;
    return pixels[static_cast<size_t>(y) * width + static_cast<unsigned>(x)];
}

void RasterImage::save(const char* path) {
    // Per its declaration, savePngFile raises PixmapError on failure, where writeTo returns false
    // instead.
    savePngFile(path, pixels, width, height, colorTable, tableSize);
}

bool RasterImage::writeTo(const char* path) const {
    std::FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file) return false;
    bool written =
        writePng(file, pixels, width, height, colorTable, tableSize) == PngWriteStatus::Ok;
    // fclose runs even when the write failed, and the result is true only if both the write and
    // the close succeeded.
    return std::fclose(file) == 0 && written;
}

} // namespace cohort
