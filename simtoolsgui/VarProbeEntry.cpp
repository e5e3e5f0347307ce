/*
 * Gives a variable row's value field its Tk bindings once the row and the probe are set. An
 * interactive field flashes red on Return, asks the row to store the field's text through
 * setVariableValue:, and selects its text while it has focus; a read-only field is made inactive.
 * For a probed type starting with '@', a right-click sends the row Spawn:, and the field becomes a
 * drag source and a drop target handled by the row's idReceive:. For any other type, a right-click
 * only flashes the field and rings the bell.
 */
#include "simtoolsgui/VarProbeEntry.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/Probe.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/VarProbeWidget.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/DragAndDrop.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(VarProbeEntry) {
    c.creating();
    c.method<&VarProbeEntry::setOwner>("setOwner:");
    c.method<&VarProbeEntry::setVarProbe>("setVarProbe:");
    c.method<&VarProbeEntry::setInteractiveFlag>("setInteractiveFlag:");
    c.method<&VarProbeEntry::createEnd>("createEnd");
    c.using_();
    c.method<&VarProbeEntry::getVarProbe>("getVarProbe");
    c.ivar<&VarProbeEntry::owner>("owner");
    c.ivar<&VarProbeEntry::varProbe>("varProbe");
    c.ivar<&VarProbeEntry::interactiveFlag>("interactiveFlag");
}

id VarProbeEntry::createEnd() {
    // Both are needed: the row's Tcl name goes into every binding, and the probe's type chooses
    // the right-click behaviour.
    if (!owner || !varProbe) {
        RAISE(InvalidCombination, "> VarProbeEntry needs its row and its probe before createEnd\n");
        return this;
    }
    Entry::createEnd();
    TkInterp* t = tk();
    if (!t) return this;
    std::string name = word(), row = tclQuote(objectTclName(owner));
    const char *n = name.c_str(), *r = row.c_str();
    if (interactiveFlag) {
        // The doubled %% formats to %W, which Tk replaces with the field's widget name when the
        // event fires.
        t->eval("bind %s <Return> {%s configure -highlightcolor red ;update ;%s setVariableValue: "
                "%%W}",
                n, n, r);
        t->eval("bind %s <KeyRelease-Return> {%s configure -highlightcolor black ;update };", n, n);
        t->eval("bind %s <FocusIn> {%s selection range 0 end}", n, n);
        t->eval("bind %s <FocusOut> {%s selection clear}", n, n);
    } else {
        setActiveFlag(false);
    }
    const char* type = varProbe->getProbedType();
    // A null type is treated like any other type that does not start with '@'.
    if (type && *type == '@') {
        t->eval("bind %s <Button-3> {focus %s; %s configure -highlightcolor red;update;%s Spawn: "
                "%s;%s configure -highlightcolor black;update};",
                n, n, n, r, n, n);
        std::string handler = row + " idReceive: %W";
        // Dropping an object on the field runs the row's idReceive: with the field's name.
        makeDropTarget(this, handler.c_str());
        makeDragSource(this, owner);
    } else {
        t->eval("bind %s <Button-3> {focus %s; %s configure -highlightcolor red ;update ;bell ; "
                "update ; %s configure -highlightcolor black ;update} ;",
                n, n, n, n);
    }
    return this;
}

} // namespace cohort
