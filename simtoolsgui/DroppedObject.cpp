/*
 * Helpers for probe rows that take objects from the screen. droppedObject asks Tcl for the dragged
 * object's name and decodes it. heldObject reads an object-typed variable, and fitsVariable checks
 * that an object may be stored in one. A variable counts as holding objects only when its probed
 * type string starts with '@'.
 */
#include "simtoolsgui/DroppedObject.h"

#include <string>

#include "defobj/Class.h"
#include "defobj/Object_s.h"
#include "objectbase/Probe.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/TkInterp.h"
#include "tkwidgets/Widget.h"

namespace cohort {

bool droppedObject(id* result) {
    TkInterp* t = requireTk();
    if (!t) return false;
    t->evalText("gimme $DDOBJ");
    std::string name = t->result();
    id object = objectForTclName(t->interp(), name.c_str());
    // Both the not-an-object marker and null count as failure, and *result is then left untouched.
    if (object == notAnObject() || !object) {
        RAISE(WarningMessage, "> the dropped name \"%s\" names no live object\n", name.c_str());
        return false;
    }
    *result = object;
    return true;
}

id heldObject(VarProbe* aProbe, id anObject) {
    const char* type = aProbe->getProbedType();
    if (!type || *type != '@') return nullptr;
    id held = static_cast<id>(aProbe->probeAsPointer(anObject));
    // A non-null pointer that is no longer a live object yields nil rather than the pointer.
    return held && isLiveObject(held) ? held : nullptr;
}

bool fitsVariable(VarProbe* aProbe, id anObject) {
    const char* type = aProbe->getProbedType();
    if (!type || *type != '@') {
        RAISE(WarningMessage, "> %s does not hold objects\n", aProbe->getProbedVariable());
        return false;
    }
    Class* owner = aProbe->getProbedClass();
    const Ivar* ivar = owner ? owner->findIvar(aProbe->getProbedVariable()) : nullptr;
    // A variable not found in its class is refused without a warning.
    if (!ivar) return false;
    if (ivar->readOnly) {
        RAISE(WarningMessage, "> %s is kept by its class and cannot be set\n",
              aProbe->getProbedVariable());
        return false;
    }
    const ArgCheck& check = ivar->objectCheck;
    // A variable whose check has no accepts function takes any object.
    if (check.accepts && !check.accepts(anObject)) {
        RAISE(WarningMessage, "> %s must hold %s, not %s\n", aProbe->getProbedVariable(),
              check.expected(), anObject->name());
        return false;
    }
    return true;
}

} // namespace cohort
