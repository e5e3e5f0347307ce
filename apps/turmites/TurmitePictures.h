// TurmitePictures: the tape and the turmites drawn as the observer shows
// them (its colours, one pixel per cell), written as
// DIR/turmites-TTTTTT.png at every time that is a multiple of `every`.
// Batch runs draw into a raster without a window.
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
    unsigned every = 1;
    char* directory = nullptr; // in the object's zone

    // C++ only: pictures of `model` (built) in `dir`, which must exist.
    static TurmitePictures* create(id aZone, TurmiteModelCohort* model, unsigned every,
                                   const std::string& dir);

    // The file of the picture at `time`.
    std::string pathAt(unsigned time) const;
    // Draws and writes the picture when `time` is due; false when the file
    // could not be written completely.
    bool writeIfDue(unsigned time);

    void drop() override;
};

} // namespace cohort
