// Value2dDisplay: draws a lattice of integers into a raster, each cell in
// colour value / modFactor + colorConstant. The widget's point-drawing
// operation is found once; for the toolkit's own rasters the cells are then
// stored straight into the picture. It only draws into the picture; the
// caller sends the raster drawSelf.
#pragma once

#include "objectbase/CohortObject.h"

namespace cohort {

class Colormap;
class Discrete2d;
class RasterImage;

class Value2dDisplay : public CohortObject {
    COHORT_CLASS(Value2dDisplay, CohortObject)

    // How a cell reaches the widget: straight into a raster's picture, as a
    // zoom raster's block, or through the widget's own method.
    enum class PointPath : uint8_t { RasterPicture, ZoomBlock, WidgetMethod };

    id displayWidget = nullptr;
    const Method* drawPointImp = nullptr; // the widget's drawPointX:Y:Color:
    Colormap* colormap = nullptr;
    Discrete2d* discrete2d = nullptr;
    int numCaStates = 0; // kept for models; the display does not use it
    int modFactor = 0;
    int colorConstant = 0;

    // Not reflected.
    uint64_t widgetIdentity = 0, latticeIdentity = 0;
    PointPath path = PointPath::WidgetMethod;

    void setDisplayWidget_colormap(id aWidget, Colormap* aColormap);
    void setDiscrete2dToDisplay(id aLattice);
    void setDisplayMappingM_C(int m, int c);
    id createEnd() override;
    void display();

    const char* unusableReason() const override;

  private:
    template <bool UnitDivisor, class Draw> void drawCells(Draw&& draw);
    template <bool UnitDivisor> void drawPicture(RasterImage* picture);
    void warnColour(long colour);
};

} // namespace cohort
