// Colormaps: colour names and components to device colours, the errors of
// indices set twice or read unset, and the next free colour.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "drawing/Colormap.h"

using namespace cohort;

namespace {

// Each test gets a fresh Colormap in globalZone once the foundation is up, and drops it in
// TearDown.
class ColormapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureFoundation();
        map = create<Colormap>(globalZone);
    }
    void TearDown() override { map->drop(); }
    Colormap* map = nullptr;
};

TEST_F(ColormapTest, ComponentsAndNamesGiveDeviceColours) {
    EXPECT_TRUE(map->setColor_ToRed_Green_Blue(0, 1.0, 0.5, 0.0));
    // The expectation maps components 1.0, 0.5 and 0.0 to the bytes 0xFF, 0x80 and 0x00, with red
    // in the high byte.
    EXPECT_EQ(map->pixelValue(0), 0xFF8000u);
    EXPECT_TRUE(map->setColor_ToRed_Green_Blue(1, -0.2, 0.999, 2.0)); // negative: 255 too
    EXPECT_EQ(map->pixelValue(1), 0xFFFFFFu);
    EXPECT_TRUE(map->setColor_ToGrey(2, 0.25));
    // Grey 0.25 is expected as 0x40 in each of the three channels.
    EXPECT_EQ(map->pixelValue(2), 0x404040u);
    EXPECT_EQ(map->getWhite(), 0xFFFFFFu);
    EXPECT_EQ(map->getBlack(), 0u);

    struct Case {
        const char* name;
        uint32_t pixel;
    } const names[] = {
        {"#f00", 0xF00000},        {"#ff8000", 0xFF8000},
        {"#123456789", 0x124578},  {"#ffff00000000", 0xFF0000},
        {"Dark Grey", 0xA9A9A9},   {"BLACK", 0},
        {"grey50", 0x7F7F7F},      {"gray30", 0x4D4D4D},
        {"gray100", 0xFFFFFF},     {"grey0", 0},
        {"GreenYellow", 0xADFF2F}, {"cyan3", 0x00CDCD},
        {"blue3", 0x0000CD},       {"OrangeRed", 0xFF4500},
        {"aquamarine1", 0x7FFFD4}, {"azure", 0xF0FFFF},
    };
    for (const Case& c : names) {
        uint8_t rgb[3];
        ASSERT_TRUE(parseColorName(c.name, rgb)) << c.name;
        // Packs the three bytes back into 0xRRGGBB so they compare with the table. For
        // "#123456789" each channel has three hex digits and its first two are kept (12, 45, 78),
        // giving 0x124578. "#f00" gives 0xF00000, not 0xFF0000.
        EXPECT_EQ(uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2], c.pixel) << c.name;
    }
    // Empty text, bare or too-short hex, non-hex digits, unknown names, grey levels above 100 and
    // an overlong name must all be refused.
    for (const char* bad : {"", "#", "#12", "#ggg", "nosuchcolour", "grey101", "grey1000",
                            "a-very-long-name-that-is-no-colour-at-all"}) {
        uint8_t rgb[3];
        EXPECT_FALSE(parseColorName(bad, rgb)) << bad;
    }
}

TEST_F(ColormapTest, AnUnknownNameWarnsAndGivesWhite) {
    // Captures stderr to read the warning text. The null name must fail too, but only the unknown
    // name's message is checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(map->setColor_ToName(3, "nosuchcolour"));
    EXPECT_FALSE(map->setColor_ToName(4, nullptr));
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Problem locating color nosuchcolour. Substituting white.\n"),
              std::string::npos);
    EXPECT_EQ(map->pixelValue(3), 0xFFFFFFu);
    // The failed index still counts as set, and it holds white.
    EXPECT_TRUE(map->colorIsSet(3));
    EXPECT_TRUE(map->setColor_ToName(5, "red")); // and drawing goes on
}

TEST_F(ColormapTest, IndicesSetTwiceReadUnsetOrOutOfRangeStop) {
    map->setColor_ToName(3, "blue");
    // Each EXPECT_DEATH runs its statement in a child process, so this map is not changed by it.
    EXPECT_DEATH(map->setColor_ToName(3, "red"),
                 "InvalidArgument.*\n.*attempted to set color 3 twice");
    EXPECT_DEATH(map->pixelValue(7), "attempted to access unset color 7");
    EXPECT_DEATH(map->setColor_ToName(256, "red"), "color index 256 not in \\[0,255\\]");
    EXPECT_DEATH(map->pixelValue(-1), "color index -1 not in");
    // colorIsSet answers false for an out-of-range index, where pixelValue stops the process.
    EXPECT_FALSE(map->colorIsSet(-1));
    EXPECT_FALSE(map->colorIsSet(1000));
}

TEST_F(ColormapTest, NextFreeColorFollowsTheHighestSetIndex) {
    testing::internal::CaptureStderr();
    // On an empty map nextFreeColor warns "No free colors" and still answers 0.
    EXPECT_EQ(map->nextFreeColor(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No free colors"), std::string::npos);
    for (int i = 0; i < 4; ++i)
        map->setColor_ToGrey(i, i / 4.0);
    // With indices 0 to 3 set, the next free index is 4.
    EXPECT_EQ(map->nextFreeColor(), 4);
    EXPECT_EQ(map->colorsInUse(), 4u);
}

TEST_F(ColormapTest, MessagesAreReachableByName) {
    // Each message name, colons included, must resolve through the class record's lookup of the
    // interned name.
    Class* c = Colormap::classRecord();
    for (const char* name : {"setColor:ToName:", "setColor:ToRed:Green:Blue:", "setColor:ToGrey:",
                             "pixelValue:", "colorIsSet:", "nextFreeColor", "map"})
        EXPECT_NE(c->lookup(internMessage(name)), nullptr) << name;
}

} // namespace
