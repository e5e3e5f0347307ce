/*
 * Ties a probe display to one object and to that object's life. setProbedObject records the object
 * and its live identity before createEnd, which refuses a display with no object and titles the
 * window with the object's display name. watchObject then registers objectDropped on the object;
 * when the object is dropped, that callback clears the pointer and marks the display for drop.
 * Later reads go through objectAlive, so getId and package answer an empty string once the pointer
 * no longer names the recorded live object.
 */
#include "simtoolsgui/SingleProbeDisplay.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeMap.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/Frame.h"

namespace cohort {

COHORT_DEFINE_CLASS(SingleProbeDisplay) {
    c.creating();
    c.method<&SingleProbeDisplay::setProbedObject>("setProbedObject:");
    c.method<&SingleProbeDisplay::createEnd>("createEnd");
    c.using_();
    c.method<&SingleProbeDisplay::getProbedObject>("getProbedObject");
    c.method<&SingleProbeDisplay::getId>("getId:").nilOk();
    c.method<&SingleProbeDisplay::package>("package:").nilOk();
    c.method<&SingleProbeDisplay::drop>("drop");
    c.readOnlyIvars();
    c.ivar<&SingleProbeDisplay::probedObject>("probedObject");
    c.ivar<&SingleProbeDisplay::removeRef>("removeRef");
}

// A CohortObject answers its id name, any other object its name, and a null pointer the text
// "nil".
const char* displayNameOf(id anObject) {
    if (auto* object = dynamic_cast<CohortObject*>(anObject)) return object->getIdName();
    return anObject ? anObject->name() : "nil";
}

void SingleProbeDisplay::setProbedObject(id anObject) {
    // Classes are refused: the display probes instances only.
    if (anObject && anObject->isClass()) {
        RAISE(InvalidArgument, "> probe displays show objects, not classes (%s)\n",
              anObject->name());
        return;
    }
    // Its window, rows and drop watch are the first object's: a display
    // shows one object for its whole life (open another for another).
    if (topLevel) {
        // The held object is named only while it is still live, since displayNameOf would
        // otherwise read through a pointer to a dropped object.
        RAISE(InvalidCombination,
              "> %s shows %s: a probe display keeps the object it was made for\n", name(),
              objectAlive() ? displayNameOf(probedObject) : "a dropped object");
        return;
    }
    probedObject = anObject;
    // The identity is stored with the pointer so objectAlive can later tell whether the same
    // object still lives at that address.
    objectIdentity = liveIdentity(anObject);
}

bool SingleProbeDisplay::objectAlive() const {
    return probedObject && isSameLiveObject(probedObject, objectIdentity);
}

const char* SingleProbeDisplay::getId(const char*) {
    return objectAlive() ? displayNameOf(probedObject) : "";
}

const char* SingleProbeDisplay::package(const char*) {
    return objectAlive() ? objectTclName(probedObject) : "";
}

id SingleProbeDisplay::createEnd() {
    // The object must be set first, because the base createEnd builds the window and the title is
    // taken from the object.
    if (!probedObject) {
        RAISE(InvalidCombination, "> a probe display needs its object before createEnd\n");
        return this;
    }
    CommonProbeDisplay::createEnd();
    // topLevel is set once the base createEnd has built the window, and from then on
    // setProbedObject refuses any other object.
    if (topLevel) topLevel->setWindowTitle(displayNameOf(probedObject));
    return this;
}

void SingleProbeDisplay::watchObject() {
    auto* object = dynamic_cast<Object_s*>(probedObject);
    // Only an Object_s that has a zone can take a reference, and a call while objectRef is held
    // does nothing, so the callback is registered at most once.
    if (!object || !object->getZone() || objectRef) return;
    objectRef = object->addRef_withArgument(&SingleProbeDisplay::objectDropped, this);
    removeRef = true;
}

// The object calls this as it is dropped; data is the display that watchObject passed to
// addRef_withArgument.
void SingleProbeDisplay::objectDropped(id, id, void* data) {
    auto* display = static_cast<SingleProbeDisplay*>(data);
    // The object is releasing its references itself.
    display->objectRef = nullptr;
    // With removeRef false, drop will not call removeRef on the object that is going away; the
    // display is only marked for drop, not dropped inside the callback.
    display->removeRef = false;
    display->probedObject = nullptr;
    display->markForDrop();
}

void SingleProbeDisplay::drop() {
    dropContents();
    // The reference is removed only while it is still registered and the pointer still names the
    // recorded object.
    if (removeRef && objectRef && objectAlive())
        static_cast<Object_s*>(probedObject)->removeRef(objectRef);
    objectRef = nullptr;
    removeRef = false;
    CommonProbeDisplay::drop();
}

} // namespace cohort
