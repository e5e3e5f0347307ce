// Schelling's segregation model: people of two equal groups on a square
// grid, one per cell. Each step, in a fresh random order, a person counts
// the people of their own group within `radius` (cells off the grid do not
// count) and, with fewer than minToBeHappy, moves to an empty cell chosen
// at random.
#pragma once

#include "model/StepModel.h"

using namespace cohort;

class Person : public CohortObject {
    COHORT_CLASS(Person, CohortObject)
    unsigned group = 0;
    CellPlace place; // its cell on the grid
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
        eachAtRandom(everyone, &Schelling::moveIfUnhappy); // every step, in a fresh random order
        return this;
    }
    void moveIfUnhappy(Person* p) { if (!isHappy(p)) moveToEmptyCell(grid, p); }
    bool isHappy(Person* p) {
        auto alike = [p](Person* other) { return other->group == p->group; };
        return grid.countAround(p, radius, alike) >= minToBeHappy;
    }
    double happyFraction() { return fractionWhere(everyone, this, &Schelling::isHappy); } // data
};

COHORT_DEFINE_CLASS(Person) {}
COHORT_DEFINE_CLASS(Schelling) { COHORT_IVARS(side, people, radius, minToBeHappy); }
