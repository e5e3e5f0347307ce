/*
 * Runs one ant of the sorting model. setWorld:Space: ties the ant to an ant grid and a SortSpace
 * of the same square size, and createEnd checks that and fills the shared probability tables once.
 * Each step then may drop or pick up an object at the ant's cell, and then moves the ant by a
 * random -1, 0 or +1 in x and in y, wrapping at the edges. The ant's cell on the ant grid is
 * cleared and set again on every move, so the grid holds the ant at x, y.
 */
#include "SortingAnt.h"

#include <cstdio>

#include "SortSpace.h"
#include "defobj/ClassBuilder.h"
#include "random/random.h"

namespace cohort {

// Zero from static initialisation until the first createEnd fills them; the index is the count, 0
// to 4, of like 4-neighbours.
double SortingAnt::pickupProbability[5];
double SortingAnt::dropProbability[5];

namespace {

// From text the position must name a cell of the world.
void checkedSetXY(SortingAnt* self, int32_t newX, int32_t newY) {
    // The world must be set first, because both the cell check and the placement go through it.
    if (!self->world)
        RAISE(InvalidCombination, "> setX:Y: needs the ant's world (setWorld:Space:)\n");
    self->world->checkCell("setX:Y:", static_cast<unsigned>(newX), static_cast<unsigned>(newY));
    self->setX_Y(newX, newY);
}

} // namespace

COHORT_DEFINE_CLASS(SortingAnt) {
    c.creating();
    c.method<&SortingAnt::setWorld_Space>("setWorld:Space:");
    c.method<&SortingAnt::createEnd>("createEnd");
    c.setting();
    c.method<&checkedSetXY>("setX:Y:");
    c.method<&SortingAnt::setColors_>("setColors::");
    c.method<&SortingAnt::setPixmaps_>("setPixmaps::").nilOk();
    c.using_();
    c.method<&SortingAnt::step>("step");
    c.method<&SortingAnt::drawSelfOn>("drawSelfOn:");
    c.ivar<&SortingAnt::carriedObject>("carriedObject");
    c.ivar<&SortingAnt::carryColor>("carryColor");
    c.ivar<&SortingAnt::emptyColor>("emptyColor");
    // Position, size and lattices: a wrong one would send step outside the
    // lattices, so probes show them and only the messages change them.
    c.readOnlyIvars();
    c.ivar<&SortingAnt::sortSpace>("sortSpace");
    c.ivar<&SortingAnt::x>("x");
    c.ivar<&SortingAnt::y>("y");
    c.ivar<&SortingAnt::world>("world");
    c.ivar<&SortingAnt::worldSize>("worldSize");
    c.ivar<&SortingAnt::emptyPixmap>("emptyPixmap");
    c.ivar<&SortingAnt::carryPixmap>("carryPixmap");
}

SortingAnt* SortingAnt::setWorld_Space(id aWorld, id aSpace) {
    auto* grid = asDiscrete2d(aWorld);
    auto* space = dynamic_cast<SortSpace*>(aSpace);
    if (!grid || !space || !grid->hasCells() || !space->hasCells())
        RAISE(InvalidArgument, "> setWorld:Space: needs a finished lattice and SortSpace\n");
    // The ant walks both lattices with one size: they must agree.
    if (grid->getSizeX() != space->getSizeX() || grid->getSizeY() != space->getSizeY())
        RAISE(InvalidArgument, "> the ants' world and the SortSpace differ in size\n");
    world = grid;
    sortSpace = space;
    worldSize = static_cast<int32_t>(grid->getSizeX());
    // The two lattices already match here, and the fields are set; a non-square size is refused,
    // and clearing world makes a later createEnd raise.
    if (grid->getSizeX() != grid->getSizeY()) {
        std::fputs("Sorting ants currently only work in square worlds.\n", stderr);
        world = nullptr; // not set up: createEnd then fails
        return nullptr;
    }
    return this;
}

void SortingAnt::setX_Y(int32_t newX, int32_t newY) {
    x = newX;
    y = newY;
    world->putObject_atX_Y(this, static_cast<unsigned>(x), static_cast<unsigned>(y));
}

void SortingAnt::setColors_(uint8_t carry, uint8_t empty) {
    carryColor = carry;
    emptyColor = empty;
}

void SortingAnt::setPixmaps_(id empty, id carry) {
    emptyPixmap = empty;
    carryPixmap = carry;
}

id SortingAnt::createEnd() {
    if (!sortSpace || !world) RAISE(InvalidCombination, "Ant not set up correctly.\n");
    // A first entry of 0 marks the tables as unfilled. Filled, pickup is 1, 0.25, 0.0625,
    // 0.015625, 0 and drop is 0, 0.015625, 0.0625, 0.25, 1, so more like neighbours make pickup
    // rarer and drop likelier.
    if (pickupProbability[0] == 0.0) {
        pickupProbability[0] = 1.0;
        for (int n = 1; n <= 3; ++n)
            pickupProbability[n] = pickupProbability[n - 1] * 0.25;
        pickupProbability[4] = 0.0;
        for (int n = 1; n <= 3; ++n)
            dropProbability[4 - n] = pickupProbability[n];
        dropProbability[4] = 1.0;
        dropProbability[0] = 0.0;
    }
    return CohortObject::createEnd();
}

void SortingAnt::step() {
    auto ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
    long v = sortSpace->getValueAtX_Y(ux, uy);
    // A drop needs an empty cell and a pickup an occupied one; a carrying ant on an occupied cell,
    // or an empty-handed one on an empty cell, only moves.
    if (carriedObject != 0 && v == 0) {
        int n = sortSpace->num4NeighboursAtX_Y_Type(ux, uy, carriedObject);
        double r = defaultUniformDoubleDist->getDoubleWithMin_withMax(0.0, 1.0);
        // The entry is compared as a float; with 4 like neighbours the drop probability is 1.0, so
        // every r below 1 drops.
        if (r < static_cast<float>(dropProbability[n])) {
            sortSpace->drop_AtX_Y(carriedObject, ux, uy);
            carriedObject = 0;
        }
    } else if (carriedObject == 0 && v != 0) {
        int n = sortSpace->num4NeighboursAtX_Y_Type(ux, uy, v);
        double r = defaultUniformDoubleDist->getDoubleWithMin_withMax(0.0, 1.0);
        if (r < static_cast<float>(pickupProbability[n]))
            carriedObject = static_cast<int32_t>(sortSpace->pickupAtX_Y(ux, uy));
    }
    int dx = defaultUniformIntegerDist->getIntegerWithMin_withMax(-1, 1);
    // Adding worldSize keeps the sum non-negative before the modulo: with x=0, dx=-1 and size 100,
    // newX is 99.
    int32_t newX = (dx + x + worldSize) % worldSize;
    int dy = defaultUniformIntegerDist->getIntegerWithMin_withMax(-1, 1);
    int32_t newY = (dy + y + worldSize) % worldSize;
    // The old cell is cleared before the new one is set, so the ant is never left on two cells.
    world->putObject_atX_Y(nullptr, ux, uy);
    x = newX;
    y = newY;
    world->putObject_atX_Y(this, static_cast<unsigned>(x), static_cast<unsigned>(y));
}

void SortingAnt::drawSelfOn(id raster) {
    id pixmap = carriedObject ? carryPixmap : emptyPixmap;
    if (!pixmap) return;
    // The message is looked up on the first draw and then reused; x and y travel as integer values
    // in id arguments.
    if (drawSite.message() == nullptr) drawSite.setMessage(MSG("draw:X:Y:"));
    drawSite.send(raster, pixmap, reinterpret_cast<id>(static_cast<intptr_t>(x)),
                  reinterpret_cast<id>(static_cast<intptr_t>(y)));
}

} // namespace cohort
