/*
 * Keeps the list of open probe displays and creates new ones for objects.
 * `probeDisplayManagerInit` makes a single global manager. Every creation path goes through
 * `display` or `defaultDisplay` and then the `ProbeDisplay` builder. Each listed display carries a
 * ref back to the manager, so `displayDropped` removes it from the list however it is dropped.
 * `ProbeDisplayCallback` guards count nested GUI callbacks: displays marked for drop are dropped
 * only when no guard is open, either as the outermost guard ends (if `dropImmediatelyFlag` is set)
 * or in `update` and `dropProbeDisplaysFor`. The free functions at the end reach the global
 * manager.
 */
#include "simtoolsgui/ProbeDisplayManager.h"

#include <cstring>
#include <string>

#include "defobj/ClassBuilder.h"
#include "defobj/PermanentObjects.h"
#include "defobj/Zone.h"
#include "objectbase/ProbeLibrary.h"
#include "objectbase/ProbeMap.h"
#include "simtoolsgui/ProbeDisplay.h"
#include "space/ProbeDisplayHook.h"
#include "simtoolsgui/SimpleProbeDisplay.h"
#include "tkwidgets/TkInterp.h"
#include "tkwidgets/Widget.h"

namespace cohort {

// Nil until `probeDisplayManagerInit` runs, and cleared again when that manager is dropped.
ProbeDisplayManager* probeDisplayManager = nullptr;

COHORT_DEFINE_CLASS(ProbeDisplayManager) {
    c.creating();
    c.method<&ProbeDisplayManager::createEnd>("createEnd");
    c.using_();
    c.method<&ProbeDisplayManager::createProbeDisplayFor>("createProbeDisplayFor:");
    c.method<&ProbeDisplayManager::createDefaultProbeDisplayFor>("createDefaultProbeDisplayFor:");
    c.method<&ProbeDisplayManager::createCompleteProbeDisplayFor>("createCompleteProbeDisplayFor:");
    c.method<&ProbeDisplayManager::createArchivedProbeDisplayFor_variableName>(
        "createArchivedProbeDisplayFor:variableName:");
    c.method<&ProbeDisplayManager::createArchivedDefaultProbeDisplayFor_variableName>(
        "createArchivedDefaultProbeDisplayFor:variableName:");
    c.method<&ProbeDisplayManager::createArchivedCompleteProbeDisplayFor_variableName>(
        "createArchivedCompleteProbeDisplayFor:variableName:");
    c.method<&ProbeDisplayManager::addProbeDisplay>("addProbeDisplay:");
    c.method<&ProbeDisplayManager::removeProbeDisplay>("removeProbeDisplay:");
    c.method<&ProbeDisplayManager::getCount>("getCount");
    c.method<&ProbeDisplayManager::update>("update");
    c.method<&ProbeDisplayManager::dropProbeDisplaysFor>("dropProbeDisplaysFor:");
    c.method<&ProbeDisplayManager::setDropImmediatelyFlag>("setDropImmediatelyFlag:");
    c.method<&ProbeDisplayManager::getDropImmediatelyFlag>("getDropImmediatelyFlag");
    c.method<&ProbeDisplayManager::drop>("drop");
    c.readOnlyIvars();
    c.ivar<&ProbeDisplayManager::count>("count");
    c.ivar<&ProbeDisplayManager::dropImmediatelyFlag>("dropImmediatelyFlag");
}

// ---- Callbacks ------------------------------------------------------------------------

namespace {
// How many `ProbeDisplayCallback` guards are currently open. Example: `dynamic` opens one and the
// `update` it calls opens a second, giving a depth of 2, and drops wait until `dynamic`'s guard
// closes.
unsigned callbackDepth = 0;
} // namespace

ProbeDisplayCallback::ProbeDisplayCallback() {
    ++callbackDepth;
}

// Only the closing of the outermost guard can drop marked displays, and only while
// `dropImmediatelyFlag` is set.
ProbeDisplayCallback::~ProbeDisplayCallback() {
    if (--callbackDepth == 0 && probeDisplayManager && probeDisplayManager->mayDropNow())
        probeDisplayManager->dropMarked();
}

bool ProbeDisplayCallback::running() {
    return callbackDepth != 0;
}

// ---- The manager ----------------------------------------------------------------------

void probeDisplayManagerInit() {
    // Repeated calls keep the first manager.
    if (probeDisplayManager) return;
    probeDisplayManager = create<ProbeDisplayManager>(globalZone);
    keepForRun(probeDisplayManager);
    probeDisplayManagerHook = probeDisplayManager; // clicks on lattice displays
    // The Tcl name is registered only when an interpreter exists.
    if (globalTkInterp)
        globalTkInterp->registerObject_withName(probeDisplayManager, "probeDisplayManager");
}

// A new manager starts with an empty list and drops displays as soon as no guard is open.
id ProbeDisplayManager::createEnd() {
    count = 0;
    dropImmediatelyFlag = true;
    return CohortObject::createEnd();
}

// Uses the library's map when the object is a `CohortObject` whose class has one. Otherwise it
// makes a `DefaultProbeMap` for the class and registers it. If that map's `createEnd` answers nil,
// nothing is registered and nil is answered.
ProbeMap* ProbeDisplayManager::mapFor(id anObject) {
    ProbeLibrary* library = theProbeLibrary();
    Class* c = anObject->getClass();
    auto* object = dynamic_cast<CohortObject*>(anObject);
    if (object && library->isProbeMapDefinedFor(c)) return object->getProbeMap();
    // Registered for the class, so that later displays find it: in the
    // library's zone, which lives as long as the library's cache.
    auto* map = static_cast<ProbeMap*>(
        CreateDrop_s::createBegin(creationClass(DefaultProbeMap::classRecord()), library->myZone));
    map->setProbedClass(c);
    if (id target = library->getObjectToNotify()) map->setObjectToNotify(target);
    auto* made = static_cast<ProbeMap*>(map->createEnd());
    if (made) library->setProbeMap_For(made, c);
    return made;
}

// Raises and answers nil for a nil object or a class, and answers nil without Tk. A complete
// display ignores `aMap`; any other display needs a map, taken from `mapFor` when none is given.
id ProbeDisplayManager::display(id anObject, ProbeMap* aMap, bool complete,
                                const char* recordName) {
    if (!anObject) {
        RAISE(InvalidArgument, "> a probe display needs an object, not nil\n");
        return nullptr;
    }
    if (!requireTk()) return nullptr;
    if (anObject->isClass()) {
        RAISE(InvalidArgument, "> probe displays show objects, not classes (%s)\n",
              anObject->name());
        return nullptr;
    }
    if (!complete && !aMap) aMap = mapFor(anObject);
    if (!complete && !aMap) return nullptr;
    auto* builder = ::cohort::createBegin<ProbeDisplay>(getZone());
    builder->setProbedObject(anObject);
    if (!complete) builder->setProbeMap(aMap);
    std::string record;
    if (recordName) {
        // Example: the name "pop" gives the record "ProbeDisplay-pop", and an empty name gives
        // "ProbeDisplay-".
        record = std::string("ProbeDisplay-") + recordName;
        builder->setWindowGeometryRecordName(record.c_str());
    }
    return builder->createEnd();
}

id ProbeDisplayManager::createProbeDisplayFor(id anObject) {
    return display(anObject, nullptr, false, nullptr);
}

// A display of a DefaultProbeMap of its own, dropped with it.
id ProbeDisplayManager::defaultDisplay(id anObject, const char* recordName) {
    // Bad input or a missing Tk goes through `display` with `complete` set to true, so it raises
    // and fails in the same way without building a map.
    if (!anObject || anObject->isClass() || !requireTk())
        return display(anObject, nullptr, true, recordName);
    auto* begun = static_cast<ProbeMap*>(
        CreateDrop_s::createBegin(creationClass(DefaultProbeMap::classRecord()), getZone()));
    begun->setProbedClass(anObject->getClass());
    auto* map = static_cast<ProbeMap*>(begun->createEnd());
    id made = display(anObject, map, false, recordName);
    // A `SimpleProbeDisplay` takes the map through `takeProbeMap`; any other result drops the map
    // here.
    if (auto* simple = dynamic_cast<SimpleProbeDisplay*>(made))
        simple->takeProbeMap();
    else if (map)
        map->drop();
    return made;
}

id ProbeDisplayManager::createDefaultProbeDisplayFor(id anObject) {
    return defaultDisplay(anObject, nullptr);
}

id ProbeDisplayManager::createCompleteProbeDisplayFor(id anObject) {
    return display(anObject, nullptr, true, nullptr);
}

// A nil name becomes "", so an archived display always gets a geometry record name.
id ProbeDisplayManager::createArchivedProbeDisplayFor_variableName(id anObject, const char* name) {
    return display(anObject, nullptr, false, name ? name : "");
}

id ProbeDisplayManager::createArchivedDefaultProbeDisplayFor_variableName(id anObject,
                                                                          const char* name) {
    return defaultDisplay(anObject, name ? name : "");
}

id ProbeDisplayManager::createArchivedCompleteProbeDisplayFor_variableName(id anObject,
                                                                           const char* name) {
    return display(anObject, nullptr, true, name ? name : "");
}

bool ProbeDisplayManager::contains(CommonProbeDisplay* aDisplay) const {
    for (int i = 0; i < count; ++i)
        if (displays[i] == aDisplay) return true;
    return false;
}

// Nil displays and displays already listed are ignored, and displays already marked for drop are
// refused. Both arrays grow together (capacity 0, then 16, then 32, and so on), so a display and
// its ref share one index.
void ProbeDisplayManager::addProbeDisplay(CommonProbeDisplay* aDisplay) {
    if (!aDisplay || contains(aDisplay)) return;
    if (aDisplay->getMarkedForDropFlag()) {
        RAISE(InvalidArgument, "> a display marked for drop is not added\n");
        return;
    }
    if (count == capacity) {
        int grown = capacity ? 2 * capacity : 16;
        size_t n = static_cast<size_t>(grown);
        auto* more = static_cast<CommonProbeDisplay**>(getZone()->alloc(sizeof(void*) * n));
        auto* moreRefs = static_cast<RefRecord**>(getZone()->alloc(sizeof(void*) * n));
        if (displays) {
            std::memcpy(more, displays, sizeof(void*) * static_cast<size_t>(count));
            std::memcpy(moreRefs, refs, sizeof(void*) * static_cast<size_t>(count));
            getZone()->free(displays);
            getZone()->free(refs);
        }
        displays = more;
        refs = moreRefs;
        capacity = grown;
    }
    // However the display goes (a script may drop it), the list forgets it.
    refs[count] = aDisplay->addRef_withArgument(&ProbeDisplayManager::displayDropped, this);
    displays[count++] = aDisplay;
}

// Clears the ref before `removeAt`, so `removeAt` does not remove a ref the display is already
// releasing. A display that is not listed is ignored.
void ProbeDisplayManager::displayDropped(id display, id, void* data) {
    auto* manager = static_cast<ProbeDisplayManager*>(data);
    for (int i = 0; i < manager->count; ++i)
        if (manager->displays[i] == display) {
            manager->refs[i] = nullptr; // being released by the display
            manager->removeAt(i);
            return;
        }
}

// Shifts the later entries down one place, keeping their order. Example: with count 5 and i = 1,
// the 3 entries after it move down.
void ProbeDisplayManager::removeAt(int i) {
    if (refs[i]) displays[i]->removeRef(refs[i]);
    size_t after = static_cast<size_t>(count - i - 1);
    std::memmove(displays + i, displays + i + 1, sizeof(void*) * after);
    std::memmove(refs + i, refs + i + 1, sizeof(void*) * after);
    --count;
}

// A display that is not listed is ignored.
void ProbeDisplayManager::removeProbeDisplay(CommonProbeDisplay* aDisplay) {
    for (int i = 0; i < count; ++i)
        if (displays[i] == aDisplay) {
            removeAt(i);
            return;
        }
}

void ProbeDisplayManager::update() {
    {
        // A refresh is a callback too: nothing it reaches is dropped under it.
        ProbeDisplayCallback refreshing;
        for (int i = 0; i < count; ++i)
            if (!displays[i]->getMarkedForDropFlag()) displays[i]->update();
    }
    // Outside any callback, only the first marked display is dropped on each `update`. The loop
    // stops there because that drop shifts the list.
    if (ProbeDisplayCallback::running()) return;
    for (int i = 0; i < count; ++i)
        if (displays[i]->getMarkedForDropFlag()) {
            displays[i]->drop(); // removes itself from the list
            return;
        }
}

// A nil object marks nothing. The marked displays are dropped right away when no guard is open,
// whatever `dropImmediatelyFlag` says.
void ProbeDisplayManager::dropProbeDisplaysFor(id anObject) {
    // Backwards: a display may leave the list as it is marked.
    for (int i = count - 1; i >= 0; --i)
        if (auto* single = dynamic_cast<SingleProbeDisplay*>(displays[i]);
            single && single->getProbedObject() == anObject && anObject)
            single->markForDrop();
    if (!ProbeDisplayCallback::running()) dropMarked();
}

void ProbeDisplayManager::setDropImmediatelyFlag(bool flag) {
    dropImmediatelyFlag = flag;
}

// Used only by the guard's destructor.
bool ProbeDisplayManager::mayDropNow() const {
    return dropImmediatelyFlag && !ProbeDisplayCallback::running();
}

// The index advances only past kept displays, because each drop removes its entry and moves the
// next one into slot i.
void ProbeDisplayManager::dropMarked() {
    for (int i = 0; i < count;)
        if (displays[i]->getMarkedForDropFlag())
            displays[i]->drop();
        else
            ++i;
}

// Each display's drop removes it from the list through `displayDropped`, so `count` falls until
// the list is empty. The globals are cleared only if they still point to this manager.
void ProbeDisplayManager::drop() {
    while (count > 0)
        displays[count - 1]->drop();
    if (displays) getZone()->free(displays);
    if (refs) getZone()->free(refs);
    displays = nullptr;
    refs = nullptr;
    if (probeDisplayManager == this) probeDisplayManager = nullptr;
    if (probeDisplayManagerHook == this) probeDisplayManagerHook = nullptr;
    CohortObject::drop();
}

// Copying in any form raises and answers nil.
id ProbeDisplayManager::copy() {
    return shallowCopy();
}
id ProbeDisplayManager::deepCopy() {
    return shallowCopy();
}
id ProbeDisplayManager::shallowCopy() {
    RAISE(InvalidOperation, "> the probe display manager cannot be copied\n");
    return nullptr;
}

// ---- Convenience routines ---------------------------------------------------------------

namespace {

// Example: "self" becomes the object's display name, and a nil name becomes "".
std::string variableNameFor(id anObject, const char* variableName) {
    if (variableName && std::strcmp(variableName, "self") == 0 && anObject)
        return displayNameOf(anObject);
    return variableName ? variableName : "";
}

// Raises when no manager exists. If the raise returns, the callers below answer nil.
ProbeDisplayManager* manager() {
    if (!probeDisplayManager)
        RAISE(InvalidOperation, "> probe displays need the GUI: start the toolkit without -b\n");
    return probeDisplayManager;
}

} // namespace

id createProbeDisplay(id anObject) {
    ProbeDisplayManager* m = manager();
    return m ? m->createProbeDisplayFor(anObject) : nullptr;
}

id createCompleteProbeDisplay(id anObject) {
    ProbeDisplayManager* m = manager();
    return m ? m->createCompleteProbeDisplayFor(anObject) : nullptr;
}

id createArchivedProbeDisplay(id anObject, const char* variableName) {
    ProbeDisplayManager* m = manager();
    return m ? m->createArchivedProbeDisplayFor_variableName(
                   anObject, variableNameFor(anObject, variableName).c_str())
             : nullptr;
}

id createArchivedCompleteProbeDisplay(id anObject, const char* variableName) {
    ProbeDisplayManager* m = manager();
    return m ? m->createArchivedCompleteProbeDisplayFor_variableName(
                   anObject, variableNameFor(anObject, variableName).c_str())
             : nullptr;
}

} // namespace cohort
