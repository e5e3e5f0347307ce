/*
 * Defines SimpleProbeDisplay: its reflected class record and how it builds, refreshes and drops a
 * one-map panel. createEnd needs both the object and the probe map. It lays out the title bar and
 * close button, then the variable and message rows through ProbeRows, and shows a notice when the
 * map yields no rows. The map's identity is recorded when the map is set. update and dropContents
 * check it, so that a map dropped elsewhere is never read or dropped again.
 */
#include "simtoolsgui/SimpleProbeDisplay.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/ProbeRows.h"
#include "simtoolsgui/CompleteProbeDisplayLabel.h"
#include "tkwidgets/Frame.h"
#include "tkwidgets/Label.h"
#include "simtoolsgui/SimpleProbeDisplayHideButton.h"

namespace cohort {

// The probe map can be set only while the display is being created; getProbeMap and update belong
// to the using phase. All listed ivars are read-only.
COHORT_DEFINE_CLASS(SimpleProbeDisplay) {
    c.creating();
    c.method<&SimpleProbeDisplay::setProbeMap>("setProbeMap:");
    c.method<&SimpleProbeDisplay::createEnd>("createEnd");
    c.using_();
    c.method<&SimpleProbeDisplay::getProbeMap>("getProbeMap");
    c.method<&SimpleProbeDisplay::update>("update");
    c.readOnlyIvars();
    c.ivar<&SimpleProbeDisplay::probeMap>("probeMap");
    c.ivar<&SimpleProbeDisplay::top_top_Frame>("top_top_Frame");
    c.ivar<&SimpleProbeDisplay::raisedFrame>("raisedFrame");
    c.ivar<&SimpleProbeDisplay::leftFrame>("leftFrame");
    c.ivar<&SimpleProbeDisplay::rightFrame>("rightFrame");
    c.ivar<&SimpleProbeDisplay::middleFrame>("middleFrame");
    c.ivar<&SimpleProbeDisplay::bottomFrame>("bottomFrame");
    c.ivar<&SimpleProbeDisplay::title>("title");
    c.ivar<&SimpleProbeDisplay::hideB>("hideB");
    c.ivar<&SimpleProbeDisplay::numberOfProbes>("numberOfProbes");
}

void SimpleProbeDisplay::setProbeMap(ProbeMap* aMap) {
    // Its rows are the first map's.
    if (topLevel) {
        RAISE(InvalidCombination, "> %s: a probe display keeps the probe map it was made with\n",
              name());
        return;
    }
    probeMap = aMap;
    // Records which live object the map is now. Later checks use this to tell that the same map
    // still exists.
    mapIdentity = liveIdentity(aMap);
}

id SimpleProbeDisplay::createEnd() {
    // Raises an error and returns without building anything if either the object or the map is
    // missing.
    if (!probeMap || !probedObject) {
        RAISE(InvalidCombination, "> a SimpleProbeDisplay needs its object and probe map\n");
        return this;
    }
    numberOfProbes = probeMap->getNumEntries();
    SingleProbeDisplay::createEnd();
    // Without a top frame no widgets are made; the display has no rows and rowCount stays 0.
    if (!topFrame) return this;
    Zone_c* zone = getZone();

    top_top_Frame = makeFrame(topFrame, this);
    auto* raised = ::cohort::createBegin<Frame>(zone);
    raised->setParent(top_top_Frame);
    raised->setReliefFlag(true);
    raisedFrame = own(this, static_cast<Frame*>(raised->createEnd()));
    auto* label = ::cohort::createBegin<CompleteProbeDisplayLabel>(zone);
    label->setParent(raisedFrame);
    label->setTargetWidget(this);
    label->setProbedObject(probedObject);
    title = own(this, static_cast<CompleteProbeDisplayLabel*>(label->createEnd()));
    title->setText(displayNameOf(probedObject));
    auto* hide = ::cohort::createBegin<SimpleProbeDisplayHideButton>(zone);
    hide->setParent(top_top_Frame);
    hide->setProbeDisplay(this);
    hideB = own(this, static_cast<SimpleProbeDisplayHideButton*>(hide->createEnd()));
    // The raised title frame is packed before the close button, filling to the left without
    // expanding. The button is packed on the right side.
    raisedFrame->packBeforeAndFillLeft_expand(hideB, false);

    middleFrame = makeFrame(topFrame, this);
    leftFrame = makeFrame(middleFrame, this);
    rightFrame = makeFrame(middleFrame, this);
    bottomFrame = makeFrame(topFrame, this);
    // A label width of 0 lets the labels take their natural width.
    ProbeRows rows{this, probedObject, leftFrame, rightFrame, bottomFrame, 0};
    rows.build(probeMap, &widgets, &rowCount);
    // A zero count means the map gave no variable or message rows, so a notice is shown in their
    // place.
    if (rowCount == 0) {
        emptyLabel = own(this, static_cast<Label*>(Widget::createParent(
                                   creationClass(Label::classRecord()), topFrame)));
        emptyLabel->setText("No Instance Variables or Messages.");
        emptyLabel->pack();
    }
    top_top_Frame->packWith("-fill both");
    packRowFrames(leftFrame, rightFrame, middleFrame, bottomFrame);
    watchObject();
    install();
    return this;
}

void SimpleProbeDisplay::update() {
    // Nothing is refreshed once the display is marked for drop, its object is gone, or its map is
    // no longer the same live object.
    if (markedForDropFlag || !objectAlive() || !isSameLiveObject(probeMap, mapIdentity)) return;
    updateRows(widgets, rowCount);
}

void SimpleProbeDisplay::dropContents() {
    // The rows go first, and the pointer and count are cleared so that a second call drops nothing
    // twice.
    dropRows(this, widgets, rowCount);
    widgets = nullptr;
    rowCount = 0;
    dropOwned(emptyLabel);
    dropOwned(title);
    dropOwned(hideB);
    dropOwned(raisedFrame);
    dropOwned(top_top_Frame);
    dropOwned(leftFrame);
    dropOwned(rightFrame);
    dropOwned(middleFrame);
    dropOwned(bottomFrame);
    // The map is dropped only if it was made for this display and is still the same live object,
    // so a map already dropped elsewhere is left alone.
    if (ownsProbeMap && probeMap && isSameLiveObject(probeMap, mapIdentity)) probeMap->drop();
    ownsProbeMap = false;
    probeMap = nullptr;
}

} // namespace cohort
