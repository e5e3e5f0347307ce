/*
 * Builds and runs the window shared by probe displays. createEnd makes a withdrawn top-level frame
 * that reports its own destruction, plus a canvas frame holding a ProbeCanvas. Inside the canvas
 * it places topFrame, which carries a subclass's contents. install shows the window once and
 * registers the display with the probe display manager. markForDrop, reached from the destroy
 * notice or called directly, either drops now or leaves the drop to the manager. drop removes the
 * contents, leaves the manager and destroys the window, and every form of copy raises.
 */
#include "simtoolsgui/CommonProbeDisplay.h"

#include <cstring>

#include "defobj/ClassBuilder.h"
#include "defobj/OwnedParts.h"
#include "objectbase/ProbeMap.h"
#include "objectbase/ProbeSupport.h"
#include "simtoolsgui/ProbeDisplayManager.h"
#include "simtoolsgui/ProbeRows.h"
#include "tkwidgets/Frame.h"
#include "tkwidgets/ProbeCanvas.h"
#include "tkwidgets/TkInterp.h"
#include "tkwidgets/widgetLayerInit.h"

namespace cohort {

COHORT_DEFINE_CLASS(CommonProbeDisplay) {
    c.creating();
    c.method<&CommonProbeDisplay::setWindowGeometryRecordName>("setWindowGeometryRecordName:")
        .nilOk();
    c.method<&CommonProbeDisplay::createEnd>("createEnd");
    c.using_();
    c.method<&CommonProbeDisplay::install>("install");
    c.method<&CommonProbeDisplay::markForDrop>("markForDrop");
    c.method<&CommonProbeDisplay::windowDestroyed>("windowDestroyed:").nilOk();
    c.method<&CommonProbeDisplay::getMarkedForDropFlag>("getMarkedForDropFlag");
    c.method<&CommonProbeDisplay::getTopLevel>("getTopLevel");
    c.method<&CommonProbeDisplay::update>("update");
    c.method<&CommonProbeDisplay::drop>("drop");
    c.readOnlyIvars();
    c.ivar<&CommonProbeDisplay::topLevel>("topLevel");
    c.ivar<&CommonProbeDisplay::topFrame>("topFrame");
    c.ivar<&CommonProbeDisplay::canvas>("canvas");
    c.ivar<&CommonProbeDisplay::horizontalScrollbarFlag>("horizontalScrollbarFlag");
    c.ivar<&CommonProbeDisplay::markedForDropFlag>("markedForDropFlag");
    c.ivar<&CommonProbeDisplay::windowGeometryRecordName>("windowGeometryRecordName");
}

void CommonProbeDisplay::setWindowGeometryRecordName(const char* name) {
    // The previous copy is freed before the new one is stored, so repeated calls keep just one.
    probing::freeText(this, windowGeometryRecordName);
    windowGeometryRecordName = probing::copyText(this, name);
}

id CommonProbeDisplay::createEnd() {
    if (!requireTk()) return this;
    // The window: closing it by the window manager closes the display.
    auto* top = ::cohort::createBegin<Frame>(getZone());
    top->setWindowGeometryRecordName(windowGeometryRecordName);
    topLevel = own(this, static_cast<Frame*>(top->createEnd()));
    // If Tk destroys the window, for example through a window-manager close, windowDestroyed: runs
    // and marks the display for drop.
    topLevel->enableDestroyNotification_notificationMethod(this, MSG("windowDestroyed:"));
    // The window stays withdrawn until install, so it is not seen while a subclass fills topFrame.
    topLevel->withdraw();

    canvasFrame = makeFrame(topLevel, this);
    auto* c = static_cast<ProbeCanvas*>(
        CreateDrop_s::createBegin(creationClass(ProbeCanvas::classRecord()), getZone()));
    c->setParent(canvasFrame);
    // The flag reaches the canvas only here, at creation; changing horizontalScrollbarFlag later
    // does not affect it.
    c->setHorizontalScrollbarFlag(horizontalScrollbarFlag);
    canvas = own(this, static_cast<ProbeCanvas*>(c->createEnd()));
    canvasFrame->pack();

    auto* f = ::cohort::createBegin<Frame>(getZone());
    f->setParent(canvas);
    f->setBorderWidth(0);
    topFrame = own(this, static_cast<Frame*>(f->createEnd()));
    // Placed at 0,0 without centering, so the contents grow from the canvas's top-left corner.
    canvas->addWidget_X_Y_centerFlag(topFrame, 0, 0, false);
    return CohortObject::createEnd();
}

void CommonProbeDisplay::install() {
    // Once: fitting waits for the contents to become visible, which they
    // do only the first time the window is shown.
    if (!topLevel || markedForDropFlag || installed) return;
    installed = true;
    topLevel->deiconify();
    canvas->checkGeometry(topFrame);
    // The contains check keeps the manager from holding the display twice.
    if (probeDisplayManager && !probeDisplayManager->contains(this))
        probeDisplayManager->addProbeDisplay(this);
}

bool CommonProbeDisplay::isShown() const {
    TkInterp* t = globalTkInterpWithTk();
    if (!t || !topLevel || !topLevel->getWidgetName()) return false;
    // Tk answers "1" only for a mapped window, so a withdrawn or iconified one gives false.
    t->eval("winfo ismapped %s", topLevel->word().c_str());
    return std::strcmp(t->result(), "1") == 0;
}

void CommonProbeDisplay::windowDestroyed(id) {
    markForDrop();
}

void CommonProbeDisplay::markForDrop() {
    // Notification is switched off first, so destroying the window later cannot call
    // windowDestroyed and re-enter here.
    if (topLevel) topLevel->disableDestroyNotification();
    markedForDropFlag = true;
    bool managed = probeDisplayManager && probeDisplayManager->contains(this);
    // A display nobody will drop later goes now, callbacks or not, unless
    // one of its own rows is running.
    if (managed ? probeDisplayManager->mayDropNow() : !ProbeDisplayCallback::running()) drop();
}

void CommonProbeDisplay::drop() {
    // Subclass contents go first, while the window they live in still exists.
    dropContents();
    if (probeDisplayManager) probeDisplayManager->removeProbeDisplay(this);
    // Switched off again here because drop can be called directly, without markForDrop.
    if (topLevel) topLevel->disableDestroyNotification();
    dropOwned(topFrame);
    dropOwned(canvas);
    dropOwned(canvasFrame);
    dropOwned(topLevel); // destroys the window and everything in it
    probing::freeText(this, windowGeometryRecordName);
    CohortObject::drop();
}

void CommonProbeDisplay::mapAllocations(MapAllocations* record) {
    // Reports the geometry-record name copy as one of this object's allocations.
    probing::mapText(record, this, windowGeometryRecordName);
}

id CommonProbeDisplay::copy() {
    return shallowCopy();
}
id CommonProbeDisplay::deepCopy() {
    return shallowCopy();
}
id CommonProbeDisplay::shallowCopy() {
    // copy and deepCopy both lead here, so all three raise and return null.
    RAISE(InvalidOperation, "> a probe display cannot be copied: its window is its own\n");
    return nullptr;
}

} // namespace cohort
