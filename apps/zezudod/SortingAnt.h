// SortingAnt: an ant that wanders the wrapped world one cell at a time,
// picking objects up where few like objects surround them and dropping
// them where many do.
#pragma once

#include <cstdint>

#include "defobj/SendSite.h"
#include "objectbase/CohortObject.h"

namespace cohort {

class Discrete2d;
class SortSpace;

class SortingAnt : public CohortObject {
    COHORT_CLASS(SortingAnt, CohortObject)

    SortSpace* sortSpace = nullptr;
    int32_t carriedObject = 0; // type carried, 0 when none
    int32_t x = 0, y = 0;
    Discrete2d* world = nullptr; // the grid of ants
    int32_t worldSize = 0;
    uint8_t carryColor = 0, emptyColor = 0;
    id emptyPixmap = nullptr, carryPixmap = nullptr;

    // Pick-up and drop probabilities by like 4-neighbour count, shared by
    // all ants and filled by the first one completed.
    static double pickupProbability[5];
    static double dropProbability[5];

    SortingAnt* setWorld_Space(id aWorld, id aSpace);
    void setX_Y(int32_t newX, int32_t newY);
    void setColors_(uint8_t carry, uint8_t empty);
    void setPixmaps_(id empty, id carry);
    id createEnd() override;

    void step();
    void drawSelfOn(id raster);

  private:
    SendSite drawSite{};
};

} // namespace cohort
