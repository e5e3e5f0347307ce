// TurmitePictures: the tape and the turmites drawn as the observer shows
// them (its colours, one pixel per cell), written as PNG files. Batch runs
// draw into a raster without a window.
#pragma once

#include <string>

#include "defobj/defobj.h"

namespace cohort {

class Colormap;
class Raster;
class Value2dDisplay;
class Object2dDisplay;
class TurmiteModelCohort;

class TurmitePictures : public CreateDrop {
    COHORT_CLASS(TurmitePictures, CreateDrop)

    Colormap* colormap = nullptr;
    Raster* raster = nullptr;
    Value2dDisplay* tapeDisplay = nullptr;
    Object2dDisplay* turmiteDisplay = nullptr;

    // C++ only: pictures of `model` (built).
    static TurmitePictures* create(id aZone, TurmiteModelCohort* model);

    // Draws and writes the picture to `path`; false when the file could
    // not be written completely.
    bool writeTo(const std::string& path);

    void drop() override;
};

} // namespace cohort
