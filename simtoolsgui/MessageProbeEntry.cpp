/*
 * Finishes an argument or result field of a message row by binding right-click, drag and drop to
 * its Tk name. Object fields refer back to the owning row by its Tcl name. A right-click asks the
 * row to open the object; argument fields also accept drops and start drags. Other fields only
 * ring the bell. Argument fields share the row's width and the result keeps its own.
 */
#include "simtoolsgui/MessageProbeEntry.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/MessageProbeWidget.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/DragAndDrop.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(MessageProbeEntry) {
    c.creating();
    c.method<&MessageProbeEntry::setArg>("setArg:");
    c.method<&MessageProbeEntry::setIdFlag>("setIdFlag:");
    c.method<&MessageProbeEntry::setOwner>("setOwner:");
    c.method<&MessageProbeEntry::createEnd>("createEnd");
    c.using_();
    c.method<&MessageProbeEntry::getArg>("getArg");
    c.method<&MessageProbeEntry::getIdFlag>("getIdFlag");
    c.ivar<&MessageProbeEntry::arg>("arg");
    c.ivar<&MessageProbeEntry::idFlag>("idFlag");
    c.ivar<&MessageProbeEntry::owner>("owner");
}

id MessageProbeEntry::createEnd() {
    // An object field's bindings name the row, so it needs its row before createEnd.
    if (idFlag && !owner) {
        RAISE(InvalidCombination, "> an object MessageProbeEntry needs its row before createEnd\n");
        return this;
    }
    Entry::createEnd();
    TkInterp* t = tk();
    if (!t) return this;
    std::string name = word(), row = tclQuote(objectTclName(owner));
    const char *n = name.c_str(), *r = row.c_str();
    if (idFlag) {
        // Object fields are not typed into; a drop fills them.
        setActiveFlag(false);
        if (arg >= 0) {
            // The right-click flashes a red highlight around a call to the row's argSpawn: with
            // this field and its index, then restores black and the focus.
            t->eval("bind %s <Button-3> {focus %s ; %s configure -highlightcolor red ;update ; "
                    "%s argSpawn: %s arg: %d ; %s configure -highlightcolor black ;update ; focus "
                    "%s ; update } ;",
                    n, n, n, r, n, arg, n, n);
            // For argument 2 the handler reads "<row> idReceive: %W arg: 2".
            std::string handler = row + " idReceive: %W arg: " + std::to_string(arg);
            makeDropTarget(this, handler.c_str());
            makeArgDragSource(this, owner, arg);
        } else {
            t->eval("bind %s <Button-3> {focus %s ; %s configure -highlightcolor red ;update ; "
                    "%s Spawn: %s; %s configure -highlightcolor black ;update ; focus %s ; "
                    "update } ;",
                    n, n, n, r, n, n, n);
            // The result field carries the row as its drag source.
            makeDragSource(this, owner);
        }
    } else {
        // Fields holding no object have nothing to open: a right-click only flashes and rings the
        // bell.
        t->eval("bind %s <Button-3> {focus %s; %s configure -highlightcolor red ;update ; bell ; "
                "update ; %s configure -highlightcolor black ;update ; focus %s ; update} ;",
                n, n, n, n, n);
    }
    // Arguments share the row's width; the result keeps to its own.
    if (arg >= 0)
        t->eval("pack %s -side left -fill both -expand 1", n);
    else
        t->eval("pack %s -side right -fill both -expand 0", n);
    return this;
}

} // namespace cohort
