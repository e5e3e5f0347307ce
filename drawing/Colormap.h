// Colormap: the device colours of the 256 colour indices a raster draws
// with. Pixel values are 24-bit TrueColor values (0x00RRGGBB): what X gives
// on the visuals we run on, and what the off-screen image stores.
#pragma once

#include <cstdint>

#include "defobj/defobj.h"

namespace cohort {

// The 24-bit device pixel of a red, green, blue triple.
inline uint32_t pixelOf(const uint8_t rgb[3]) {
    return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

class Colormap : public CreateDrop {
    COHORT_CLASS(Colormap, CreateDrop)

    uint32_t white = 0, black = 0;
    uint32_t map[256] = {};
    bool isSet[256] = {};

    id createEnd() override;

    // True when the colour was found; otherwise the entry becomes white.
    bool setColor_ToName(int index, const char* colorName);
    bool setColor_ToRed_Green_Blue(int index, double red, double green, double blue);
    bool setColor_ToGrey(int index, double grey);

    unsigned pixelValue(int index);
    bool colorIsSet(int index) const;
    unsigned getWhite() const { return white; }
    unsigned getBlack() const { return black; }
    const uint32_t* getMap() const { return map; }
    int nextFreeColor();

    // The number of entries up to and including the highest set one.
    unsigned colorsInUse() const;

  private:
    void checkIndex(int index) const;
};

// Parses a Tk/X colour name or hex colour: "#rgb", "#rrggbb", "#rrrgggbbb",
// "#rrrrggggbbbb" or a colour name (case and blanks ignored, "grey50" and
// "gray50" style included). False when it names no colour.
bool parseColorName(const char* name, uint8_t rgb[3]);

} // namespace cohort
