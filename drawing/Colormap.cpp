/*
 * Registers the Colormap class's messages and instance variables, turns colour names and hex
 * strings into red, green and blue bytes, and keeps a table of 256 device pixels in which each
 * index can be set only once. The grey and red-green-blue setters format a "#rrggbb" name and pass
 * it to setColor_ToName, so every setter goes through the same index check, the same set-once rule
 * and the same parser. createEnd sets the white and black pixels and clears every set flag;
 * pixelValue then answers only for indices that have been set.
 */
#include "drawing/Colormap.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

namespace cohort {

// Methods listed after creating() belong to the creating phase and those after using_() to the
// using phase; the four instance variables are registered under their own names.
COHORT_DEFINE_CLASS(Colormap) {
    c.creating();
    c.method<&Colormap::createEnd>("createEnd");
    c.using_();
    c.method<&Colormap::setColor_ToName>("setColor:ToName:");
    c.method<&Colormap::setColor_ToRed_Green_Blue>("setColor:ToRed:Green:Blue:");
    c.method<&Colormap::setColor_ToGrey>("setColor:ToGrey:");
    c.method<&Colormap::pixelValue>("pixelValue:");
    c.method<&Colormap::colorIsSet>("colorIsSet:");
    c.method<&Colormap::getWhite>("white");
    c.method<&Colormap::getBlack>("black");
    c.method<&Colormap::getMap>("map");
    c.method<&Colormap::nextFreeColor>("nextFreeColor");
    c.ivar<&Colormap::white>("white");
    c.ivar<&Colormap::black>("black");
    c.ivar<&Colormap::map>("map");
    c.ivar<&Colormap::isSet>("isSet");
}

namespace {

struct NamedColor {
    const char* name; // lower case, no blanks
    uint8_t r, g, b;
};

// The common X colour names.
constexpr NamedColor namedColors[] = {
    {"black", 0, 0, 0},           {"white", 255, 255, 255},     {"red", 255, 0, 0},
    {"green", 0, 255, 0},         {"blue", 0, 0, 255},          {"yellow", 255, 255, 0},
    {"cyan", 0, 255, 255},        {"magenta", 255, 0, 255},     {"grey", 190, 190, 190},
    {"gray", 190, 190, 190},      {"darkgrey", 169, 169, 169},  {"darkgray", 169, 169, 169},
    {"lightgrey", 211, 211, 211}, {"lightgray", 211, 211, 211}, {"orange", 255, 165, 0},
    {"purple", 160, 32, 240},     {"brown", 165, 42, 42},       {"pink", 255, 192, 203},
    {"navy", 0, 0, 128},          {"navyblue", 0, 0, 128},      {"maroon", 176, 48, 96},
    {"violet", 238, 130, 238},    {"gold", 255, 215, 0},        {"darkgreen", 0, 100, 0},
    {"forestgreen", 34, 139, 34}, {"darkred", 139, 0, 0},       {"darkblue", 0, 0, 139},
    {"skyblue", 135, 206, 235},   {"lightblue", 173, 216, 230}, {"orchid", 218, 112, 214},
    {"tan", 210, 180, 140},       {"khaki", 240, 230, 140},     {"salmon", 250, 128, 114},
    {"turquoise", 64, 224, 208},  {"beige", 245, 245, 220},     {"coral", 255, 127, 80},
    {"firebrick", 178, 34, 34},   {"chocolate", 210, 105, 30},  {"seagreen", 46, 139, 87},
    {"steelblue", 70, 130, 180},  {"wheat", 245, 222, 179},     {"ivory", 255, 255, 240},
    {"springgreen", 0, 255, 127},
};

// The rest of the turmite observer's palette, and the numbered shades of
// the primary colours, as X defines them.
constexpr NamedColor shadeColors[] = {
    {"aquamarine", 127, 255, 212}, {"aquamarine1", 127, 255, 212},
    {"greenyellow", 173, 255, 47}, {"azure", 240, 255, 255},
    {"orangered", 255, 69, 0},     {"cyan1", 0, 255, 255},
    {"cyan2", 0, 238, 238},        {"cyan3", 0, 205, 205},
    {"cyan4", 0, 139, 139},        {"blue1", 0, 0, 255},
    {"blue2", 0, 0, 238},          {"blue3", 0, 0, 205},
    {"blue4", 0, 0, 139},          {"red1", 255, 0, 0},
    {"red2", 238, 0, 0},           {"red3", 205, 0, 0},
    {"red4", 139, 0, 0},           {"green1", 0, 255, 0},
    {"green2", 0, 238, 0},         {"green3", 0, 205, 0},
    {"green4", 0, 139, 0},         {"yellow1", 255, 255, 0},
    {"yellow2", 238, 238, 0},      {"yellow3", 205, 205, 0},
    {"yellow4", 139, 139, 0},
};

// Answers 0 to 15 for a hex digit in either case, and -1 for any other character.
int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// The length must be 3, 6, 9 or 12, split evenly among the three components: "#12345" fails. For
// "f80", per is 1, so 'f' gives 15, which is shifted to 0xF000 and yields 0xF0; the three bytes
// are F0, 80 and 00.
bool parseHex(const char* digits, uint8_t rgb[3]) {
    size_t n = std::strlen(digits);
    if (n == 0 || n % 3 || n > 12) return false;
    size_t per = n / 3;
    for (int part = 0; part < 3; ++part) {
        unsigned value = 0;
        for (size_t i = 0; i < per; ++i) {
            int d = hexDigit(digits[part * per + i]);
            if (d < 0) return false;
            value = value << 4 | static_cast<unsigned>(d);
        }
        // X keeps the given digits as the high bits of a 16-bit value.
        value <<= 4 * (4 - per);
        // Keeps the top 8 of the 16 bits: "abc" becomes 0xABC0 and gives 0xAB, and "ffff" gives
        // 0xFF.
        rgb[part] = static_cast<uint8_t>(value >> 8);
    }
    return true;
}

} // namespace

bool parseColorName(const char* name, uint8_t rgb[3]) {
    if (!name) return false;
    if (name[0] == '#') return parseHex(name + 1, rgb);
    // Blanks are dropped and letters lowered, so "Navy Blue" matches "navyblue". The key holds at
    // most 31 characters, and a longer name fails.
    char key[32];
    size_t n = 0;
    for (const char* p = name; *p; ++p) {
        if (*p == ' ') continue;
        if (n + 1 >= sizeof key) return false;
        key[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    key[n] = '\0';
    // namedColors is searched before shadeColors, and the first matching entry wins.
    for (std::span<const NamedColor> table :
         {std::span<const NamedColor>(namedColors), std::span<const NamedColor>(shadeColors)})
        for (const NamedColor& c : table)
            if (std::strcmp(c.name, key) == 0) {
                rgb[0] = c.r, rgb[1] = c.g, rgb[2] = c.b;
                return true;
            }
    // grey0 ... grey100, as X defines them.
    if ((std::strncmp(key, "grey", 4) == 0 || std::strncmp(key, "gray", 4) == 0) && key[4]) {
        unsigned level = 0;
        for (const char* p = key + 4; *p; ++p) {
            // Stops as soon as the level passes 100, so a long run of digits cannot overflow; the
            // check after the loop catches a last digit that pushes the level past 100, as in
            // "grey101".
            if (!std::isdigit(static_cast<unsigned char>(*p)) || level > 100) return false;
            level = level * 10 + static_cast<unsigned>(*p - '0');
        }
        if (level > 100) return false;
        // X's own table rounds level x 2.55 half up, as computed in doubles.
        auto v = static_cast<uint8_t>(std::floor(level * 2.55 + 0.5));
        rgb[0] = rgb[1] = rgb[2] = v;
        return true;
    }
    return false;
}

id Colormap::createEnd() {
    white = 0xFFFFFF;
    black = 0x000000;
    for (bool& flag : isSet)
        flag = false;
    return CreateDrop::createEnd();
}

// Indices reach the map from text: one outside the table would be a store
// past its end.
void Colormap::checkIndex(int index) const {
    if (index < 0 || index > 255)
        RAISE(InvalidArgument, "> color index %d not in [0,255]\n", index);
}

bool Colormap::setColor_ToName(int index, const char* colorName) {
    checkIndex(index);
    // The entry is marked set before its name is parsed, so an unknown name still uses up the
    // index; if the raise returns, the entry holds white.
    if (isSet[index]) RAISE(InvalidArgument, "attempted to set color %d twice\n", index);
    isSet[index] = true;
    uint8_t rgb[3];
    if (!parseColorName(colorName, rgb)) {
        RAISE(ResourceAvailability, "Problem locating color %s. Substituting white.\n",
              colorName ? colorName : "(null)");
        map[index] = white;
        return false;
    }
    map[index] = pixelOf(rgb);
    return true;
}

bool Colormap::setColor_ToRed_Green_Blue(int index, double red, double green, double blue) {
    // 0.5 scales to 128 and gives "80"; 1.0 scales to 256, which is not below 255, so it gives
    // 255. The triple (1.0, 0.5, 0) therefore becomes "#ff8000".
    auto component = [](double value) {
        // trunc(value x 256) as unsigned, at most 255; negative and
        // not-a-number values end as 255 as well.
        double scaled = std::trunc(value * 256);
        if (!(scaled >= 0 && scaled < 255)) return 255u;
        return static_cast<unsigned>(scaled);
    };
    // "#rrggbb" and its terminator need 8 bytes.
    char name[16];
    std::snprintf(name, sizeof name, "#%02x%02x%02x", component(red), component(green),
                  component(blue));
    return setColor_ToName(index, name);
}

bool Colormap::setColor_ToGrey(int index, double grey) {
    return setColor_ToRed_Green_Blue(index, grey, grey, grey);
}

unsigned Colormap::pixelValue(int index) {
    checkIndex(index);
    if (!isSet[index]) RAISE(InvalidArgument, "attempted to access unset color %d\n", index);
    return map[index];
}

bool Colormap::colorIsSet(int index) const {
    // Tests the range itself rather than calling checkIndex, so an index outside 0 to 255 answers
    // false instead of raising.
    return index >= 0 && index <= 255 && isSet[index];
}

int Colormap::nextFreeColor() {
    // Answers one past the highest set index among 0 to 254; gaps below it are not reused. With
    // indices 0 to 9 set it answers 10. When none of 0 to 254 is set, it raises.
    for (int i = 254; i >= 0; --i)
        if (isSet[i]) return i + 1;
    RAISE(ResourceAvailability, "No free colors");
    return 0;
}

unsigned Colormap::colorsInUse() const {
    // Unset entries below the highest set one are counted too: with only index 7 set the answer is
    // 8, and with none set it is 0.
    for (int i = 255; i >= 0; --i)
        if (isSet[i]) return static_cast<unsigned>(i + 1);
    return 0;
}

} // namespace cohort
