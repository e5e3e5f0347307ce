/*
 * Builds and runs one variable row of a probe display: a label with the variable's name in the
 * left frame and a VarProbeEntry in the right frame, both kept as parts and dropped with the row.
 * The object and the probe are stored with their live identities, and each method that reads them
 * checks alive first, so a row whose object or probe has gone does nothing. Values go out through
 * update, which formats the variable and writes it into the field's Tcl text variable. They come
 * back through setVariableValue: and idReceive:, which store through the probe and then call
 * update.
 */
#include "simtoolsgui/VarProbeWidget.h"

#include <tcl.h>

#include <cstring>

#include "defobj/ClassBuilder.h"
#include "defobj/OwnedParts.h"
#include "objectbase/Probe.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/DroppedObject.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "simtoolsgui/ProbeRows.h"
#include "simtoolsgui/SingleProbeDisplay.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/Frame.h"
#include "tkwidgets/TkCommands.h"
#include "tkwidgets/TkInterp.h"
#include "simtoolsgui/VarProbeEntry.h"
#include "tkwidgets/VarProbeLabel.h"
#include "tkwidgets/widgetLayerInit.h"

namespace cohort {

COHORT_DEFINE_CLASS(VarProbeWidget) {
    c.creating();
    c.method<&VarProbeWidget::setObject>("setObject:");
    c.method<&VarProbeWidget::setProbe>("setProbe:");
    c.method<&VarProbeWidget::setMyLeft>("setMyLeft:");
    c.method<&VarProbeWidget::setMyRight>("setMyRight:");
    c.method<&VarProbeWidget::setMaxLabelWidth>("setMaxLabelWidth:");
    c.method<&VarProbeWidget::setParent>("setParent:");
    c.method<&VarProbeWidget::createEnd>("createEnd");
    c.using_();
    c.method<&VarProbeWidget::pack>("pack");
    c.method<&VarProbeWidget::update>("update");
    c.method<&VarProbeWidget::setVariableValue>("setVariableValue:").nilOk();
    c.method<&VarProbeWidget::Spawn>("Spawn:").nilOk();
    c.method<&VarProbeWidget::idReceive>("idReceive:").nilOk();
    c.method<&VarProbeWidget::package>("package:").nilOk();
    c.method<&VarProbeWidget::getId>("getId:").nilOk();
    c.method<&VarProbeWidget::drop>("drop");
    c.readOnlyIvars();
    c.ivar<&VarProbeWidget::myObject>("myObject");
    c.ivar<&VarProbeWidget::myProbe>("myProbe");
    c.ivar<&VarProbeWidget::myLeft>("myLeft");
    c.ivar<&VarProbeWidget::myRight>("myRight");
    c.ivar<&VarProbeWidget::myLabel>("myLabel");
    c.ivar<&VarProbeWidget::maxLabelWidth>("maxLabelWidth");
    c.ivar<&VarProbeWidget::interactiveFlag>("interactiveFlag");
    c.ivar<&VarProbeWidget::myEntry>("myEntry");
    c.ivar<&VarProbeWidget::parent>("parent");
}

void VarProbeWidget::setObject(id anObject) {
    myObject = anObject;
    objectIdentity = liveIdentity(anObject);
}

void VarProbeWidget::setProbe(VarProbe* aProbe) {
    myProbe = aProbe;
    probeIdentity = liveIdentity(aProbe);
}

// Both pointers must be non-null, and each must still be the live object whose identity setObject
// or setProbe recorded.
bool VarProbeWidget::alive() const {
    return myObject && myProbe && isSameLiveObject(myObject, objectIdentity) &&
           isSameLiveObject(myProbe, probeIdentity);
}

id VarProbeWidget::createEnd() {
    // The frames are required because the label and the field are created inside them.
    if (!myObject || !myProbe || !myLeft || !myRight) {
        RAISE(InvalidCombination,
              "> VarProbeWidget needs its object, probe and frames before createEnd\n");
        return this;
    }
    if (!requireTk()) return this;
    auto* label = ::cohort::createBegin<VarProbeLabel>(getZone());
    label->setParent(myLeft);
    myLabel = static_cast<VarProbeLabel*>(label->createEnd());
    keepAsPart(myLabel);
    myLabel->setText(myProbe->getProbedVariable());
    // The width from setMaxLabelWidth is applied only when it is positive; zero leaves the label's
    // own width.
    if (maxLabelWidth > 0) myLabel->setWidth(static_cast<unsigned>(maxLabelWidth));

    // The flag comes from the probe, not from the caller, and is passed to the field so that its
    // bindings and setVariableValue: agree.
    interactiveFlag = myProbe->getInteractiveFlag();
    auto* entry = ::cohort::createBegin<VarProbeEntry>(getZone());
    entry->setParent(myRight);
    entry->setOwner(this);
    entry->setVarProbe(myProbe);
    entry->setInteractiveFlag(interactiveFlag);
    myEntry = static_cast<VarProbeEntry*>(entry->createEnd());
    keepAsPart(myEntry);
    // The base createEnd runs only after both parts exist, and update then fills the field with
    // the current value.
    CohortObject::createEnd();
    update();
    return this;
}

void VarProbeWidget::pack() {
    if (myLabel) myLabel->pack();
    if (myEntry) myEntry->pack();
}

void VarProbeWidget::show(const char* text) {
    if (!myEntry) return;
    // Through the field's text variable: Tk redraws the field from its
    // trace, whatever the field's state, and no command is parsed. A
    // read-only field thus shows the value and still takes no typing.
    if (TkInterp* t = globalTkInterpWithTk())
        Tcl_SetVar(t->interp(), myEntry->getVariableName(), text, TCL_GLOBAL_ONLY);
}

void VarProbeWidget::update() {
    if (!alive() || !myEntry) return;
    char buffer[probeBufferSize];
    // probeAsString formats into buffer, bounded by its size; the pointer it returns is the text
    // compared and shown.
    const char* text = myProbe->probeAsString(myObject, buffer, sizeof buffer);
    // Refreshes run every step: a field already showing the value is left
    // alone.
    if (TkInterp* t = globalTkInterpWithTk()) {
        const char* shown = Tcl_GetVar(t->interp(), myEntry->getVariableName(), TCL_GLOBAL_ONLY);
        if (shown && std::strcmp(shown, text) == 0) return;
    }
    show(text);
}

void VarProbeWidget::setVariableValue(const char*) {
    // A read-only row stores nothing, even if a Return reaches its field; the widget-name argument
    // is ignored.
    if (!alive() || !myEntry || !interactiveFlag) return;
    ProbeDisplayCallback callback;
    // The field's own text: whatever was typed is data for the probe, never
    // part of a command.
    std::string text = myEntry->getValue();
    myProbe->setData_ToString(myObject, text.c_str());
    // Stored or refused, the field shows what the variable now holds.
    update();
}

void VarProbeWidget::Spawn(const char*) {
    ProbeDisplayCallback callback;
    // heldObject gives the object stored in the variable; a dead row or an empty variable rings
    // the bell instead of opening a display.
    id held = alive() ? heldObject(myProbe, myObject) : nullptr;
    if (!held) {
        tkBell();
        return;
    }
    createProbeDisplay(held);
    tkUpdate();
}

void VarProbeWidget::idReceive(const char*) {
    if (!alive() || !myEntry) return;
    ProbeDisplayCallback callback;
    id dropped = nullptr;
    // Nothing is stored unless a dropped object is available and fitsVariable accepts it for this
    // probe's variable.
    if (!droppedObject(&dropped)) return;
    if (!fitsVariable(myProbe, dropped)) return;
    // The dropped id is passed by address; focus then moves to the field before update shows what
    // the variable now holds.
    myProbe->setData_To(myObject, &dropped);
    tkFocus(myEntry->getWidgetName());
    update();
}

const char* VarProbeWidget::package(const char*) {
    // Drag data: the Tcl name of the object held in the variable, or an empty string when there is
    // none or the row is dead.
    id held = alive() ? heldObject(myProbe, myObject) : nullptr;
    return held ? objectTclName(held) : "";
}

const char* VarProbeWidget::getId(const char*) {
    // Answers the field's current text without checking alive.
    return myEntry ? myEntry->getValue() : "";
}

void VarProbeWidget::drop() {
    // Both parts are dropped before the base drop.
    dropOwned(myLabel);
    dropOwned(myEntry);
    CohortObject::drop();
}

} // namespace cohort
