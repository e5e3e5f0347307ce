// Schelling's segregation model: people of two equal groups on a square
// grid, one per cell. Each step, in a fresh random order, a person counts
// the people of their own group within `radius` (cells off the grid do not
// count) and, with fewer than minToBeHappy, moves to an empty cell chosen
// at random.
#pragma once

#include "simtools/StepModel.h"

using namespace cohort;

class Schelling;

class Person : public CohortObject {
    COHORT_CLASS(Person, CohortObject)
    unsigned group = 0;
    CellPlace place; // its cell on the grid
    void step(Schelling* model);
};

class Schelling : public StepModel {
    COHORT_CLASS(Schelling, StepModel)
    unsigned side = 40, people = 1000, radius = 1, minToBeHappy = 3; // --set NAME=VALUE
    AgentGrid<Person> grid;
    List_any* everyone = nullptr;

    id buildObjects() override {
        grid.setSize(side, side);
        everyone = createWith(List, this); // made in the model
        for (unsigned i = 0; i < people; ++i) {
            auto* person = cohort::create<Person>(this);
            person->group = i % 2;
            moveToEmptyCell(grid, person);
            everyone->addLast(person);
        }
        eachAtRandom(everyone, MSG("step:")); // every step: each person, in random order
        return this;
    }
    bool isHappy(Person* p) {
        unsigned alike = 0;
        forEachNeighbour(&grid, p->place.x, p->place.y, radius, Neighbourhood::Moore,
                         Edges::Bounded, [&](Person* other) { alike += other->group == p->group; });
        return alike >= minToBeHappy;
    }
    double happyFraction() { // the data series
        unsigned happy = 0;
        everyone->forEachMember([&](id p) { happy += isHappy(static_cast<Person*>(p)); });
        return everyone->getCount() ? static_cast<double>(happy) / everyone->getCount() : 1;
    }
};

inline void Person::step(Schelling* model) {
    if (!model->isHappy(this)) model->moveToEmptyCell(model->grid, this);
}

COHORT_DEFINE_CLASS(Person) { c.method<&Person::step>("step:").internal(); } // from its walk only
COHORT_DEFINE_CLASS(Schelling) { COHORT_IVARS(side, people, radius, minToBeHappy); }
