// Object2dDisplay: draws a lattice of objects by sending each object (or
// each member of a collection) a display message with the raster, and turns
// a click into a probe display of the object under the pointer. It only
// draws into the raster's picture; the caller sends the raster drawSelf.
#pragma once

#include "defobj/SendSite.h"
#include "objectbase/CohortObject.h"

namespace cohort {

class Discrete2d;

class Object2dDisplay : public CohortObject {
    COHORT_CLASS(Object2dDisplay, CohortObject)

    id displayWidget = nullptr;
    Discrete2d* discrete2d = nullptr;
    Sel displayMessage = nullptr;
    id objectCollection = nullptr;

    // Not reflected: who the held objects were when given (a dropped one is
    // never reached), and the display methods already checked.
    uint64_t widgetIdentity = 0, latticeIdentity = 0, collectionIdentity = 0;
    SendSite site;
    const Method* checkedMethods[2] = {};

    void setDisplayWidget(id aWidget);
    void setDiscrete2dToDisplay(id aLattice);
    void setDisplayMessage(Sel aMessage);
    id createEnd() override;

    void setObjectCollection(id aCollection);
    void display();
    // A raster's button client: a probe display of the object at (x, y).
    void makeProbeAtX_Y(int x, int y);

    const char* unusableReason() const override;

  private:
    void sendDisplay(id object);
};

} // namespace cohort
