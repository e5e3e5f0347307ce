// Random walkers on a wrapped Grid2d warm the cells they visit; the heat
// spreads over a DblBuffer2d by synchronous diffusion. A plain loop drives
// the steps and the program prints what it ends with.
#include <cstdio>

#include "objectbase/CohortObject.h"
#include "random/random.h"
#include "simtools/toolkitInit.h"
#include "space/space.h"

using namespace cohort;

constexpr unsigned side = 40, walkers = 25, steps = 200;

// One walker: a step to a random neighbour cell, wrapping at the edges.
class Walker : public CohortObject {
    COHORT_CLASS(Walker, CohortObject)

    unsigned x = 0, y = 0;
    Grid2d* world = nullptr;

    void stepOn(DblBuffer2d* heat) {
        int dx = defaultUniformIntegerDist->getIntegerWithMin_withMax(-1, 1);
        int dy = defaultUniformIntegerDist->getIntegerWithMin_withMax(-1, 1);
        unsigned nx = (x + side + dx) % side, ny = (y + side + dy) % side;
        if (world->getObjectAtX_Y(nx, ny)) return; // one walker per cell
        world->putObject_atX_Y(nullptr, x, y);
        world->putObject_atX_Y(this, nx, ny);
        x = nx;
        y = ny;
        heat->putValue_atX_Y(heat->getValueAtX_Y(x, y) + 1000, x, y);
    }
};

COHORT_DEFINE_CLASS(Walker) {
    c.ivar<&Walker::x>("x");
    c.ivar<&Walker::y>("y");
}

// Every cell keeps half its heat and shares the rest among its four
// neighbours; the new state is written while the old one is read.
void diffuse(DblBuffer2d* heat) {
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x) {
            long sum = heat->getValueAtX_Y((x + 1) % side, y) +
                       heat->getValueAtX_Y((x + side - 1) % side, y) +
                       heat->getValueAtX_Y(x, (y + 1) % side) +
                       heat->getValueAtX_Y(x, (y + side - 1) % side);
            heat->putValue_atX_Y(heat->getValueAtX_Y(x, y) / 2 + sum / 8, x, y);
        }
    heat->updateLattice();
}

int main(int argc, const char** argv) {
    toolkitInitBatch(argc, argv);

    auto* world = createBegin<Grid2d>(globalZone);
    world->setSizeX_Y(side, side);
    world = createEnd(world);
    auto* heat = createBegin<DblBuffer2d>(globalZone);
    heat->setSizeX_Y(side, side);
    heat = createEnd(heat);

    Walker* crowd[walkers];
    for (unsigned i = 0; i < walkers; ++i) {
        Walker* w = crowd[i] = create<Walker>(globalZone);
        w->world = world;
        w->x = (i * 7) % side;
        w->y = (i * 13) % side;
        world->putObject_atX_Y(w, w->x, w->y);
    }

    for (unsigned t = 0; t < steps; ++t) {
        for (Walker* w : crowd)
            w->stepOn(heat);
        heat->updateLattice(); // the walkers' warmth becomes the state read
        diffuse(heat);
    }

    long total = 0, hottest = 0;
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x) {
            total += heat->getValueAtX_Y(x, y);
            if (heat->getValueAtX_Y(x, y) > hottest) hottest = heat->getValueAtX_Y(x, y);
        }
    std::printf("random-walk: %u walkers, %u steps on %ux%u\n", walkers, steps, side, side);
    std::printf("heat: total %ld, hottest cell %ld\n", total, hottest);
    return 0;
}
