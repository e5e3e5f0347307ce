/*
 * Builds a probe display that shows one class panel for each class of the probed object, with the
 * root class first. createEnd collects the class chain and picks one label width for all panels.
 * It then creates the panels in the object's zone, each linked to the one above it and the one
 * below it. update refreshes every panel, do_resize refits the canvas, and dropContents releases
 * the panels in reverse order before freeing their array.
 */
#include "simtoolsgui/CompleteProbeDisplay.h"

#include <cstring>
#include <vector>

#include "defobj/ClassBuilder.h"
#include "defobj/Zone.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/ClassDisplayWidget.h"
#include "simtoolsgui/ProbeRows.h"
#include "tkwidgets/Frame.h"
#include "tkwidgets/ProbeCanvas.h"

namespace cohort {

COHORT_DEFINE_CLASS(CompleteProbeDisplay) {
    c.creating();
    c.method<&CompleteProbeDisplay::createEnd>("createEnd");
    c.using_();
    c.method<&CompleteProbeDisplay::update>("update");
    c.method<&CompleteProbeDisplay::do_resize>("do_resize");
    c.method<&CompleteProbeDisplay::getPanelCount>("getPanelCount");
    c.method<&CompleteProbeDisplay::getPanel>("getPanel:");
    c.readOnlyIvars();
    c.ivar<&CompleteProbeDisplay::panelCount>("panelCount");
}

namespace {

// The classes from the root down to the object's own, each once: a phase
// class stands for the class it was made from.
std::vector<Class*> classChain(id anObject) {
    std::vector<Class*> chain;
    // Each class is inserted at the front, so the list ends up root first: for a class C whose
    // superclass is B, under root A, the chain is A, B, C.
    for (Class* c = anObject->getClass(); c; c = c->superclass) {
        // A skipped class does not end the walk; the loop still climbs to its superclass.
        if ((c->info & ClassIsPhase) || (c->info & ClassIsCustomizing)) continue;
        chain.insert(chain.begin(), c);
    }
    return chain;
}

} // namespace

id CompleteProbeDisplay::createEnd() {
    if (!probedObject) {
        RAISE(InvalidCombination, "> a CompleteProbeDisplay needs its object\n");
        return this;
    }
    // Set before the base createEnd call, so that call already sees the flag.
    horizontalScrollbarFlag = true;
    SingleProbeDisplay::createEnd();
    // Without a top frame no panels are built: panelCount stays 0 and widgets stays null.
    if (!topFrame) return this;
    std::vector<Class*> chain = classChain(probedObject);
    // One label width for every panel, so that the values line up.
    size_t width = 0;
    for (Class* c : chain)
        for (const Ivar& ivar : c->ivarList)
            width = std::max(width, ivar.name.size());

    Zone_c* zone = getZone();
    // At least one slot is allocated even for an empty chain, so widgets is non-null from here on;
    // dropContents relies on that.
    widgets = static_cast<ClassDisplayWidget**>(
        zone->alloc(sizeof(ClassDisplayWidget*) * std::max<size_t>(chain.size(), 1)));
    ClassDisplayWidget* previous = nullptr;
    for (Class* c : chain) {
        auto* panel = ::cohort::createBegin<ClassDisplayWidget>(zone);
        panel->setParent(topFrame);
        panel->setMaxLabelWidth(static_cast<int>(width));
        panel->setProbedObject(probedObject);
        panel->setClassToDisplay(c);
        panel->setOwner(this);
        // Each panel knows the panel of its superclass before it is finished; once made, the
        // previous panel learns this one as its subclass, so the panels form a linked column.
        panel->setMySuperclass(previous);
        auto* made = own(this, static_cast<ClassDisplayWidget*>(panel->createEnd()));
        if (previous) previous->setMySubclass(made);
        widgets[panelCount++] = made;
        previous = made;
    }
    // Only the last panel, the object's own class, is packed.
    if (previous) previous->pack();
    watchObject();
    install();
    return this;
}

ClassDisplayWidget* CompleteProbeDisplay::getPanel(int i) const {
    if (i < 0 || i >= panelCount) {
        // With three panels the valid range is 0 to 2; getPanel(3) raises and returns null.
        RAISE(InvalidArgument, "> getPanel: %d is not a panel (0 to %d)\n", i, panelCount - 1);
        return nullptr;
    }
    return widgets[i];
}

void CompleteProbeDisplay::update() {
    if (markedForDropFlag || !objectAlive()) return;
    for (int i = 0; i < panelCount; ++i)
        widgets[i]->update();
}

void CompleteProbeDisplay::do_resize() {
    // Refitting waits for the contents to reappear, which a window off
    // the screen never lets them do.
    if (!canvas || !topFrame || !isShown()) return;
    canvas->packForgetAndExpand();
    canvas->checkGeometry(topFrame);
}

void CompleteProbeDisplay::dropContents() {
    if (!widgets) return;
    // Subclass panels are released before their superclass panels, the reverse of creation.
    for (int i = panelCount - 1; i >= 0; --i)
        dropOwned(widgets[i]);
    getZone()->free(widgets);
    widgets = nullptr;
    // Zeroing the count keeps update and getPanel from reaching the freed array.
    panelCount = 0;
}

} // namespace cohort
