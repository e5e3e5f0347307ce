/*
 * Draws a turmite model's tape and turmites into a raster, one pixel per cell, and writes that
 * raster as an image file. create builds a colormap filled by setTurmiteColors in the object's
 * zone, a raster sized to the tape, and two displays that share that raster: one paints the tape's
 * values, the other sends drawSelfOn: to each turmite in the model's list. writeTo repaints both,
 * turmites last so they cover their cells, then writes the image. drop releases the displays
 * before the raster and colormap they draw with.
 */
#include "TurmitePictures.h"

#include <cstdio>
#include <cstring>

#include "TurmiteColors.h"
#include "TurmiteModelCohort.h"
#include "defobj/Zone.h"
#include "space/Object2dDisplay.h"
#include "space/Value2dDisplay.h"
#include "drawing/Colormap.h"
#include "drawing/PngFile.h"
#include "tkwidgets/Raster.h"

namespace cohort {

// Nothing reachable from text: the pictures are the batch run's own.
COHORT_DEFINE_CLASS(TurmitePictures) {}

TurmitePictures* TurmitePictures::create(id aZone, TurmiteModelCohort* model) {
    auto* self = ::cohort::create<TurmitePictures>(aZone);
    Zone_c* zone = self->getZone();

    self->colormap = ::cohort::create<Colormap>(zone);
    setTurmiteColors(self->colormap);
    TapeSpace* tape = model->getTape();
    auto* raster = ::cohort::createBegin<Raster>(zone);
    raster->setWidth_Height(tape->getSizeX(), tape->getSizeY());
    self->raster = ::cohort::createEnd(raster);
    self->raster->setColormap(self->colormap);

    auto* values = ::cohort::createBegin<Value2dDisplay>(zone);
    values->setDisplayWidget_colormap(self->raster, self->colormap);
    values->setDiscrete2dToDisplay(tape);
    self->tapeDisplay = ::cohort::createEnd(values);
    auto* objects = ::cohort::createBegin<Object2dDisplay>(zone);
    objects->setDisplayWidget(self->raster);
    objects->setDiscrete2dToDisplay(tape);
    objects->setObjectCollection(model->getTurmiteList());
    objects->setDisplayMessage(MSG("drawSelfOn:"));
    self->turmiteDisplay = ::cohort::createEnd(objects);
    return self;
}

bool TurmitePictures::writeTo(const std::string& path) {
    // A picture that was never built writes nothing and reports failure.
    if (!raster) return false;
    tapeDisplay->display();
    turmiteDisplay->display();
    return raster->getRasterImage()->writeTo(path.c_str());
}

void TurmitePictures::drop() {
    if (turmiteDisplay) turmiteDisplay->drop();
    if (tapeDisplay) tapeDisplay->drop();
    if (raster) raster->drop();
    if (colormap) colormap->drop();
    CreateDrop::drop();
}

} // namespace cohort
