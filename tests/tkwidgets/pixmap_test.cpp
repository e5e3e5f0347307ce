// Pixmaps from PNG files of every colour type: palettes in order of first
// appearance, true colour beyond 256 colours, grey read as grey, drawing
// into an image, saving, and the reports of bad files.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "PngTestSupport.h"
#include "TestSupport.h"
#include "defobj/Zone.h"
#include "objectbase/Probe.h"
#include "tkwidgets/Pixmap.h"
#include "drawing/RasterImage.h"
#include "tkwidgets/TkInterp.h"

using namespace cohort;
using test::PngLayout;

namespace {

// Every test starts with the foundation up; pictures are written to scratch files and loaded
// through Pixmap's directory and file settings.
class PixmapTest : public ::testing::Test {
  protected:
    void SetUp() override { test::ensureFoundation(); }

    // Writes the layout as `name` in the scratch directory and loads it.
    Pixmap* load(const PngLayout& layout, const std::string& name = "picture.png") {
        std::string path = test::scratchPath(name);
        test::writePngFile(path, layout);
        // Splits the scratch path back into a directory and a file name, because Pixmap takes them
        // separately.
        return loadFile(std::filesystem::path(path).parent_path().string().c_str(), name.c_str());
    }
    static Pixmap* loadFile(const char* directory, const char* file) {
        auto* p = createBegin<Pixmap>(globalZone);
        p->setDirectory(directory);
        p->setFile(file);
        return createEnd(p);
    }
    // Reads a pixel of the pixmap's own image as 0xRRGGBB.
    static uint32_t at(Pixmap* p, int x, int y) { return p->getImage()->pixelAtX_Y(x, y); }
};

TEST_F(PixmapTest, RgbColoursBecomeAPaletteInOrderOfFirstAppearance) {
    // The layout fields are width 4, height 2, PNG colour type 2 (RGB), bit depth 8, not
    // interlaced, then rows and palette. Each row holds 4 pixels of 3 bytes.
    PngLayout layout{4, 2, 2, 8, false, {}, {}};
    layout.rows = {{9, 9, 9, 1, 2, 3, 9, 9, 9, 1, 2, 3}, {200, 0, 0, 1, 2, 3, 9, 9, 9, 200, 0, 0}};
    Pixmap* p = load(layout);
    EXPECT_EQ(p->getWidth(), 4u);
    EXPECT_EQ(p->getHeight(), 2u);
    // Three distinct colours occur, so there are 3 entries. (9,9,9) comes first, from row 0, then
    // (1,2,3), then (200,0,0), which first appears in row 1.
    ASSERT_EQ(p->palette_size, 3u);
    const uint8_t expected[3][3] = {{9, 9, 9}, {1, 2, 3}, {200, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p->palette[i][k], expected[i][k]);
    // Pixel (0,1) is 200,0,0, which is 0xC80000.
    EXPECT_EQ(at(p, 0, 1), 0xC80000u);
    EXPECT_EQ(at(p, 1, 1), 0x010203u);

    // Drawn into an image (clipped), then saved and read back.
    auto* image = static_cast<RasterImage*>(RasterImage::create_setWidth_Height(
        creationClass(RasterImage::classRecord()), globalZone, 5, 3));
    p->setRaster(image);
    // The 4x2 picture drawn at (2,2) on a 5x3 image keeps only its row 0, pixels 0 to 2, at image
    // x 2 to 4. Everything else is clipped, so row 1 above stays black.
    p->drawX_Y(2, 2);
    EXPECT_EQ(image->pixelAtX_Y(2, 2), 0x090909u);
    EXPECT_EQ(image->pixelAtX_Y(4, 2), 0x090909u);
    EXPECT_EQ(image->pixelAtX_Y(2, 1), 0u);
    std::string out = test::scratchPath("saved.png");
    p->save(out.c_str());
    test::Decoded d = test::decodePngFile(out);
    // The palette fits, so the file is saved indexed (colour type 3). Pixel (3,1) is the last
    // pixel of row 1, (200,0,0).
    EXPECT_EQ(d.colorType, 3);
    EXPECT_EQ(d.at(3, 1), 0xC80000u);
    image->drop();
    p->drop();
}

// More than 256 colours cannot be told apart by a byte index: the picture
// keeps its true colours instead of wrong ones.
TEST_F(PixmapTest, MoreThan256ColoursStayTrueColour) {
    // 300 pixels per row: red is the low byte of x, green the high byte and blue the row number,
    // so every pixel of a row is different.
    PngLayout layout{300, 2, 2, 8, false, {}, {}};
    for (unsigned y = 0; y < 2; ++y) {
        std::vector<uint8_t> row;
        for (unsigned x = 0; x < 300; ++x)
            row.insert(row.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8),
                                   static_cast<uint8_t>(y)});
        layout.rows.push_back(row);
    }
    Pixmap* p = load(layout);
    // A palette size of 0 marks a pixmap kept in true colour.
    EXPECT_EQ(p->palette_size, 0u);
    for (int x : {0, 255, 256, 299})
        EXPECT_EQ(at(p, x, 1), (uint32_t(x & 0xFF) << 16) | (uint32_t(x >> 8) << 8) | 1u) << x;
    std::string out = test::scratchPath("truecolour.png");
    p->save(out.c_str());
    test::Decoded d = test::decodePngFile(out);
    EXPECT_EQ(d.colorType, 2);
    // x 299 is 0x12B, so red is 0x2B, green 0x01 and blue 0 for row 0, giving 0x2B0100.
    EXPECT_EQ(d.at(299, 0), 0x2B0100u);
    p->drop();
}

TEST_F(PixmapTest, EveryColourTypeAndDepthReadsRight) {
    // Every layout is 3 wide and 2 high, followed by colour type, depth, interlace, rows and
    // palette bytes. Only row 1 is checked.
    struct Case {
        const char* what;
        PngLayout layout;
        uint32_t pixel[3]; // pixels 0, 1 and 2 of row 1
    } const cases[] = {
        {"grey 8",
         {3, 2, 0, 8, false, {{0, 0, 0}, {0x10, 0x80, 0xFF}}, {}},
         {0x101010, 0x808080, 0xFFFFFF}},
        {"grey 1", {3, 2, 0, 1, false, {{0}, {0xA0}}, {}}, {0xFFFFFF, 0, 0xFFFFFF}},
        {"grey 2", {3, 2, 0, 2, false, {{0}, {0x1B}}, {}}, {0, 0x555555, 0xAAAAAA}},
        {"grey 4", {3, 2, 0, 4, false, {{0, 0}, {0xF7, 0x30}}, {}}, {0xFFFFFF, 0x777777, 0x333333}},
        {"grey 16",
         {3, 2, 0, 16, false, {std::vector<uint8_t>(6), {0x12, 0x34, 0x80, 0, 0xFF, 0xFF}}, {}},
         {0x121212, 0x808080, 0xFFFFFF}},
        {"grey+alpha",
         {3, 2, 4, 8, false, {std::vector<uint8_t>(6), {0x20, 0, 0x40, 0x80, 0x60, 0xFF}}, {}},
         {0x202020, 0x404040, 0x606060}},
        {"rgba",
         {3,
          2,
          6,
          8,
          false,
          {std::vector<uint8_t>(12), {1, 2, 3, 0, 4, 5, 6, 9, 7, 8, 9, 255}},
          {}},
         {0x010203, 0x040506, 0x070809}},
        {"rgb 16",
         {3,
          2,
          2,
          16,
          false,
          {std::vector<uint8_t>(18), {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0}},
          {}},
         {0x010203, 0x040506, 0x070809}},
        {"palette 2",
         {3, 2, 3, 2, false, {{0}, {0x24}}, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
         {0x0A141E, 0x46505A, 0x28323C}},
        {"palette 8 interlaced",
         {3, 2, 3, 8, true, {{0, 0, 0}, {1, 0, 1}}, {1, 1, 1, 2, 2, 2}},
         {0x020202, 0x010101, 0x020202}},
    };
    // Worked cases from the table. In grey 1, 0xA0 is bits 1,0,1, so white, black, white. In grey
    // 2, 0x1B splits into 0,1,2, scaled to 0, 0x55, 0xAA. In palette 2, 0x24 splits into indices
    // 0,2,1, giving (10,20,30), (70,80,90), (40,50,60). Alpha is dropped, and 16-bit samples keep
    // their high byte.
    for (const Case& c : cases) {
        Pixmap* p = load(c.layout);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(at(p, x, 1), c.pixel[x]) << c.what << " pixel " << x;
        p->drop();
    }
}

// A PNG file of `width` x `height` without its rows.
std::string headerOnly(uint32_t width, uint32_t height) {
    // The PNG signature, then an IHDR chunk: length 13, the type, then width and height
    // big-endian, depth, colour type, and three zero bytes for compression, filter and interlace.
    std::string s("\x89PNG\r\n\x1a\n", 8);
    unsigned char chunk[17] = {'I', 'H', 'D', 'R'};
    for (int i = 0; i < 4; ++i) {
        chunk[4 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        chunk[8 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    chunk[12] = 8; // depth
    chunk[13] = 2; // RGB
    s += std::string("\0\0\0\x0d", 4) + std::string(reinterpret_cast<char*>(chunk), 17);
    // The CRC covers the chunk type and data but not the length, as PNG requires.
    uLong crc = crc32(0, chunk, 17);
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>(crc >> (24 - 8 * i));
    // An empty IDAT: the header is read whole, the rows are missing.
    s += std::string("\0\0\0\0IDAT", 8);
    // The empty IDAT's CRC covers only its type, since it has no data.
    crc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>(crc >> (24 - 8 * i));
    return s;
}

TEST_F(PixmapTest, BadFilesAreReportedAndStop) {
    std::string dir = std::filesystem::path(test::scratchPath("x")).parent_path().string();
    // Writes raw bytes, whether they form a PNG or not, into the scratch directory.
    auto write = [&](const char* name, const std::string& bytes) {
        FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    write("short.png", "\x89PNG");
    write("text.png", "not a picture at all");
    // The file has a full header and no rows, so reading must fail once the rows are needed.
    write("truncated.png", headerOnly(4, 4));
    // Both sizes must be refused as too large. The second shows that a width alone, with height 1,
    // is enough.
    write("huge.png", headerOnly(100000, 100000));
    write("wide.png", headerOnly(20000, 1));
    // At depth 4, the bytes 0x01 and 0xF0 hold the indices 0, 1, 15 and 0, while the 6 palette
    // bytes give only 2 colours.
    PngLayout bad{4, 1, 3, 4, false, {{0x01, 0xF0}}, {1, 2, 3, 4, 5, 6}}; // index 15 of 2
    test::writePngFile(dir + "/badindex.png", bad);

    EXPECT_DEATH(loadFile(dir.c_str(), "absent.png"),
                 "MissingFiles.*\n.*Cannot open " + dir + "/absent.png");
    // A trailing slash on the directory still yields a single slash in the reported path.
    EXPECT_DEATH(loadFile((dir + "/").c_str(), "absent.png"), "Cannot open " + dir + "/absent.png");
    EXPECT_DEATH(loadFile(dir.c_str(), "short.png"), "MissingFiles.*\n.*Short read of short.png");
    EXPECT_DEATH(loadFile(dir.c_str(), "text.png"), "text.png is not a PNG file");
    EXPECT_DEATH(loadFile(dir.c_str(), "truncated.png"),
                 "PixmapError.*\n.*Problem reading PNG file `truncated.png'");
    EXPECT_DEATH(loadFile(dir.c_str(), "huge.png"), "PixmapError.*\n.*`huge.png' is larger than");
    EXPECT_DEATH(loadFile(dir.c_str(), "wide.png"), "`wide.png' is larger than");
    EXPECT_DEATH(loadFile(dir.c_str(), "badindex.png"), "PaletteError.*\n.*index 15, beyond");
    if (!globalTkInterpWithTk()) { // a run of every test in one process may have Tk up
        // A Pixmap given no file must stop with "needs the GUI" while Tk is down.
        EXPECT_DEATH(createEnd(createBegin<Pixmap>(globalZone)), "PixmapError.*\n.*needs the GUI");
    }
}

// A raster holds its image and hands it out with getRasterImage.
class ImageHolder : public CreateDrop {
    // Lets setRaster be handed an object other than a RasterImage that answers getRasterImage.
    COHORT_CLASS(ImageHolder, CreateDrop)

    RasterImage* image = nullptr;
    RasterImage* getRasterImage() { return image; }
};
// Registers getRasterImage as a message of ImageHolder, so it can be reached by message.
COHORT_DEFINE_CLASS(ImageHolder) {
    c.method<&ImageHolder::getRasterImage>("getRasterImage");
}

TEST_F(PixmapTest, DrawsIntoTheImageARasterHandsOut) {
    PngLayout layout{1, 1, 0, 8, false, {{7}}, {}};
    Pixmap* p = load(layout);
    auto* holder = create<ImageHolder>(globalZone);
    holder->image = static_cast<RasterImage*>(RasterImage::create_setWidth_Height(
        creationClass(RasterImage::classRecord()), globalZone, 2, 2));
    p->setRaster(holder);
    // The 1x1 grey-7 picture drawn at (1,0) must land in the image the holder hands out.
    p->drawX_Y(1, 0);
    EXPECT_EQ(holder->image->pixelAtX_Y(1, 0), 0x070707u);
    holder->image->drop();
    holder->drop();
    p->drop();
}

TEST_F(PixmapTest, DrawingWithoutARasterImageIsRefused) {
    PngLayout layout{1, 1, 0, 8, false, {{7}}, {}};
    Pixmap* p = load(layout);
    // With no raster set at all, drawing stops with InvalidArgument.
    EXPECT_DEATH(p->drawX_Y(0, 0), "InvalidArgument.*\n.*no raster image");
    p->setRaster(p); // not a raster
    EXPECT_DEATH(p->drawX_Y(0, 0), "no raster image");
    p->drop();
}

// Probes write variables from text: a text they set is theirs to allocate,
// and sizes the drawing relies on are not open to them.
TEST_F(PixmapTest, VariablesProbesCanSetCannotBreakIt) {
    PngLayout layout{1, 1, 0, 8, false, {{7}}, {}};
    Pixmap* p = load(layout);
    for (const char* name : {"filename", "directory"}) {
        auto* probe = createBegin<VarProbe>(globalZone);
        probe->setProbedClass(Pixmap::classRecord());
        probe->setProbedVariable(name);
        probe = static_cast<VarProbe*>(probe->createEnd());
        // Reads the pixmap's current text pointer through its ivar address before the probe
        // writes, so the test can free it afterwards.
        char* own = *static_cast<char**>(ivarAddress(p, name));
        EXPECT_TRUE(probe->setData_ToString(p, "set-by-a-probe"));
        xfree(own); // the probe leaves the text it replaces alone
        probe->drop();
    }
    p->drop(); // frees the probe's texts without complaint
    // None of these size or buffer variables may be registered on RasterImage, so no probe can
    // find or rewrite them.
    for (const char* name : {"width", "height", "tableSize", "pixels"})
        EXPECT_EQ(RasterImage::classRecord()->findIvar(name), nullptr) << name;
}

} // namespace
