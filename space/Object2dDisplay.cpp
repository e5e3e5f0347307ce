/*
 * Draws the objects of a lattice by sending each live one the display message, with the widget as
 * its argument. It visits the lattice's cells row by row or, when a collection is set, the
 * collection's members instead. The widget, lattice and collection are each stored with a live
 * identity, so unusableReason refuses to draw or probe once any of them has been dropped. Each
 * method found for the message is checked once for a single object argument, and the last two
 * methods accepted are remembered. makeProbeAtX:Y: opens a probe on a cell's live object, or rings
 * the bell.
 */
#include "space/Object2dDisplay.h"

#include "collections/Collection_any.h"
#include "defobj/ClassBuilder.h"
#include "defobj/TextCall.h"
#include "space/Discrete2d.h"
#include "space/DisplayedLattice.h"
#include "space/ProbeDisplayHook.h"
#include "tkwidgets/TkCommands.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(Object2dDisplay) {
    c.creating();
    c.method<&Object2dDisplay::setDisplayWidget>("setDisplayWidget:");
    c.method<&Object2dDisplay::setDiscrete2dToDisplay>("setDiscrete2dToDisplay:").nilOk();
    c.method<&Object2dDisplay::setDisplayMessage>("setDisplayMessage:");
    c.method<&Object2dDisplay::createEnd>("createEnd");
    c.using_();
    c.method<&Object2dDisplay::setObjectCollection>("setObjectCollection:").nilOk();
    c.method<&Object2dDisplay::display>("display");
    c.method<&Object2dDisplay::makeProbeAtX_Y>("makeProbeAtX:Y:");
    c.readOnlyIvars(); // set by the messages above, which check them
    c.ivar<&Object2dDisplay::displayWidget>("displayWidget");
    c.ivar<&Object2dDisplay::discrete2d>("discrete2d");
    c.ivar<&Object2dDisplay::displayMessage>("displayMessage");
    c.ivar<&Object2dDisplay::objectCollection>("objectCollection");
}

void Object2dDisplay::setDisplayWidget(id aWidget) {
    displayWidget = aWidget;
    // The identity lets unusableReason tell later whether this pointer still names the same live
    // widget.
    widgetIdentity = liveIdentity(aWidget);
}

void Object2dDisplay::setDiscrete2dToDisplay(id aLattice) {
    Discrete2d* lattice = latticeToDisplay(
        aLattice, "Argument `%s' to Object2dDisplay setDiscrete2dDisplay: does not\nconform to "
                  "Discrete2d protocol\n");
    // latticeToDisplay has raised for a non-lattice or an unmade lattice; the display keeps its
    // previous lattice.
    if (!lattice) return;
    discrete2d = lattice;
    latticeIdentity = liveIdentity(lattice);
}

void Object2dDisplay::setDisplayMessage(Sel aMessage) {
    displayMessage = aMessage;
    site.setMessage(aMessage);
    // The remembered methods were checked against the old message, so they are forgotten.
    checkedMethods[0] = checkedMethods[1] = nullptr;
}

id Object2dDisplay::createEnd() {
    if (!displayWidget || !discrete2d || !displayMessage)
        RAISE(InvalidCombination, "Object display improperly initialized\n");
    return CohortObject::createEnd();
}

void Object2dDisplay::setObjectCollection(id aCollection) {
    // nil is accepted and clears the collection, so display goes back to walking the cells.
    if (aCollection && !dynamic_cast<Collection_any*>(aCollection))
        RAISE(InvalidArgument, "> setObjectCollection: %s is not a collection\n",
              aCollection->name());
    objectCollection = aCollection;
    collectionIdentity = liveIdentity(aCollection);
}

const char* Object2dDisplay::unusableReason() const {
    // createEnd requires all three: begun from text and never finished,
    // the display has nothing to draw with.
    if (!discrete2d || !displayWidget || !displayMessage)
        return "was not finished (createEnd needs its lattice, widget and message)";
    if (discrete2d && !isSameLiveObject(discrete2d, latticeIdentity))
        return "shows a lattice that was dropped";
    if (displayWidget && !isSameLiveObject(displayWidget, widgetIdentity))
        return "draws into a widget that was dropped";
    if (objectCollection && !isSameLiveObject(objectCollection, collectionIdentity))
        return "shows a collection that was dropped";
    // A null answer from the base class means the display is usable.
    return CohortObject::unusableReason();
}

// Each object is sent the message with the widget as its one argument: a
// method that takes anything else (set from text, or a cell holding an
// object of another kind) is refused instead of misreading the widget.
void Object2dDisplay::sendDisplay(id object) {
    const Method* m = site.methodFor(object);
    // A method accepted before is sent without checking again. For example, with two kinds of
    // agent in the cells, their two methods alternate without being rechecked.
    if (m && m != checkedMethods[0] && m != checkedMethods[1]) {
        TypedValue argument = TypedValue::of('@');
        argument.v.o = displayWidget;
        std::string refused;
        // The argument count and type are checked before checkTextCall, so a method taking
        // anything other than one object is refused outright.
        if (m->argCount != 1 || m->argTypes[0] != "@")
            refused = std::string(messageName(displayMessage)) + " does not take one object";
        else
            refused = checkTextCall(object, m, &argument);
        if (!refused.empty()) {
            RAISE(InvalidArgument, "> Object2dDisplay: %s: %s\n", object->name(), refused.c_str());
            return;
        }
        // The newest method goes to slot 0, and a third method pushes out the older one.
        checkedMethods[1] = checkedMethods[0];
        checkedMethods[0] = m;
    }
    site.send(object, displayWidget);
}

void Object2dDisplay::display() {
    if (const char* reason = unusableReason()) {
        RAISE(WarningMessage, "> Object2dDisplay %s: nothing drawn\n", reason);
        return;
    }
    if (objectCollection) {
        // The cast relies on setObjectCollection having accepted only a Collection_any.
        static_cast<Collection_any*>(objectCollection)->walkMembers([&](id member) {
            if (member && isLiveObject(member)) sendDisplay(member);
        });
        return;
    }
    unsigned sx = discrete2d->getSizeX(), sy = discrete2d->getSizeY();
    // getLattice brings lagging cells up to date once, before the raw row reads below.
    id* cells = discrete2d->getLattice();
    for (unsigned y = 0; y < sy; ++y) {
        // Row y starts at word offsets[y], so row[x] is cell (x, y).
        id* row = cells + discrete2d->cellIndex(0, y);
        for (unsigned x = 0; x < sx; ++x)
            // A cell may hold a number or an object dropped since.
            if (id object = row[x]; object && isLiveObject(object)) sendDisplay(object);
    }
}

void Object2dDisplay::makeProbeAtX_Y(int x, int y) {
    if (const char* reason = unusableReason()) {
        RAISE(WarningMessage, "> Object2dDisplay %s: no probe\n", reason);
        return;
    }
    // Compared as unsigned: negative coordinates are outside too.
    if (static_cast<unsigned>(x) >= discrete2d->getSizeX() ||
        static_cast<unsigned>(y) >= discrete2d->getSizeY()) {
        RAISE(WarningMessage, "Object2dDisplay: invalid coordinates to make probe (%d,%d)\n", x, y);
        return;
    }
    // The cell is brought up to date before the raw read of the one word.
    discrete2d->readyCells();
    id object = discrete2d->getObjectAtX_Y(static_cast<unsigned>(x), static_cast<unsigned>(y));
    if (object && isLiveObject(object))
        openProbeDisplayFor(object);
    else if (globalTkInterpWithTk())
        tkBell();
}

} // namespace cohort
