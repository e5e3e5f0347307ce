/*
 * Holds the sorting model's lattice of object types, with 0 for an empty cell and 1 to numTypes
 * for an object, and fills it at random when created. Text callers reach pickup, drop and the
 * neighbour counts through wrappers that first run checkCell on the coordinates under the
 * selector's name, while C++ callers call the unchecked methods. Neighbour counts wrap at every
 * edge, and drawSelfOn paints each occupied cell with a colour index derived from its type.
 */
#include "SortSpace.h"

#include "defobj/ClassBuilder.h"
#include "random/random.h"

namespace cohort {

namespace {

// From text every coordinate is checked; C++ callers keep theirs inside.
long checkedPickup(SortSpace* self, unsigned x, unsigned y) {
    self->checkCell("pickupAtX:Y:", x, y);
    return self->pickupAtX_Y(x, y);
}
bool checkedDrop(SortSpace* self, long type, unsigned x, unsigned y) {
    self->checkCell("drop:AtX:Y:", x, y);
    return self->drop_AtX_Y(type, x, y);
}
int checked4(SortSpace* self, unsigned x, unsigned y, long type) {
    self->checkCell("num4NeighboursAtX:Y:Type:", x, y);
    return self->num4NeighboursAtX_Y_Type(x, y, type);
}
int checked8(SortSpace* self, unsigned x, unsigned y, long type) {
    self->checkCell("num8NeighboursAtX:Y:Type:", x, y);
    return self->num8NeighboursAtX_Y_Type(x, y, type);
}

} // namespace

COHORT_DEFINE_CLASS(SortSpace) {
    c.creating();
    c.method<&SortSpace::setDensity>("setDensity:");
    c.method<&SortSpace::setNumTypes>("setNumTypes:");
    c.method<&SortSpace::createEnd>("createEnd");
    c.using_();
    c.method<&checkedPickup>("pickupAtX:Y:");
    c.method<&checkedDrop>("drop:AtX:Y:");
    c.method<&checked4>("num4NeighboursAtX:Y:Type:");
    c.method<&checked8>("num8NeighboursAtX:Y:Type:");
    c.method<&SortSpace::drawSelfOn>("drawSelfOn:");
    c.ivar<&SortSpace::numTypes>("numTypes");
    c.ivar<&SortSpace::density>("density");
}

id SortSpace::createEnd() {
    // Both sizes and numTypes must be set during creation; createEnd refuses zero for any of them.
    if (getSizeX() == 0 || getSizeY() == 0 || numTypes == 0)
        RAISE(InvalidCombination, "SortSpace not initialized correctly\n");
    Discrete2d::createEnd();
    for (unsigned x = 0; x < getSizeX(); ++x)
        for (unsigned y = 0; y < getSizeY(); ++y)
            if (defaultUniformDoubleDist->getDoubleWithMin_withMax(0.0, 1.0) < density)
                putValue_atX_Y(defaultUniformIntegerDist->getIntegerWithMin_withMax(1, numTypes), x,
                               y);
    return this;
}

int SortSpace::num4NeighboursAtX_Y_Type(unsigned x, unsigned y, long type) const {
    unsigned w = getSizeX(), h = getSizeY();
    // Coordinates wrap: with a width of 70, x = 0 has left neighbour 69 and x = 69 has right
    // neighbour 0.
    unsigned left = x == 0 ? w - 1 : x - 1, right = x + 1 == w ? 0 : x + 1;
    unsigned up = y == 0 ? h - 1 : y - 1, down = y + 1 == h ? 0 : y + 1;
    return (getValueAtX_Y(x, up) == type) + (getValueAtX_Y(left, y) == type) +
           (getValueAtX_Y(right, y) == type) + (getValueAtX_Y(x, down) == type);
}

int SortSpace::num8NeighboursAtX_Y_Type(unsigned x, unsigned y, long type) const {
    unsigned w = getSizeX(), h = getSizeY();
    unsigned left = x == 0 ? w - 1 : x - 1, right = x + 1 == w ? 0 : x + 1;
    unsigned up = y == 0 ? h - 1 : y - 1, down = y + 1 == h ? 0 : y + 1;
    // The four diagonals are added to the four-neighbour count, so the result ranges from 0 to 8.
    return num4NeighboursAtX_Y_Type(x, y, type) + (getValueAtX_Y(left, up) == type) +
           (getValueAtX_Y(right, up) == type) + (getValueAtX_Y(left, down) == type) +
           (getValueAtX_Y(right, down) == type);
}

void SortSpace::drawSelfOn(id raster) {
    // The message is set on first use and reused by later draws.
    if (pointSite.message() == nullptr) pointSite.setMessage(MSG("drawPointX:Y:Color:"));
    for (unsigned y = 0; y < getSizeY(); ++y)
        for (unsigned x = 0; x < getSizeX(); ++x)
            if (long v = getValueAtX_Y(x, y))
                pointSite.send(raster, reinterpret_cast<id>(static_cast<intptr_t>(x)),
                               reinterpret_cast<id>(static_cast<intptr_t>(y)),
                               reinterpret_cast<id>(static_cast<intptr_t>((v + 2) % 256)));
}

} // namespace cohort
