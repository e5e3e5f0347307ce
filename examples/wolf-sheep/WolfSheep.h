// Wolves, sheep and grass on a bounded grid. Each step the sheep, in a
// fresh random order, move to a random cell around them, spend energy,
// eat the grass there, die when spent and breed; then the wolves do the
// same, eating a sheep of their cell; then the grass grows back. A cell's
// grass is grown (0) or counts down the steps until it is.
#pragma once

#include <algorithm>
#include <vector>

#include "model/StepModel.h"

using namespace cohort;

class WolfSheep;

class Animal : public CohortObject {
    COHORT_CLASS(Animal, CohortObject)
    int energy = 0;
    unsigned x = 0, y = 0;
    MemberLinks links{}; // its place in its kind's list
};
class Sheep : public Animal {
    COHORT_CLASS(Sheep, Animal)
    CellPlace place; // its cell, where wolves find it
    void step(WolfSheep* model);
};
class Wolf : public Animal {
    COHORT_CLASS(Wolf, Animal)
    void step(WolfSheep* model);
};

class WolfSheep : public StepModel {
    COHORT_CLASS(WolfSheep, StepModel)
    unsigned side = 25, initialSheep = 60, initialWolves = 40, regrowth = 20; // --set NAME=VALUE
    double sheepReproduce = 0.2, wolfReproduce = 0.1;
    int sheepGain = 5, wolfGain = 13;
    List_any *sheep = nullptr, *wolves = nullptr;
    AgentGrid<Sheep> sheepAt;
    std::vector<unsigned> grass; // numbered as the grid's cells

    id buildObjects() override {
        sheepAt.setSize(side, side);
        grass.resize(side * side);
        for (unsigned& cell : grass)
            cell = chance(0.5) ? 0 : 1 + below(regrowth);
        sheep = memberList(&Animal::links);  // made in the model: births and deaths
        wolves = memberList(&Animal::links); // cost no allocation in the lists
        for (unsigned i = 0; i < initialSheep; ++i)
            add<Sheep>(below(side), below(side), between(1, 2 * sheepGain));
        for (unsigned i = 0; i < initialWolves; ++i)
            add<Wolf>(below(side), below(side), between(1, 2 * wolfGain));
        eachAtRandom(sheep, MSG("step:")); // every step: the sheep, then the wolves,
        eachAtRandom(wolves, MSG("step:"));
        return this;
    }
    void step() override { // then the grass grows
        for (unsigned& cell : grass) cell -= cell > 0;
    }

    template <class Kind> void add(unsigned x, unsigned y, int energy) {
        auto* a = cohort::create<Kind>(this);
        a->x = x, a->y = y, a->energy = energy;
        if constexpr (std::is_same_v<Kind, Sheep>) sheep->addLast(a), sheepAt.add(a, x, y);
        else wolves->addLast(a);
    }
    void kill(Sheep* s) { sheepAt.remove(s), sheep->remove(s), s->drop(); }
    void kill(Wolf* w) { wolves->remove(w), w->drop(); }
    // A step to a random cell of the Moore neighbourhood (clamped at the
    // edges), for 1 energy.
    void move(Animal* a) {
        const int last = static_cast<int>(sheepAt.getSizeX()) - 1; // as built (side may change)
        a->x = std::clamp(static_cast<int>(a->x) + between(-1, 1), 0, last);
        a->y = std::clamp(static_cast<int>(a->y) + between(-1, 1), 0, last);
        --a->energy;
    }
    // With chance p: half the energy goes to a newborn in the same cell.
    template <class Kind> void breed(Kind* a, double p) {
        if (!chance(p)) return;
        add<Kind>(a->x, a->y, a->energy / 2);
        a->energy -= a->energy / 2;
    }
    long grownCells() { return std::count(grass.begin(), grass.end(), 0u); } // data
};

inline void Sheep::step(WolfSheep* m) {
    m->move(this);
    m->sheepAt.moveTo(this, x, y);
    if (unsigned& cell = m->grass[m->sheepAt.cell(x, y)]; cell == 0)
        energy += m->sheepGain, cell = m->regrowth;
    if (energy < 1) return m->kill(this);
    m->breed(this, m->sheepReproduce);
}
inline void Wolf::step(WolfSheep* m) {
    m->move(this);
    if (Sheep* prey = m->sheepAt.firstAt(x, y)) energy += m->wolfGain, m->kill(prey);
    if (energy < 0) return m->kill(this);
    m->breed(this, m->wolfReproduce);
}

COHORT_DEFINE_CLASS(Animal) { c.ivar<&Animal::links>("links"); }
COHORT_DEFINE_CLASS(Sheep) { c.method<&Sheep::step>("step:").internal(); } // from its walk only
COHORT_DEFINE_CLASS(Wolf) { c.method<&Wolf::step>("step:").internal(); }
COHORT_DEFINE_CLASS(WolfSheep) {
    COHORT_IVARS(side, initialSheep, initialWolves, regrowth, sheepReproduce, wolfReproduce,
                 sheepGain, wolfGain);
}
