/*
 * Groups several widgets under one base record name and a map from component name to widget. The
 * map keys are the composite's own zone copies of the names. Each widget registered while still
 * being created gets the record name base-component. Destroy-notification messages are forwarded
 * to every recorded widget that still lives and responds. drop frees the key copies, the map and
 * the base name.
 */
#include "simtoolsgui/GUIComposite.h"

#include <cstring>
#include <string>

#include "collections/CollectionsModule.h"
#include "collections/Map.h"
#include "collections/MapIndex.h"
#include "defobj/ClassBuilder.h"
#include "defobj/LiveObjects.h"
#include "defobj/Zone.h"
#include "simtoolsgui/ZoneText.h"
#include "tkwidgets/Widget.h"

namespace cohort {

COHORT_DEFINE_CLASS(GUIComposite) {
    c.creating();
    c.method<&GUIComposite::createEnd>("createEnd");
    c.setting();
    c.method<&GUIComposite::setWindowGeometryRecordName>("setWindowGeometryRecordName:").nilOk();
    c.using_();
    c.method<&GUIComposite::getWindowGeometryRecordName>("getWindowGeometryRecordName");
    c.method<&GUIComposite::setWindowGeometryRecordNameForComponent_widget>(
        "setWindowGeometryRecordNameForComponent:widget:");
    c.method<&GUIComposite::getComponent>("getComponent:");
    c.method<&GUIComposite::enableDestroyNotification_notificationMethod>(
        "enableDestroyNotification:notificationMethod:")
        .nilOk(0); // a nil target changes nothing
    c.method<&GUIComposite::disableDestroyNotification>("disableDestroyNotification");
    c.method<&GUIComposite::drop>("drop");
    c.readOnlyIvars(); // our own copies and map
    c.ivar<&GUIComposite::baseWindowGeometryRecordName>("baseWindowGeometryRecordName");
    c.ivar<&GUIComposite::componentList>("componentList");
}

void nameComponentRecord(const char* base, const char* name, id widget) {
    // No base or no widget means no record name.
    if (!base || !widget) return;
    // A widget takes a record name only while it is being created.
    if (!widget->respondsTo(MSG("setWindowGeometryRecordName:"))) return;
    // Base "world" and name "raster" give "world-raster"; a null name gives "world-".
    std::string recordName = std::string(base) + "-" + (name ? name : "");
    // The text lives in recordName until this function returns.
    widget->perform_with(MSG("setWindowGeometryRecordName:"),
                         reinterpret_cast<id>(const_cast<char*>(recordName.c_str())));
}

id GUIComposite::createEnd() {
    // Copies would share the record name and each free it.
    refuseCustomizingBecause("each owns its components' names");
    auto* map = cohort::createBegin<Map_c>(getZone());
    // Keys compare as C strings, so a lookup with the caller's text finds the stored copy.
    map->setCompareFunction(&compareCStrings);
    componentList = static_cast<Map_c*>(cohort::createEnd(map));
    return CohortObject::createEnd();
}

void GUIComposite::setWindowGeometryRecordName(const char* name) {
    baseWindowGeometryRecordName = replaceZoneText(getZone(), baseWindowGeometryRecordName, name);
}

void GUIComposite::setWindowGeometryRecordNameForComponent_widget(const char* name,
                                                                  Widget* widget) {
    if (!componentList) {
        RAISE(InvalidOperation, "> GUIComposite: no components before createEnd\n");
        return;
    }
    const char* key = name ? name : "";
    id* keySlot = nullptr;
    id* memberSlot = nullptr;
    // A true answer means the key is new; an existing key keeps its stored copy, and only its
    // widget is replaced.
    if (componentList->at_keySlot_memberSlot(reinterpret_cast<id>(const_cast<char*>(key)), &keySlot,
                                             &memberSlot)) {
        // A new entry: the map keeps a copy of the name, not the caller's text.
        *keySlot = reinterpret_cast<id>(replaceZoneText(getZone(), nullptr, key));
    }
    *memberSlot = widget;
    nameComponentRecord(baseWindowGeometryRecordName, key, widget);
}

id GUIComposite::getComponent(const char* name) {
    if (!componentList) return nullptr;
    // A null name looks up "", matching what the setter stores for null.
    return componentList->at(reinterpret_cast<id>(const_cast<char*>(name ? name : "")));
}

void GUIComposite::forEachComponent(Sel message, id a, id b) {
    if (!componentList) return; // never finished (createEnd not reached): no components
    // The index lives in the scratch zone and is dropped after the walk.
    auto* index = static_cast<MapIndex_c*>(componentList->begin(scratchZone));
    // The walk ends when the index leaves the members.
    for (id widget = index->next(); index->getLoc() == Member; widget = index->next())
        // A widget a script dropped meanwhile is skipped, not read.
        if (widget && liveObjectSet.contains(reinterpret_cast<uintptr_t>(widget)) &&
            widget->respondsTo(message))
            widget->perform_with_with(message, a, b);
    index->drop();
}

void GUIComposite::enableDestroyNotification_notificationMethod(id target, Sel message) {
    // The selector rides as the second id argument of the two-argument perform.
    forEachComponent(MSG("enableDestroyNotification:notificationMethod:"), target,
                     reinterpret_cast<id>(const_cast<MessageName*>(message)));
}

void GUIComposite::disableDestroyNotification() {
    forEachComponent(MSG("disableDestroyNotification"), nullptr, nullptr);
}

void GUIComposite::drop() {
    if (componentList) {
        auto* index = static_cast<MapIndex_c*>(componentList->begin(scratchZone));
        // The keys are the copies made by the setter and are freed here; the widgets themselves
        // are not dropped.
        while (index->next(), index->getLoc() == Member)
            getZone()->free(reinterpret_cast<char*>(index->getKey()));
        index->drop();
        componentList->drop();
        componentList = nullptr;
    }
    // Passing null releases the base-name copy.
    setWindowGeometryRecordName(nullptr);
    CohortObject::drop();
}

} // namespace cohort
