// ActionHolder: one button press waiting in the action cache: its type
// (Control, Probing or Spatial), its name ("Start", "Stop", ...) and, once
// queued, the object and message it becomes.
#pragma once

#include "defobj/Sel.h"
#include "objectbase/CohortObject.h"

namespace cohort {

class ActionHolder : public CohortObject {
    COHORT_CLASS(ActionHolder, CohortObject)

    Symbol_c* type = nullptr;
    char* name = nullptr; // our own copy, in the holder's zone
    id target = nullptr;
    Sel selector = nullptr;

    void setActionTarget(id aTarget) { target = aTarget; }
    id getActionTarget() const { return target; }
    void setSelector(Sel aSelector) { selector = aSelector; }
    Sel getSelector() const { return selector; }
    void setActionName(const char* aName);
    const char* getActionName() const { return name ? name : ""; }
    void setType(Symbol_c* aType) { type = aType; }
    Symbol_c* getType() const { return type; }

    void drop() override;
};

} // namespace cohort
