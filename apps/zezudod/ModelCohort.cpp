/*
 * Builds and runs the sorting-ant model: a lattice of typed objects, a grid of ants placed at
 * random, and a zoomable raster they are drawn on. buildObjects checks the parameters, then makes
 * the colormap, raster, object lattice, ant pictures, ants and their display in that order, each
 * later part using the earlier ones. Once the lattice exists it builds nothing more. buildActions
 * adds a schedule that steps every ant once per time unit, and activateIn: starts that schedule
 * only when it was built. drawWorld and updateDisplay redraw the raster from the lattice and the
 * ants, for a window or for a picture file.
 */
#include "ModelCohort.h"

#include <sys/stat.h>

#include "SortSpace.h"
#include "SortingAnt.h"
#include "activity/CohortActivity.h"
#include "activity/Schedule.h"
#include "collections/List.h"
#include "defobj/Arguments.h"
#include "defobj/ClassBuilder.h"
#include "random/random.h"
#include "space/Grid2d.h"
#include "space/Object2dDisplay.h"
#include "drawing/Colormap.h"
#include "tkwidgets/Pixmap.h"
#include "drawing/RasterImage.h"
#include "tkwidgets/ZoomRaster.h"

namespace cohort {

COHORT_DEFINE_CLASS(ModelCohort) {
    c.using_();
    c.method<&ModelCohort::buildObjects>("buildObjects");
    c.method<&ModelCohort::buildActions>("buildActions");
    c.method<&ModelCohort::activateIn>("activateIn:").nilOk();
    c.method<&ModelCohort::updateDisplay>("updateDisplay");
    c.method<&ModelCohort::drawWorld>("drawWorld");
    c.method<&ModelCohort::getSortSpace>("getSortSpace");
    c.method<&ModelCohort::getAntList>("getAntList");
    c.ivar<&ModelCohort::numAnts>("numAnts");
    c.ivar<&ModelCohort::worldSize>("worldSize");
    c.ivar<&ModelCohort::numTypes>("numTypes");
    c.ivar<&ModelCohort::density>("density");
    c.readOnlyIvars(); // the model's own objects
    c.ivar<&ModelCohort::colormap>("colormap");
    c.ivar<&ModelCohort::z>("z");
    c.ivar<&ModelCohort::world>("world");
    c.ivar<&ModelCohort::sortSpace>("sortSpace");
    c.ivar<&ModelCohort::antDisplayer>("antDisplayer");
    c.ivar<&ModelCohort::antList>("antList");
    c.ivar<&ModelCohort::simSchedule>("simSchedule");
}

namespace {

bool fileExists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

Pixmap* loadPicture(const std::string& directory, const char* file, ZoomRaster* raster) {
    auto* pixmap = cohort::createBegin<Pixmap>(globalZone);
    pixmap->setDirectory(directory.c_str());
    pixmap->setFile(file);
    pixmap = cohort::createEnd(pixmap);
    pixmap->setRaster(raster);
    return pixmap;
}

} // namespace

std::string antPictureDirectory() {
    // Without a data path the current directory is searched, and a trailing slash is added so file
    // names can be appended.
    std::string data = arguments->getAppDataPath() ? arguments->getAppDataPath() : "./";
    if (!data.empty() && data.back() != '/') data += '/';
    if (fileExists(data + "ant.png")) return data;
    if (const char* exe = arguments->getExecutablePath()) {
        std::string dir(exe);
        size_t slash = dir.rfind('/');
        // The directory keeps its final slash: "bin/zezudod" gives "bin/", and a bare name gives
        // "./".
        dir = slash == std::string::npos ? "./" : dir.substr(0, slash + 1);
        if (fileExists(dir + "ant.png")) return dir;
    }
    return data; // the pictures' absence is reported by the Pixmap
}

// An ant is a few dozen bytes and its list link; ten million of them is
// more than any picture or world here can show.
constexpr int32_t maxAnts = 10000000;

std::string ModelCohort::parameterRefusal() const {
    if (numAnts < 0 || numAnts > maxAnts)
        return "numAnts must be from 0 to " + std::to_string(maxAnts);
    if (worldSize < 1 || worldSize > 4096) return "worldSize must be from 1 to 4096";
    if (numTypes < 1 || numTypes > 253) return "numTypes must be from 1 to 253";
    // The range test is negated so that a NaN density, for which both comparisons are false, is
    // refused too.
    if (!(density >= 0 && density <= 1)) return "density must be from 0 to 1";
    return "";
}

id ModelCohort::buildObjects() {
    Cohort::buildObjects();
    // Parameters a probe could make unusable are refused here.
    std::string why = parameterRefusal();
    if (!why.empty()) RAISE(InvalidArgument, "> ModelCohort: %s\n", why.c_str());
    // The checks above run on every call, even after the model is built.
    if (sortSpace) return this; // built already

    colormap = cohort::create<Colormap>(globalZone);
    // Index 0 is light grey and 1 a yellow, used through the ants' setColors_(0, 1). Indices 2 to
    // 8 take the named colours, and SortSpace draws type v with index v + 2, so type 1 is
    // firebrick.
    colormap->setColor_ToGrey(0, 0.7);
    colormap->setColor_ToRed_Green_Blue(1, 0.7, 0.7, 0.0);
    const char* names[] = {"black", "firebrick",   "forestgreen", "purple",
                           "blue",  "springgreen", "orange"};
    for (int i = 0; i < 7; ++i)
        colormap->setColor_ToName(2 + i, names[i]);

    auto side = static_cast<unsigned>(worldSize);
    z = cohort::create<ZoomRaster>(globalZone);
    z->setColormap(colormap);
    // Zoom 8 while the picture stays within a raster's size: large worlds
    // are drawn smaller.
    unsigned zoom = 8;
    // The product is formed in 64 bits so a 4096 side cannot overflow. The zoom drops by one per
    // refusal and stops at 1 even if that size is refused too.
    while (zoom > 1 && !RasterImage::sizeAllowed(uint64_t{side} * zoom, uint64_t{side} * zoom))
        --zoom;
    z->setZoomFactor(zoom);
    z->setWidth_Height(side, side);
    // A batch run's raster has no window to title or pack.
    if (!z->isWindowless()) {
        z->setWindowTitle("Sorting Ant World");
        z->pack();
    }
    z->erase();

    auto* space = cohort::createBegin<SortSpace>(globalZone);
    space->setSizeX_Y(side, side);
    space->setDensity(density);
    space->setNumTypes(numTypes);
    sortSpace = cohort::createEnd(space);

    auto* grid = cohort::createBegin<Grid2d>(globalZone);
    grid->setSizeX_Y(side, side);
    world = cohort::createEnd(grid);

    std::string pictures = antPictureDirectory();
    Pixmap* antPicture = loadPicture(pictures, "ant.png", z);
    Pixmap* antCarryPicture = loadPicture(pictures, "antcarry.png", z);

    antList = cohort::create<List_any>(this);
    // Each ant's x and y are drawn independently, so several ants can be given the same cell;
    // warnings about that are turned off first.
    world->setOverwriteWarnings(false);
    for (int32_t i = 0; i < numAnts; ++i) {
        auto* ant = cohort::createBegin<SortingAnt>(this);
        ant->setWorld_Space(world, sortSpace);
        // y is drawn before x, so swapping these lines changes which positions a given random
        // stream produces.
        int y = defaultUniformIntegerDist->getIntegerWithMin_withMax(0, worldSize - 1);
        int x = defaultUniformIntegerDist->getIntegerWithMin_withMax(0, worldSize - 1);
        ant->setX_Y(x, y);
        ant->setColors_(0, 1);
        // As the model has always shown them: an unladen ant with the
        // "antcarry.png" picture, a laden one with "ant.png".
        ant->setPixmaps_(antCarryPicture, antPicture);
        antList->addLast(cohort::createEnd(ant));
    }

    auto* display = cohort::createBegin<Object2dDisplay>(this);
    display->setDisplayWidget(z);
    display->setDiscrete2dToDisplay(world);
    display->setDisplayMessage(MSG("drawSelfOn:"));
    display->setObjectCollection(antList);
    antDisplayer = cohort::createEnd(display);

    // Button 3 on the raster asks the ant display to make a probe at that point.
    z->setButton_Client_Message(3, antDisplayer, MSG("makeProbeAtX:Y:"));
    return this;
}

id ModelCohort::buildActions() {
    Cohort::buildActions();
    if (simSchedule) return this;
    auto* schedule = cohort::createBegin<Schedule_c>(this);
    schedule->setRepeatInterval(1);
    simSchedule = cohort::createEnd(schedule);
    // Every ant in the list gets step, in list order, at time 0 of each repetition, that is, once
    // per time unit.
    simSchedule->at_createActionForEach_message(0, antList, MSG("step"));
    return this;
}

Activity_c* ModelCohort::activateIn(id context) {
    Cohort::activateIn(context);
    // When buildActions was not called, as in the observer, there is no ant schedule and the ants
    // move only through updateDisplay.
    if (simSchedule) simSchedule->activateIn(this);
    return getActivity();
}

void ModelCohort::drawWorld() {
    if (!antDisplayer) RAISE(InvalidCombination, "> the model is drawn after buildObjects only\n");
    z->erase();
    // The lattice is drawn before the ants so the ants cover the objects beneath them.
    sortSpace->drawSelfOn(z);
    antDisplayer->display();
}

void ModelCohort::updateDisplay() {
    antList->forEach(MSG("step"));
    drawWorld();
    // drawWorld only paints the picture; drawSelf then shows it in the window.
    z->drawSelf();
}

} // namespace cohort
