/*
 * Builds one class's panel in a complete probe display and keeps it tied to the object it shows.
 * The setters gather the class, object, parent, owner and panel above. createEnd then makes the
 * frame, a ProbeMap for the class, the title row with its hide and superclass buttons, and the
 * rows. After that, those setters raise instead of changing anything. update, package and getId
 * consult the object only while objectAlive holds. drop tears down the rows and every owned part
 * before the object itself.
 */
#include "simtoolsgui/ClassDisplayWidget.h"

#include <cstring>

#include "defobj/ClassBuilder.h"
#include "defobj/OwnedParts.h"
#include "defobj/Zone.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/CompleteProbeDisplay.h"
#include "simtoolsgui/MessageProbeWidget.h"
#include "simtoolsgui/ProbeRows.h"
#include "simtoolsgui/SingleProbeDisplay.h"
#include "simtoolsgui/VarProbeWidget.h"
#include "tclbridge/TclBridge.h"
#include "simtoolsgui/ClassDisplayHideButton.h"
#include "tkwidgets/ClassDisplayLabel.h"
#include "tkwidgets/Frame.h"
#include "simtoolsgui/SuperButton.h"
#include "tkwidgets/TkCommands.h"

namespace cohort {

COHORT_DEFINE_CLASS(ClassDisplayWidget) {
    c.creating();
    c.method<&ClassDisplayWidget::setOwner>("setOwner:");
    c.method<&ClassDisplayWidget::setMySuperclass>("setMySuperclass:").nilOk();
    c.method<&ClassDisplayWidget::setProbedObject>("setProbedObject:");
    c.method<&ClassDisplayWidget::setMaxLabelWidth>("setMaxLabelWidth:");
    c.method<&ClassDisplayWidget::setClassToDisplay>("setClassToDisplay:");
    c.method<&ClassDisplayWidget::setParent>("setParent:");
    c.method<&ClassDisplayWidget::createEnd>("createEnd");
    c.using_();
    c.method<&ClassDisplayWidget::setMySubclass>("setMySubclass:").nilOk();
    c.method<&ClassDisplayWidget::getWidgetName>("getWidgetName");
    c.method<&ClassDisplayWidget::getTopLevel>("getTopLevel");
    c.method<&ClassDisplayWidget::pack>("pack");
    c.method<&ClassDisplayWidget::getProbedObject>("getProbedObject");
    c.method<&ClassDisplayWidget::getProbeMap>("getProbeMap");
    c.method<&ClassDisplayWidget::armSuperButton>("armSuperButton");
    c.method<&ClassDisplayWidget::update>("update");
    c.method<&ClassDisplayWidget::package>("package:").nilOk();
    c.method<&ClassDisplayWidget::getId>("getId:").nilOk();
    c.method<&ClassDisplayWidget::drop>("drop");
    c.readOnlyIvars();
    c.ivar<&ClassDisplayWidget::probedObject>("probedObject");
    c.ivar<&ClassDisplayWidget::theClass>("theClass");
    c.ivar<&ClassDisplayWidget::myTitle>("myTitle");
    c.ivar<&ClassDisplayWidget::probeMap>("probeMap");
    c.ivar<&ClassDisplayWidget::leftFrame>("leftFrame");
    c.ivar<&ClassDisplayWidget::rightFrame>("rightFrame");
    c.ivar<&ClassDisplayWidget::middleFrame>("middleFrame");
    c.ivar<&ClassDisplayWidget::bottomFrame>("bottomFrame");
    c.ivar<&ClassDisplayWidget::hideB>("hideB");
    c.ivar<&ClassDisplayWidget::superB>("superB");
    c.ivar<&ClassDisplayWidget::topRow>("topRow");
    c.ivar<&ClassDisplayWidget::numberOfProbes>("numberOfProbes");
    c.ivar<&ClassDisplayWidget::maxLabelWidth>("maxLabelWidth");
    c.ivar<&ClassDisplayWidget::mySuperclass>("mySuperclass");
    c.ivar<&ClassDisplayWidget::mySubclass>("mySubclass");
    c.ivar<&ClassDisplayWidget::owner>("owner");
    c.ivar<&ClassDisplayWidget::widgetName>("widgetName");
    c.ivar<&ClassDisplayWidget::parent>("parent");
}

// The panel's frame exists only after createEnd, so its presence marks a made panel. Returning
// true tells the setter to leave its field as it was.
bool ClassDisplayWidget::refusedAfterCreation(const char* what) {
    if (!frame) return false;
    RAISE(InvalidCombination, "> %s: a class panel keeps the %s it was made with\n", name(), what);
    return true;
}

void ClassDisplayWidget::setOwner(CompleteProbeDisplay* aDisplay) {
    if (!refusedAfterCreation("display")) owner = aDisplay;
}

void ClassDisplayWidget::setMySuperclass(ClassDisplayWidget* aPanel) {
    if (!refusedAfterCreation("panel above")) mySuperclass = aPanel;
}

void ClassDisplayWidget::setClassToDisplay(Class* aClass) {
    if (!refusedAfterCreation("class")) theClass = aClass;
}

void ClassDisplayWidget::setParent(Widget* aWidget) {
    if (!refusedAfterCreation("parent")) parent = aWidget;
}

void ClassDisplayWidget::setProbedObject(id anObject) {
    if (refusedAfterCreation("object")) return;
    probedObject = anObject;
    // The identity is captured here so objectAlive can later tell whether this same object still
    // lives.
    objectIdentity = liveIdentity(anObject);
}

bool ClassDisplayWidget::objectAlive() const {
    return probedObject && isSameLiveObject(probedObject, objectIdentity);
}

id ClassDisplayWidget::createEnd() {
    // On each failure the panel returns with no frame, so refusedAfterCreation still lets the
    // setters repair it.
    if (!theClass || !probedObject) {
        RAISE(InvalidCombination, "ClassDisplayWidget object was not properly initialized\n");
        return this;
    }
    if (!parent || !owner) {
        RAISE(InvalidCombination, "> ClassDisplayWidget needs its parent and owner\n");
        return this;
    }
    // Without Tk, likewise nothing is built and the setters stay open.
    if (!requireTk()) return this;
    Zone_c* zone = getZone();
    frame = makeFrame(parent, this);
    widgetName = frame->getWidgetName();

    auto* map = ::cohort::createBegin<ProbeMap>(zone);
    map->setProbedClass(theClass);
    probeMap = static_cast<ProbeMap*>(map->createEnd());
    keepAsPart(probeMap);
    // With no map back, numberOfProbes is 0.
    numberOfProbes = probeMap ? probeMap->getNumEntries() : 0;

    topRow = makeFrame(frame, this);
    auto* title = ::cohort::createBegin<ClassDisplayLabel>(zone);
    title->setParent(topRow);
    // The parts taken with own are the ones drop later releases through dropOwned.
    myTitle = own(this, static_cast<ClassDisplayLabel*>(title->createEnd()));
    myTitle->setText(theClass->name);
    myTitle->packFillLeft(true);

    auto* hide = ::cohort::createBegin<ClassDisplayHideButton>(zone);
    hide->setParent(topRow);
    hide->setOwner(owner);
    hide->setUser(this);
    hideB = own(this, static_cast<ClassDisplayHideButton*>(hide->createEnd()));
    auto* super = ::cohort::createBegin<SuperButton>(zone);
    super->setParent(topRow);
    super->setOwner(owner);
    super->setUser(this);
    // The superclass button gets the panel above, which may be nil. The panel below arrives later
    // through setMySubclass.
    super->setSuperWidget(mySuperclass);
    superB = own(this, static_cast<SuperButton*>(super->createEnd()));
    // topRow fills first. Then superB and hideB are packed to the right in that order, so the
    // superclass button ends up rightmost with hide just to its left.
    tkPackFill(topRow->getWidgetName());
    superB->packWith("-side right");
    hideB->packWith("-side right");

    middleFrame = makeFrame(frame, this);
    leftFrame = makeFrame(middleFrame, this);
    rightFrame = makeFrame(middleFrame, this);
    bottomFrame = makeFrame(frame, this);
    // ProbeRows builds the map's rows into the left, right and bottom frames. It records the row
    // widgets and their count in widgets and rowCount, which update and drop walk later.
    ProbeRows rows{this, probedObject, leftFrame, rightFrame, bottomFrame, maxLabelWidth};
    rows.build(probeMap, &widgets, &rowCount);
    packRowFrames(leftFrame, rightFrame, middleFrame, bottomFrame);
    return CohortObject::createEnd();
}

void ClassDisplayWidget::setMySubclass(ClassDisplayWidget* aPanel) {
    mySubclass = aPanel;
    // Only a made panel's hide button learns of the panel below. It then switches from closing the
    // display to hiding this panel.
    if (hideB) hideB->setSubWidget(aPanel);
}

Widget* ClassDisplayWidget::getTopLevel() {
    return parent ? parent->getTopLevel() : nullptr;
}

void ClassDisplayWidget::pack() {
    if (widgetName) tkPackFill(widgetName);
}

void ClassDisplayWidget::armSuperButton() {
    if (superB) superB->setActiveFlag(true);
}

void ClassDisplayWidget::update() {
    // Rows are re-read only while the probed object lives, so a dropped object is never read.
    if (!objectAlive()) return;
    updateRows(widgets, rowCount);
}

const char* ClassDisplayWidget::package(const char*) {
    // Both Tcl-facing queries answer an empty string once the object is gone.
    return objectAlive() ? objectTclName(probedObject) : "";
}

const char* ClassDisplayWidget::getId(const char*) {
    return objectAlive() ? displayNameOf(probedObject) : "";
}

// The rows go first. Owned parts then go children before their containers: title and buttons
// before topRow, left and right before middleFrame, and frame last.
void ClassDisplayWidget::drop() {
    dropRows(this, widgets, rowCount);
    widgets = nullptr;
    rowCount = 0;
    dropOwned(myTitle);
    dropOwned(hideB);
    dropOwned(superB);
    dropOwned(leftFrame);
    dropOwned(rightFrame);
    dropOwned(middleFrame);
    dropOwned(bottomFrame);
    dropOwned(topRow);
    dropOwned(probeMap);
    dropOwned(frame);
    // widgetName came from the frame, so it is cleared once the frame is dropped.
    widgetName = nullptr;
    CohortObject::drop();
}

} // namespace cohort
