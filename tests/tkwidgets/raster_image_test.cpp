// The off-screen image: drawing by colour index, clipping of every
// operation whatever the coordinates, resizing, and saving as PNG.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "PngTestSupport.h"
#include "TestSupport.h"
#include "TkTestSupport.h"
#include "drawing/RasterImage.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// Each test starts with a 10x8 image. Indices 0 to 3 of its colour table are Black, Red, Green and
// Blue.
class RasterImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureFoundation();
        image = make(10, 8);
    }
    void TearDown() override { image->drop(); }

    static RasterImage* make(unsigned w, unsigned h) {
        auto* r = static_cast<RasterImage*>(RasterImage::create_setWidth_Height(
            creationClass(RasterImage::classRecord()), globalZone, w, h));
        // The order sets the meaning of drawing colours: index 1 draws Red and index 3 draws Blue,
        // as the tests below assume.
        const uint32_t table[] = {Black, Red, Green, Blue};
        r->setColorTable(table, 4);
        return r;
    }

    // The image as rows of '.' (black) and colour letters.
    std::vector<std::string> picture() const {
        std::vector<std::string> rows;
        for (unsigned y = 0; y < image->getHeight(); ++y) {
            std::string row;
            for (unsigned x = 0; x < image->getWidth(); ++x) {
                uint32_t p = image->pixelAtX_Y(static_cast<int>(x), static_cast<int>(y));
                // '?' marks any pixel whose value is none of the four table colours.
                row += p == Black ? '.' : p == Red ? 'r' : p == Green ? 'g' : p == Blue ? 'b' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    unsigned count(uint32_t colour) const {
        unsigned n = 0;
        for (unsigned y = 0; y < image->getHeight(); ++y)
            for (unsigned x = 0; x < image->getWidth(); ++x)
                n += image->pixelAtX_Y(static_cast<int>(x), static_cast<int>(y)) == colour;
        return n;
    }

    RasterImage* image = nullptr;
};

TEST_F(RasterImageTest, PointsInsideDrawAndOutsideChangeNothing) {
    image->drawPointX_Y_Color(9, 7, 1);
    // 258 keeps the low byte 2, so it draws Green.
    image->drawPointX_Y_Color(0, 0, 256 + 2); // only the low 8 bits count
    EXPECT_EQ(image->pixelAtX_Y(9, 7), Red);
    EXPECT_EQ(image->pixelAtX_Y(0, 0), Green);
    // Points just past each edge and at the int extremes must all be dropped, so no Blue appears.
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {10, 0}, {0, 8}, {-1, 0}, {0, -1}, {INT_MIN, INT_MIN}, {INT_MAX, 3}})
        image->drawPointX_Y_Color(x, y, 3);
    EXPECT_EQ(count(Blue), 0u);
}

TEST_F(RasterImageTest, FilledRectanglesAreHalfOpenAndClipped) {
    // The second corner is exclusive. (2,1)-(5,3) fills x 2..4 and y 1..2, 6 pixels. (-3,-2)-(2,1)
    // clips to x 0..1 on y 0, 2 pixels. (8,6)-(50,50) clips to 2x2, 4 pixels. The int extremes
    // cover all 80.
    struct Case {
        int x0, y0, x1, y1;
        unsigned filled;
    } const cases[] = {
        {2, 1, 5, 3, 6},   // 3 x 2
        {-3, -2, 2, 1, 2}, // shortened at the left and top
        {8, 6, 50, 50, 4}, // cut at the right and bottom
        {10, 0, 20, 8, 0}, // starts beyond the right edge
        {-5, 0, 0, 8, 0},  // ends before the left edge
        {4, 4, 2, 6, 0},   // empty
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 80},
    };
    for (const Case& c : cases) {
        image->eraseWithColor(0);
        image->fillRectangleX0_Y0_X1_Y1_Color(c.x0, c.y0, c.x1, c.y1, 1);
        EXPECT_EQ(count(Red), c.filled) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
    image->eraseWithColor(0);
    image->fillRectangleX0_Y0_X1_Y1_Color(2, 1, 5, 3, 1);
    // Row 1 shows x 2 to 4 filled, and the empty row 3 shows that y1 = 3 is left out.
    EXPECT_EQ(picture()[1], "..rrr.....");
    EXPECT_EQ(picture()[3], "..........");
}

TEST_F(RasterImageTest, LinesAndRectangleOutlinesIncludeTheirCorners) {
    // Lines include both end points. (1,1)-(4,4) sets exactly 4 pixels, and (9,0)-(6,0), drawn
    // right to left, sets x 6 to 9.
    image->lineX0_Y0_X1_Y1_Width_Color(1, 1, 4, 4, 1, 1);
    image->lineX0_Y0_X1_Y1_Width_Color(9, 0, 6, 0, 0, 2); // a width below 1 draws 1
    EXPECT_EQ(picture()[0], "......gggg");
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(image->pixelAtX_Y(i, i), Red);
    EXPECT_EQ(count(Red), 4u);

    image->eraseWithColor(0);
    // Outline corners (1,1) and (5,4) are both drawn, so the outline is 5 wide and 4 high, unlike
    // a filled rectangle's exclusive corner.
    image->rectangleX0_Y0_X1_Y1_Width_Color(1, 1, 5, 4, 1, 3);
    EXPECT_EQ(picture(),
              (std::vector<std::string>{"..........", ".bbbbb....", ".b...b....", ".b...b....",
                                        ".bbbbb....", "..........", "..........", ".........."}));
    image->eraseWithColor(0);
    // The 3-pixel pen spreads one pixel to each side. The line from x 2 to 7 on row 4 becomes x 1
    // to 8 on rows 3 to 5.
    image->lineX0_Y0_X1_Y1_Width_Color(2, 4, 7, 4, 3, 1); // a 3-pixel pen
    EXPECT_EQ(picture()[2], "..........");
    for (int y = 3; y <= 5; ++y)
        EXPECT_EQ(picture()[static_cast<size_t>(y)], ".rrrrrrrr.") << y;
}

TEST_F(RasterImageTest, EllipseOutlineIsClosedSymmetricAndHollow) {
    // Swaps a 40x30 image into the fixture's slot so that picture() reads it. It is swapped back
    // before being dropped, so TearDown still drops the original.
    RasterImage* big = make(40, 30);
    std::swap(image, big);
    // The box (2,3)-(32,23) has its centre at (17,13), so the column mirror of x is 34 - x and the
    // row mirror of y is 26 - y.
    image->ellipseX0_Y0_X1_Y1_Width_Color(2, 3, 32, 23, 1, 1);
    auto rows = picture();
    // Extremes of the box are touched, the centre is not.
    EXPECT_EQ(image->pixelAtX_Y(17, 3), Red);
    EXPECT_EQ(image->pixelAtX_Y(17, 23), Red);
    EXPECT_EQ(image->pixelAtX_Y(2, 13), Red);
    EXPECT_EQ(image->pixelAtX_Y(32, 13), Red);
    EXPECT_EQ(image->pixelAtX_Y(17, 13), Black);
    for (int y = 0; y < 30; ++y) {
        const std::string& row = rows[static_cast<size_t>(y)];
        bool inside = y >= 3 && y <= 23;
        EXPECT_EQ(row.find('r') != std::string::npos, inside) << y;
        if (!inside) continue;
        // Mirror images left to right about x = 17, and top to bottom.
        for (int x = 0; x <= 17; ++x)
            EXPECT_EQ(row[static_cast<size_t>(x)], row[static_cast<size_t>(34 - x)])
                << x << "," << y;
        EXPECT_EQ(row, rows[static_cast<size_t>(26 - y)]);
        // Every row of the box has outline on both sides of the centre.
        EXPECT_NE(row.substr(0, 18).find('r'), std::string::npos) << y;
    }
    image->eraseWithColor(0);
    image->ellipseX0_Y0_X1_Y1_Width_Color(2, 3, 32, 23, 4, 2);
    // At x 17 a width-4 outline fills rows 3 to 6 inward from the top edge.
    EXPECT_EQ(image->pixelAtX_Y(17, 6), Green); // within 4 pixels of the top
    EXPECT_EQ(image->pixelAtX_Y(17, 7), Black);
    std::swap(image, big);
    big->drop();
}

// Coordinates and pens from text can be anything: every shape stays in the
// buffer (ASan checks each store) and far-away parts cost nothing.
TEST_F(RasterImageTest, PenDrawingWithWildCoordinatesStaysInside) {
    // Every pair of these values, from the int extremes to just beyond the 10x8 image, is tried
    // with pens of up to a million, for lines, ellipses and outlines.
    const int wild[] = {INT_MIN, -1000000000, -7, 0, 5, 9, 11, 1000000000, INT_MAX};
    for (int a : wild)
        for (int b : wild)
            for (int pen : {1, 3, 1000000}) {
                image->lineX0_Y0_X1_Y1_Width_Color(a, b, b, a, pen, 1);
                image->lineX0_Y0_X1_Y1_Width_Color(a, 3, b, 4, pen, 2);
                image->ellipseX0_Y0_X1_Y1_Width_Color(a, b, b, a, pen, 3);
                image->rectangleX0_Y0_X1_Y1_Width_Color(a, b, b, a, pen, 1);
            }
    // After all that, a line from INT_MIN to INT_MAX on row 4 must still cover the 10 pixels of
    // that row.
    image->lineX0_Y0_X1_Y1_Width_Color(INT_MIN, 4, INT_MAX, 4, 1, 3);
    EXPECT_EQ(picture()[4], "bbbbbbbbbb");
}

TEST_F(RasterImageTest, ImagesCopyClippedAndOntoThemselves) {
    RasterImage* stamp = make(3, 2);
    stamp->eraseWithColor(1);
    stamp->drawPointX_Y_Color(0, 0, 2);
    // The 3x2 stamp is green at (0,0) and red elsewhere. At (-1,7) only its top row's x 1..2 land,
    // at image x 0..1. At (8,-1) only its bottom row's x 0..1 land, at image x 8..9. The far and
    // null draws change nothing, which leaves 4 red pixels.
    image->drawImage_X_Y(stamp, -1, 7);
    image->drawImage_X_Y(stamp, 8, -1);
    image->drawImage_X_Y(stamp, INT_MAX, INT_MIN);
    image->drawImage_X_Y(nullptr, 0, 0);
    EXPECT_EQ(picture()[0], "........rr");
    EXPECT_EQ(picture()[7], "rr........");
    EXPECT_EQ(count(Red), 4u);
    stamp->drop();

    image->eraseWithColor(0);
    image->fillRectangleX0_Y0_X1_Y1_Color(0, 0, 2, 2, 3);
    // The result must equal a copy of the unchanged source: the 2x2 blue block at (0,0) plus a
    // second block at (1,1), with no blue carried further along the diagonal.
    image->drawImage_X_Y(image, 1, 1);
    EXPECT_EQ(picture()[0], "bb........");
    EXPECT_EQ(picture()[1], "bbb.......");
    EXPECT_EQ(picture()[2], ".bb.......");
}

TEST_F(RasterImageTest, ResizingKeepsTheTopLeftAndRefusesHugeSizes) {
    image->drawPointX_Y_Color(1, 1, 1);
    image->drawPointX_Y_Color(9, 7, 1);
    // Resizing to 20x3 keeps (1,1) and loses (9,7), which lies below the new height of 3.
    image->setWidth_Height(20, 3);
    EXPECT_EQ(image->getWidth(), 20u);
    EXPECT_EQ(image->pixelAtX_Y(1, 1), Red);
    EXPECT_EQ(count(Red), 1u);
    // A 100000 width alone and a 16384x16384 area, whose sides are each smaller, must both be
    // refused.
    EXPECT_DEATH(image->setWidth_Height(100000, 1), "InvalidArgument.*\n.*100000x1 is beyond");
    EXPECT_DEATH(image->setWidth_Height(16384, 16384), "beyond the limit");
}

TEST_F(RasterImageTest, SavesPaletteOrRgbAsTheColoursRequire) {
    // Red on x 0..4 of every row plus one blue point uses only table colours, so the save is
    // indexed (colour type 3).
    image->fillRectangleX0_Y0_X1_Y1_Color(0, 0, 5, 8, 1);
    image->drawPointX_Y_Color(7, 2, 3);
    std::string path = test::scratchPath("palette.png");
    image->save(path.c_str());
    test::Decoded d = test::decodePngFile(path);
    EXPECT_EQ(d.colorType, 3);
    ASSERT_EQ(d.width, 10u);
    ASSERT_EQ(d.height, 8u);
    // x 4 is the last filled column and x 5 the first unfilled one.
    EXPECT_EQ(d.at(4, 7), Red);
    EXPECT_EQ(d.at(5, 7), Black);
    EXPECT_EQ(d.at(7, 2), Blue);

    // A colour the table does not hold (copied in from another picture).
    RasterImage* other = make(1, 1);
    const uint32_t grey = 0x808080;
    other->setColorTable(&grey, 1);
    other->eraseWithColor(0);
    // The copied grey is not in this image's table, so the next save must use RGB (colour type 2)
    // and keep both the grey and the table colours.
    image->drawImage_X_Y(other, 9, 7);
    image->save(path.c_str());
    d = test::decodePngFile(path);
    EXPECT_EQ(d.colorType, 2);
    EXPECT_EQ(d.at(9, 7), grey);
    EXPECT_EQ(d.at(7, 2), Blue);
    other->drop();

    // A path in a directory that does not exist stops with a PixmapError naming that path.
    EXPECT_DEATH(image->save("/no/such/dir/x.png"),
                 "PixmapError.*\n.*Cannot open output pixmap file: /no/such/dir/x.png");
}

} // namespace
