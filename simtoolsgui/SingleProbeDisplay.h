// SingleProbeDisplay: a probe display of one object. It registers on the
// object for drop notification, so dropping the object closes the display;
// until then it keeps the object's identity and never reads through a
// pointer to an object that has gone.
#pragma once

#include <cstdint>

#include "simtoolsgui/CommonProbeDisplay.h"

namespace cohort {

class SingleProbeDisplay : public CommonProbeDisplay {
    COHORT_CLASS(SingleProbeDisplay, CommonProbeDisplay)

    id probedObject = nullptr;
    bool removeRef = false; // objectRef is still registered on the object
    RefRecord* objectRef = nullptr;
    uint64_t objectIdentity = 0;

    void setProbedObject(id anObject);
    id getProbedObject() const { return probedObject; }
    void setRemoveRef(bool flag) { removeRef = flag; }
    void setObjectRef(RefRecord* aRef) { objectRef = aRef; }
    // The object's id name, for the title and drags.
    const char* getId(const char* widgetName);
    // The object's Tcl name, carried by drags from the title.
    const char* package(const char* widgetName);
    id createEnd() override;
    void drop() override;

    // Whether the probed object is still the one shown.
    bool objectAlive() const;
    // Registers on the object; dropping it marks the display for drop.
    void watchObject();

  private:
    static void objectDropped(id object, id, void* display);
};

// The name a display shows for any object: a CohortObject's id name, else
// the object's name.
const char* displayNameOf(id anObject);

} // namespace cohort
