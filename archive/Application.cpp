#include "archive/Application.h"

#include <cstring>

#include "archive/ExpressionOut.h"
#include "collections/List.h"
#include "collections/Map.h"
#include "collections/String.h"
#include "defobj/ClassBuilder.h"
#include "defobj/LispOut.h"
#include "defobj/Module.h"
#include "defobj/OwnedParts.h"

namespace cohort {

COHORT_DEFINE_CLASS(Application) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.creating();
    c.setting();
    c.method<&Application::setName>("setName:");
    c.using_();
    c.method<&Application::getName>("getName");
    c.method<&Application::getDeepMap>("getDeepMap");
    c.method<&Application::getShallowMap>("getShallowMap");
    c.ivar<&Application::name>("name");
    c.ivar<&Application::deepMap>("deepMap");
    c.ivar<&Application::shallowMap>("shallowMap");
}

namespace {

Map_c* makeKeyMap(id zone) {
    return static_cast<Map_c*>(CreateDrop_s::create(creationClass(Map_c::classRecord()), zone));
}

// A string object holding `key`, for lookups: one kept for them all, since
// making and dropping one per lookup would count as a free, and the maps
// would look for dropped keys at every lookup (see Map_c::removeDroppedKeys).
String_c* lookupKey(const char* key) {
    static String_c* probe = [] {
        auto* made = static_cast<String_c*>(
            String_c::create_setC(creationClass(String_c::classRecord()), internalZone, ""));
        keepAsPart(made);
        return made;
    }();
    probe->setC(key);
    return probe;
}

} // namespace

id Application::createEnd() {
    if (isCustomizing()) {
        // Every application made from this prototype is a copy that makes
        // its own maps.
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    CreateDrop::createEnd();
    if (deepMap) return this; // finished already
    deepMap = makeKeyMap(getZone());
    shallowMap = makeKeyMap(getZone());
    // Scripts may read the maps, not drop them under this application.
    keepAsPart(deepMap);
    keepAsPart(shallowMap);
    zbits |= ZoneBitAllocations;
    return this;
}

// Only an application still being created is copied: it has no maps yet.
void Application::ownCopiedParts() {
    if (!name) return;
    const char* shared = name;
    name = nullptr;
    setName(shared);
}

void Application::setName(const char* aName) {
    if (!aName) RAISE(InvalidArgument, "> argument is nil\n");
    size_t n = std::strlen(aName) + 1;
    char* copy = static_cast<char*>(getZone()->allocBlock(n));
    std::memcpy(copy, aName, n);
    if (name) getZone()->freeBlock_blockSize(name, std::strlen(name) + 1);
    name = copy;
    zbits |= ZoneBitAllocations;
}

id Application::objectAt(Map_c* map, const char* key) {
    if (!key) return nullptr;
    map->removeDroppedKeys();
    id found = map->at(lookupKey(key));
    return found;
}

void Application::putAt(Map_c* map, const char* key, id anObject) {
    if (!key) RAISE(InvalidArgument, "> key is nil\n");
    map->removeDroppedKeys();
    if (MapEntry* entry = map->findEntry(lookupKey(key))) {
        entry->member = anObject;
        return;
    }
    id stored = String_c::create_setC(creationClass(String_c::classRecord()), map->getZone(), key);
    // The map's own copy: a script that reads it (an index's getKey) may
    // not drop it while the map holds it.
    keepAsPartOf(map, stored);
    map->at_insert(stored, anObject);
}

void Application::removeAt(Map_c* map, const char* key) {
    if (!key) return;
    map->removeDroppedKeys();
    String_c* probe = lookupKey(key);
    MapEntry* entry = map->findEntry(probe);
    id storedKey = entry ? entry->key : nullptr;
    if (entry) map->removeKey(probe);
    // Only the map's own copy: a key a script put in stays the script's.
    if (storedKey && releasePartOf(map, storedKey)) static_cast<Object_s*>(storedKey)->drop();
}

void Application::keepLeftOut(const char* key, id expression) {
    auto* text = static_cast<String_c*>(
        String_c::create_setC(creationClass(String_c::classRecord()), getZone(), ""));
    lispOutExpression(text, expression);
    if (!leftOutMap) {
        leftOutMap = makeKeyMap(getZone());
        keepAsPart(leftOutMap);
        zbits |= ZoneBitAllocations;
    }
    id old = objectAt(leftOutMap, key);
    keepAsPartOf(leftOutMap, text);
    putAt(leftOutMap, key, text);
    if (old && releasePartOf(leftOutMap, old)) static_cast<Object_s*>(old)->drop();
}

const char* Application::leftOutText(const char* key) {
    id text = leftOutMap ? objectAt(leftOutMap, key) : nullptr;
    return text ? static_cast<String_c*>(text)->getC() : nullptr;
}

void Application::mapAllocations(MapAllocations* record) {
    record->zone = getZone();
    if (name) mapBlock(record, name, std::strlen(name) + 1);
    name = nullptr;
    for (Map_c** map : {&deepMap, &shallowMap, &leftOutMap}) {
        // One dropped before this application (earlier in their zone's
        // drop) is not read.
        if (!*map || !isLiveObject(*map)) {
            releasePart(*map);
            *map = nullptr;
            continue;
        }
        Map_c* m = *map;
        *map = nullptr;
        // The keys are the map's own copies (a key a script put in is not
        // ours, nor one gone earlier in a zone's drop); the objects belong
        // to others, but for the texts of entries left out.
        m->entries()->forEachMember([m](id e) {
            auto* entry = reinterpret_cast<MapEntry*>(e);
            for (id part : {entry->key, entry->member})
                if (releasePartOf(m, part) && isLiveObject(part))
                    static_cast<Object_s*>(part)->drop();
        });
        releasePart(m);
        m->drop();
    }
}

} // namespace cohort
