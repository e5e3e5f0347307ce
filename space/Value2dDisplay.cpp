/*
 * Maps each integer cell of a lattice to a colour and draws it. The setters check what they are
 * given and remember each object's live identity, so display can later refuse a dropped widget or
 * lattice instead of touching it. When the widget is set, its drawPointX:Y:Color: is looked up
 * once and one of three drawing paths is chosen. display then walks the lattice row by row through
 * that path, with a compile-time choice between the plain value and a real division.
 */
#include "space/Value2dDisplay.h"

#include <algorithm>
#include <string>

#include "defobj/ClassBuilder.h"
#include "defobj/TextCall.h"
#include "space/Discrete2d.h"
#include "space/DisplayedLattice.h"
#include "drawing/Colormap.h"
#include "tkwidgets/Raster.h"
#include "tkwidgets/ZoomRaster.h"

namespace cohort {

COHORT_DEFINE_CLASS(Value2dDisplay) {
    c.creating();
    c.method<&Value2dDisplay::setDisplayWidget_colormap>("setDisplayWidget:colormap:").nilOk(1);
    c.method<&Value2dDisplay::setDiscrete2dToDisplay>("setDiscrete2dToDisplay:").nilOk();
    c.method<&Value2dDisplay::createEnd>("createEnd");
    c.setting();
    c.method<&Value2dDisplay::setDisplayMappingM_C>("setDisplayMappingM:C:");
    c.using_();
    c.method<&Value2dDisplay::display>("display");
    c.ivar<&Value2dDisplay::numCaStates>("numCaStates");
    c.ivar<&Value2dDisplay::modFactor>("modFactor");
    c.ivar<&Value2dDisplay::colorConstant>("colorConstant");
    c.readOnlyIvars(); // set by the messages above, which check them
    c.ivar<&Value2dDisplay::displayWidget>("displayWidget");
    c.ivar<&Value2dDisplay::colormap>("colormap");
    c.ivar<&Value2dDisplay::discrete2d>("discrete2d");
}

// The widget must answer drawPointX:Y:Color: with three integers and pass checkTextCall; when it
// does not, the error is raised and the widget, colormap and path set before stay as they were.
void Value2dDisplay::setDisplayWidget_colormap(id aWidget, Colormap* aColormap) {
    Sel drawPoint = MSG("drawPointX:Y:Color:");
    const Method* m = aWidget->methodFor(drawPoint);
    std::string refused = !takesIntegers(m, 3) ? "it has no drawPointX:Y:Color: of three integers"
                                               : checkTextCall(aWidget, m, nullptr);
    if (!refused.empty()) {
        RAISE(InvalidArgument, "> Value2dDisplay: cannot draw into %s: %s\n", aWidget->name(),
              refused.c_str());
        return;
    }
    displayWidget = aWidget;
    widgetIdentity = liveIdentity(aWidget);
    colormap = aColormap;
    drawPointImp = m;
    // The toolkit's rasters are drawn into directly, unless a subclass draws
    // points its own way.
    if (dynamic_cast<ZoomRaster*>(aWidget) && m == ZoomRaster::classRecord()->lookup(drawPoint))
        path = PointPath::ZoomBlock;
    else if (dynamic_cast<Raster*>(aWidget) && m == Raster::classRecord()->lookup(drawPoint))
        path = PointPath::RasterPicture;
    else
        path = PointPath::WidgetMethod;
}

void Value2dDisplay::setDiscrete2dToDisplay(id aLattice) {
    // latticeToDisplay answers null for an object that does not conform, and then the lattice
    // shown before is kept.
    Discrete2d* lattice = latticeToDisplay(
        aLattice, "Argument `%s' to Value2dDisplay setDiscrete2dDisplay: does\nnot conform to "
                  "Discrete2d protocol\n");
    if (!lattice) return;
    discrete2d = lattice;
    latticeIdentity = liveIdentity(lattice);
}

// A divisor of 0 would stop the program at the next display: it means 1,
// as at creation.
void Value2dDisplay::setDisplayMappingM_C(int m, int c) {
    modFactor = m ? m : 1;
    colorConstant = c;
}

id Value2dDisplay::createEnd() {
    if (!displayWidget || !discrete2d)
        RAISE(InvalidCombination, "Value display improperly initialized\n");
    // A display made without setDisplayMappingM:C: still divides by 1, not 0.
    if (modFactor == 0) modFactor = 1;
    return CohortObject::createEnd();
}

const char* Value2dDisplay::unusableReason() const {
    // Each identity recorded by a setter is checked again here, so a widget or lattice freed and
    // replaced by another object at the same address is caught.
    if (discrete2d && !isSameLiveObject(discrete2d, latticeIdentity))
        return "shows a lattice that was dropped";
    if (displayWidget && !isSameLiveObject(displayWidget, widgetIdentity))
        return "draws into a widget that was dropped";
    return CohortObject::unusableReason();
}

void Value2dDisplay::warnColour(long colour) {
    RAISE(WarningMessage, "Value2dDisplay: found colour %ld not in [0,255].\n", colour);
}

namespace {

// value / divisor + constant, wrapping instead of overflowing (cells hold
// any value a script put there); the widget uses the low 8 bits.
template <bool UnitDivisor> inline long colourOf(id cell, long divisor, unsigned long constant) {
    // The cell's id carries the integer itself, not a pointer to an object.
    auto value = static_cast<long>(reinterpret_cast<intptr_t>(cell));
    long quotient;
    if constexpr (UnitDivisor)
        quotient = value;
    else
        quotient = divisor == -1 ? static_cast<long>(0ul - static_cast<unsigned long>(value))
                                 : value / divisor;
    // The sum is done unsigned so it wraps; for example a cell of 300 with modFactor 2 and
    // colorConstant 5 gives 300 / 2 + 5 = 155.
    return static_cast<long>(static_cast<unsigned long>(quotient) + constant);
}

} // namespace

// Row by row straight from the cells, each drawn by `draw`.
template <bool UnitDivisor, class Draw> void Value2dDisplay::drawCells(Draw&& draw) {
    long divisor = modFactor ? modFactor : 1; // a probe may have set 0
    auto constant = static_cast<unsigned long>(long{colorConstant});
    unsigned sx = discrete2d->getSizeX(), sy = discrete2d->getSizeY();
    id* cells = discrete2d->getLattice();
    for (unsigned y = 0; y < sy; ++y) {
        // Only the start of each row comes from cellIndex; row[x] takes a row's cells as adjacent.
        id* row = cells + discrete2d->cellIndex(0, y);
        for (unsigned x = 0; x < sx; ++x) {
            long colour = colourOf<UnitDivisor>(row[x], divisor, constant);
            // Compared unsigned, a negative colour also counts as above 255, so both sides of the
            // range are warned of.
            if (static_cast<unsigned long>(colour) > 255) [[unlikely]]
                warnColour(colour);
            draw(static_cast<int>(x), static_cast<int>(y), static_cast<int>(colour));
        }
    }
}

// The same into a raster's picture: each row's pixels found once, the
// colour stored through the picture's table as drawPointX:Y:Color: does.
template <bool UnitDivisor> void Value2dDisplay::drawPicture(RasterImage* picture) {
    long divisor = modFactor ? modFactor : 1;
    auto constant = static_cast<unsigned long>(long{colorConstant});
    unsigned sx = discrete2d->getSizeX(), sy = discrete2d->getSizeY();
    id* cells = discrete2d->getLattice();
    const uint32_t* table = picture->colorTable;
    unsigned pw = picture->getWidth(), ph = picture->getHeight();
    for (unsigned y = 0; y < sy; ++y) {
        id* row = cells + discrete2d->cellIndex(0, y);
        // Rows below the picture's height get no output pointer, so inside is 0 and their cells
        // are only checked.
        uint32_t* out = y < ph ? picture->pixels + size_t{y} * pw : nullptr;
        unsigned inside = out ? std::min(sx, pw) : 0;
        unsigned x = 0;
        for (; x < inside; ++x) {
            long colour = colourOf<UnitDivisor>(row[x], divisor, constant);
            if (static_cast<unsigned long>(colour) > 255) [[unlikely]]
                warnColour(colour);
            // Only the low 8 bits pick the table entry, so 256 is drawn like 0.
            out[x] = table[colour & 0xFF];
        }
        for (; x < sx; ++x) { // beyond the picture: warned of, not drawn
            long colour = colourOf<UnitDivisor>(row[x], divisor, constant);
            if (static_cast<unsigned long>(colour) > 255) [[unlikely]]
                warnColour(colour);
        }
    }
}

void Value2dDisplay::display() {
    if (const char* reason = unusableReason()) {
        RAISE(WarningMessage, "> Value2dDisplay %s: nothing drawn\n", reason);
        return;
    }
    if (!displayWidget || !drawPointImp || !discrete2d) {
        RAISE(WarningMessage, "> Value2dDisplay has no widget or no lattice yet: nothing drawn\n");
        return;
    }
    auto run = [&](auto&& draw) {
        // A modFactor of 0 takes the unit path here, matching the 1 that drawCells and drawPicture
        // would divide by.
        if (modFactor == 1 || modFactor == 0)
            drawCells<true>(draw);
        else
            drawCells<false>(draw);
    };
    switch (path) {
    case PointPath::RasterPicture: {
        RasterImage* picture = static_cast<Raster*>(displayWidget)->getRasterImage();
        if (modFactor == 1 || modFactor == 0)
            drawPicture<true>(picture);
        else
            drawPicture<false>(picture);
        break;
    }
    case PointPath::ZoomBlock: {
        auto* zoom = static_cast<ZoomRaster*>(displayWidget);
        run([zoom](int x, int y, int c) { zoom->fillBlock(x, y, c); });
        break;
    }
    case PointPath::WidgetMethod: {
        // The method's entry is called directly, with no per-cell message lookup.
        PerformEntry entry = drawPointImp->performEntry;
        Sel message = drawPointImp->name;
        id widget = displayWidget;
        run([=](int x, int y, int c) { entry(widget, message, toWord(x), toWord(y), toWord(c)); });
        break;
    }
    }
}

} // namespace cohort
