/*
 * Finishes a class-display label as the title of a probe display by binding Tk events to its
 * widget name. If it has both an object and a target, it becomes a drag source. A right-click asks
 * the probe display manager for a complete display of the object. The text colour changes as the
 * pointer enters and leaves. The base createEnd runs first.
 */
#include "simtoolsgui/CompleteProbeDisplayLabel.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/DragAndDrop.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(CompleteProbeDisplayLabel) {
    c.creating();
    c.method<&CompleteProbeDisplayLabel::setTargetWidget>("setTargetWidget:");
    c.method<&CompleteProbeDisplayLabel::setProbedObject>("setProbedObject:");
    c.method<&CompleteProbeDisplayLabel::createEnd>("createEnd");
    c.ivar<&CompleteProbeDisplayLabel::targetWidget>("targetWidget");
    c.ivar<&CompleteProbeDisplayLabel::probedObject>("probedObject");
}

id CompleteProbeDisplayLabel::createEnd() {
    ClassDisplayLabel::createEnd();
    TkInterp* t = tk();
    // Without an interpreter the label gets no bindings and is not packed.
    if (!t) return this;
    std::string name = word();
    if (probedObject) {
        if (targetWidget) makeDragSource(this, targetWidget);
        // The object's name decodes again only while the object lives.
        if (probeDisplayManager) {
            // Both names are quoted so the bound script parses as separate words whatever
            // characters they hold.
            std::string manager = tclQuote(objectTclName(probeDisplayManager));
            std::string object = tclQuote(objectTclName(probedObject));
            t->eval("bind %s <ButtonPress-3> {%s createCompleteProbeDisplayFor: %s}", name.c_str(),
                    manager.c_str(), object.c_str());
        }
    }
    t->eval("bind %s <Enter> {%s configure -fg CornFlowerBlue}", name.c_str(), name.c_str());
    t->eval("bind %s <Leave> {%s configure -fg blue}", name.c_str(), name.c_str());
    pack();
    return this;
}

} // namespace cohort
