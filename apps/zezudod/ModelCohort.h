// ModelCohort: the sorting-ant model: the object space, the grid of ants,
// the ants, and (in this program) the model's window and its drawing.
#pragma once

#include <string>

#include "objectbase/Cohort.h"

namespace cohort {

class Colormap;
class Grid2d;
class List_any;
class Object2dDisplay;
class Schedule_c;
class SortSpace;
class ZoomRaster;

class ModelCohort : public Cohort {
    COHORT_CLASS(ModelCohort, Cohort)

    Colormap* colormap = nullptr;
    ZoomRaster* z = nullptr;
    Grid2d* world = nullptr;
    SortSpace* sortSpace = nullptr;
    Object2dDisplay* antDisplayer = nullptr;
    List_any* antList = nullptr;
    Schedule_c* simSchedule = nullptr;

    // The model's parameters: constants of the program, open to probes and
    // to a batch run's --set before buildObjects.
    int32_t numAnts = 100;
    int32_t worldSize = 70;
    int32_t numTypes = 2;
    float density = 0.15f;

    // Why the parameters cannot make a model (sizes and counts out of range,
    // memory that could not exist), or the empty text.
    std::string parameterRefusal() const;
    id buildObjects() override;
    id buildActions() override;
    Activity_c* activateIn(id context) override;
    // One time unit: every ant steps, then the window is redrawn.
    void updateDisplay();
    // Draws objects and ants into the window's picture (no copy to the screen).
    void drawWorld();

    SortSpace* getSortSpace() const { return sortSpace; }
    List_any* getAntList() const { return antList; }
    ZoomRaster* getRaster() const { return z; }
};

// Where the ant pictures are: the application's data directory, or, when
// they are not there (a program run from its build tree), the directory of
// the executable.
std::string antPictureDirectory();

} // namespace cohort
