// SortSpace: the wrapped square lattice of objects the ants sort. A cell
// holds 0 when empty, else an object type 1 ... numTypes.
#pragma once

#include "defobj/SendSite.h"
#include "space/Discrete2d.h"

namespace cohort {

class SortSpace : public Discrete2d {
    COHORT_CLASS(SortSpace, Discrete2d)

    int numTypes = 0;
    float density = 0.0f; // probability that a cell starts with an object

    void setDensity(float aDensity) { density = aDensity; }
    void setNumTypes(int n) { numTypes = n; }
    id createEnd() override;

    // The object at the cell, which is taken away; 0 when it was empty.
    long pickupAtX_Y(unsigned x, unsigned y) {
        long type = getValueAtX_Y(x, y);
        putValue_atX_Y(0, x, y);
        return type;
    }
    // Puts the type there only when the cell is empty; true when it did.
    bool drop_AtX_Y(long type, unsigned x, unsigned y) {
        if (getValueAtX_Y(x, y) != 0) return false;
        putValue_atX_Y(type, x, y);
        return true;
    }
    // Like neighbours of the cell (itself not counted), wrapping at the edges.
    int num4NeighboursAtX_Y_Type(unsigned x, unsigned y, long type) const;
    int num8NeighboursAtX_Y_Type(unsigned x, unsigned y, long type) const;

    // Every object as a point of colour (type + 2) mod 256.
    void drawSelfOn(id raster);

  private:
    SendSite pointSite{};
};

} // namespace cohort
