#include "TurmitePictures.h"

#include <cstdio>
#include <cstring>

#include "TurmiteColors.h"
#include "TurmiteModelCohort.h"
#include "defobj/Zone.h"
#include "space/Object2dDisplay.h"
#include "space/Value2dDisplay.h"
#include "tkwidgets/Colormap.h"
#include "tkwidgets/PngFile.h"
#include "tkwidgets/Raster.h"

namespace cohort {

// Nothing reachable from text: the pictures are the batch run's own.
COHORT_DEFINE_CLASS(TurmitePictures) {}

TurmitePictures* TurmitePictures::create(id aZone, TurmiteModelCohort* model, unsigned every,
                                         const std::string& dir) {
    auto* self = ::cohort::create<TurmitePictures>(aZone);
    Zone_c* zone = self->getZone();
    self->every = every ? every : 1;
    self->directory = static_cast<char*>(zone->alloc(dir.size() + 1));
    std::memcpy(self->directory, dir.c_str(), dir.size() + 1);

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

std::string TurmitePictures::pathAt(unsigned time) const {
    char name[40];
    std::snprintf(name, sizeof name, "turmites-%06u.png", time);
    std::string dir = directory;
    return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
}

bool TurmitePictures::writeIfDue(unsigned time) {
    if (!raster || time % every) return true;
    tapeDisplay->display();
    turmiteDisplay->display();
    RasterImage* picture = raster->getRasterImage();
    std::string path = pathAt(time);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = writePng(file, picture->getPixels(), picture->getWidth(), picture->getHeight(),
                            picture->colorTable, picture->getTableSize()) == PngWriteStatus::Ok;
    return std::fclose(file) == 0 && written;
}

void TurmitePictures::drop() {
    if (turmiteDisplay) turmiteDisplay->drop();
    if (tapeDisplay) tapeDisplay->drop();
    if (raster) raster->drop();
    if (colormap) colormap->drop();
    if (directory) getZone()->free(directory);
    CreateDrop::drop();
}

} // namespace cohort
