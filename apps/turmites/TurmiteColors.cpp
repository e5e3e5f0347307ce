/*
 * Gives the observer's colormap its 36 turmite colours by naming them.
 */
#include "TurmiteColors.h"

#include "drawing/Colormap.h"

namespace cohort {

// Both rounds use the same 18 names: index i and index i + 18 get the same colour, so index 2 and
// index 20 are both "green".
void setTurmiteColors(Colormap* colormap) {
    static const char* const names[] = {
        "black",      "red",     "green",       "blue",  "yellow",    "cyan",
        "aquamarine", "salmon",  "GreenYellow", "cyan3", "purple",    "brown",
        "grey",       "SkyBlue", "blue3",       "azure", "OrangeRed", "aquamarine1",
    };
    // The array has 18 names, so count is 18 and the indices run from 0 to 35.
    constexpr int count = sizeof names / sizeof names[0];
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < count; ++i)
            colormap->setColor_ToName(round * count + i, names[i]);
}

} // namespace cohort
