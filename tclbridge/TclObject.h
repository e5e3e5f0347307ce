// TclObject: a proxy for an object implemented in Tcl. A message the proxy's
// class does not answer becomes the Tcl command named by the proxy's name
// immediately followed by the message name, with the arguments as words.
#pragma once

#include "defobj/Object.h"

struct Tcl_Interp;

namespace cohort {

class TclObject : public Object {
    COHORT_CLASS(TclObject, Object)

    Tcl_Interp* _interp = nullptr;
    char* _tclName = nullptr; // our own copy

    // A proxy for `name` in the bridge's default interpreter.
    static TclObject* make(const char* name);
    static id newName(Class* self, const char* name);

    const char* getTclName() const { return _tclName; }
    Tcl_Interp* getInterp() const { return _interp; }
    void setInterp(Tcl_Interp* interp) { _interp = interp; }

    // True when the class answers the message or the Tcl command exists.
    bool respondsTo(Sel message) const;
    TypedValue forward(Sel message, ArgFrame frame) override;
    id free() override;
};

} // namespace cohort
