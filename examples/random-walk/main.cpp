// Random walkers warm the cells of a wrapped DblBuffer2d, and the heat
// spreads by diffusion. The model is a container (a StepModel): the walkers
// and the lattice live in it, and its schedule steps them at every time.
// ModelProgram gives the program the run options of every model program:
//   random-walk --set walkers=100 --seed 7 --output-dir run1 --plot heat.svg
#include <cstdio>

#include "activity/activity.h"
#include "objectbase/objectbase.h"
#include "random/random.h"
#include "simtools/ModelProgram.h"
#include "model/StepModel.h"
#include "space/space.h"

using namespace cohort;

constexpr unsigned side = 40;

class RandomWalk;

class Walker : public CohortObject {
    COHORT_CLASS(Walker, CohortObject)

    unsigned x = 0, y = 0;

    // A step to a random neighbour cell, wrapping at the edges.
    void stepOn(RandomWalk* model);
};

class RandomWalk : public StepModel {
    COHORT_CLASS(RandomWalk, StepModel)

    int walkers = 25; // a parameter: --set walkers=N
    DblBuffer2d* heat = nullptr;
    List_any* crowd = nullptr;

    id buildObjects() override {
        heat = cohort::createBegin<DblBuffer2d>(this); // made in the container, as all below
        heat->setSizeX_Y(side, side);
        heat = cohort::createEnd(heat);
        crowd = createWith(List, this);
        for (int i = 0; i < walkers; ++i) {
            auto* w = cohort::create<Walker>(this);
            w->x = (i * 7) % side, w->y = (i * 13) % side;
            crowd->addLast(w);
        }
        return this;
    }
    // Each step (a StepModel's schedule repeats every time unit): the
    // walkers move, their warmth becomes the state read, then it spreads.
    id buildActions() override {
        eachInOrder(crowd, MSG("stepOn:")); // each walker gets the model
        return this;
    }
    void step() override {
        heat->updateLattice();
        diffuse();
    }
    // Every cell keeps half its heat and shares the rest with its neighbours.
    void diffuse() {
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x) {
                long sum = at(x + 1, y) + at(x + side - 1, y) + at(x, y + 1) + at(x, y + side - 1);
                heat->putValue_atX_Y(at(x, y) / 2 + sum / 8, x, y);
            }
        heat->updateLattice();
    }
    long at(unsigned x, unsigned y) { return heat->getValueAtX_Y(x % side, y % side); }

    // The series the run records.
    long totalHeat() {
        long total = 0;
        for (unsigned cell = 0; cell < side * side; ++cell)
            total += at(cell % side, cell / side);
        return total;
    }
    long hottest() {
        long most = 0;
        for (unsigned cell = 0; cell < side * side; ++cell)
            most = at(cell % side, cell / side) > most ? at(cell % side, cell / side) : most;
        return most;
    }
};

void Walker::stepOn(RandomWalk* model) {
    x = (x + side + model->between(-1, 1)) % side; // the model's own draws
    y = (y + side + model->between(-1, 1)) % side;
    model->heat->putValue_atX_Y(model->heat->getValueAtX_Y(x, y) + 1000, x, y);
}

COHORT_DEFINE_CLASS(Walker) {
    c.method<&Walker::stepOn>("stepOn:").internal(); // sent by the model's walk only
}
COHORT_DEFINE_CLASS(RandomWalk) {
    c.ivar<&RandomWalk::walkers>("walkers");
}

int main(int argc, const char** argv) {
    return ModelProgram<RandomWalk>("random-walk")
        .stopTime(200)
        .record("totalHeat", &RandomWalk::totalHeat)
        .record("hottest", &RandomWalk::hottest)
        .refuse([](RandomWalk& m) {
            return m.walkers >= 0 && m.walkers <= 1000000 ? ""
                                                          : "walkers must be from 0 to 1000000";
        })
        .atEnd([](RandomWalk& m) {
            std::printf("random-walk: %d walkers, 200 steps on %ux%u\n", m.walkers, side, side);
            std::printf("heat: total %ld, hottest cell %ld\n", m.totalHeat(), m.hottest());
        })
        .run(argc, argv);
}
