/*
 * Keeps the single process-wide ProbeLibrary and the three string return-type symbols, all created
 * lazily by probingInit in globalZone and kept for the run. The library caches one ProbeMap per
 * class in classMap, keyed by class with compareIDs. For each cached map, mapRefs holds the handle
 * of a drop notification, so a map dropped anywhere is taken out of the cache by mapDropped. The
 * library can hold one notification target, referenced so that the target's drop clears the field;
 * it is passed to maps as they are made or cached. Complete maps are made anew on each request and
 * are never cached.
 */
#include "objectbase/ProbeLibrary.h"
#include "defobj/PermanentObjects.h"

#include "collections/MapIndex.h"
#include "collections/collections.h"
#include "objectbase/ProbeSupport.h"

namespace cohort {

Symbol_c *DefaultString, *CharString, *IntString;
ProbeLibrary* probeLibrary;

COHORT_DEFINE_CLASS(ProbeLibrary) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.creating();
    c.method<&ProbeLibrary::createEnd>("createEnd");
    c.using_();
    c.method<&ProbeLibrary::setDisplayPrecision>("setDisplayPrecision:");
    c.method<&ProbeLibrary::getDisplayPrecision>("getDisplayPrecision");
    c.method<&ProbeLibrary::setSavedPrecision>("setSavedPrecision:");
    c.method<&ProbeLibrary::getSavedPrecision>("getSavedPrecision");
    c.method<&ProbeLibrary::setObjectToNotify>("setObjectToNotify:").nilOk(); // nil: no target
    c.method<&ProbeLibrary::getObjectToNotify>("getObjectToNotify");
    c.method<&ProbeLibrary::isProbeMapDefinedFor>("isProbeMapDefinedFor:");
    c.method<&ProbeLibrary::getProbeMapFor>("getProbeMapFor:");
    c.method<&ProbeLibrary::getCompleteProbeMapFor>("getCompleteProbeMapFor:");
    c.method<&ProbeLibrary::getCompleteVarMapFor>("getCompleteVarMapFor:");
    c.method<&ProbeLibrary::getProbeForVariable_inClass>("getProbeForVariable:inClass:");
    c.method<&ProbeLibrary::getProbeForMessage_inClass>("getProbeForMessage:inClass:");
    c.method<&ProbeLibrary::setProbeMap_For>("setProbeMap:For:");
    c.ivar<&ProbeLibrary::objectToNotify>("objectToNotify");
    c.ivar<&ProbeLibrary::myZone>("myZone");
    c.ivar<&ProbeLibrary::classMap>("classMap");
    c.ivar<&ProbeLibrary::sigFigsDisplay>("sigFigsDisplay");
    c.ivar<&ProbeLibrary::sigFigsSaved>("sigFigsSaved");
}

void probingInit() {
    // Later calls return at once; probeLibrary is set only as the last creation step.
    if (probeLibrary) return;
    // The object system must be running before symbols or the library can be created in
    // globalZone.
    if (!foundationReady()) _obj_bootstrap();
    auto symbol = [](const char* name) {
        return static_cast<Symbol_c*>(
            Symbol_c::create_setName(static_cast<Class*>(Symbol), globalZone, name));
    };
    DefaultString = symbol("DefaultString");
    CharString = symbol("CharString");
    IntString = symbol("IntString");
    probeLibrary = create<ProbeLibrary>(globalZone);
    // All four objects are kept for the run, so none of them goes away with any temporary state.
    for (id kept : {static_cast<id>(DefaultString), static_cast<id>(CharString),
                    static_cast<id>(IntString), static_cast<id>(probeLibrary)})
        keepForRun(kept);
}

ProbeLibrary* theProbeLibrary() {
    if (!probeLibrary) probingInit();
    return probeLibrary;
}

id ProbeLibrary::createEnd() {
    if (isCustomizing()) {
        // Each library made from the customization makes its own maps.
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    // Finished already (sent twice): its tables stay, instead of being made
    // again over the ones its cached maps know it by.
    if (classMap) return this;
    // These defaults are applied at createEnd, so precisions set during the creating phase are
    // overwritten.
    sigFigsDisplay = sigFigsSaved = 6;
    // makeMap creates every map in this zone, not in the caller's.
    myZone = getZone();
    auto* map = static_cast<Map_c*>(
        CreateDrop_s::createBegin(static_cast<Class*>(Map), componentZoneOf(myZone)));
    // Both tables are keyed by object identity: classMap by class, mapRefs by map.
    map->setCompareFunction(&compareIDs);
    classMap = map->createEnd();
    auto* refs = static_cast<Map_c*>(
        CreateDrop_s::createBegin(static_cast<Class*>(Map), componentZoneOf(myZone)));
    refs->setCompareFunction(&compareIDs);
    mapRefs = refs->createEnd();
    zbits |= ZoneBitAllocations;
    return CreateDrop::createEnd();
}

// The target is already going away, so its reference is not removed; the field is only cleared.
void ProbeLibrary::targetDropped(id, id, void* library) {
    static_cast<ProbeLibrary*>(library)->objectToNotify = nullptr;
}

void ProbeLibrary::mapAllocations(MapAllocations* record) {
    // Classes never get a reference (see setObjectToNotify), so only ordinary objects have one to
    // remove.
    if (auto* held = dynamic_cast<Object_s*>(objectToNotify); held && !held->isClass())
        held->removeRefTo(&targetDropped, this);
    // Maps that outlive the library must not tell it of their drop.
    if (mapRefs) {
        // next() answers the stored ref handle and fills map with the key. Each handle is returned
        // to its map's removeRef, which stops mapDropped from firing into a freed library.
        auto* index = static_cast<MapIndex_c*>(static_cast<Map_c*>(mapRefs)->begin(scratchZone));
        id map = nullptr;
        while (id handle = index->next(&map))
            static_cast<Object_s*>(map)->removeRef(reinterpret_cast<RefRecord*>(handle));
        index->drop();
        mapComponent(record, mapRefs);
        // Clearing the field means a second pass over the allocations will not walk or report the
        // table again.
        mapRefs = nullptr;
    }
    // The maps live in the library's zone and go with it.
    if (classMap) mapComponent(record, classMap);
}

void ProbeLibrary::watch(ProbeMap* map) {
    auto* refs = static_cast<Map_c*>(mapRefs);
    // A map is registered only once. Caching the same map twice, for two classes or through
    // setProbeMap:For:, still leaves it with one drop reference.
    if (!refs->at(map))
        refs->at_insert(map, reinterpret_cast<id>(map->addRef_withArgument(&mapDropped, this)));
}

void ProbeLibrary::mapDropped(id map, id, void* library) {
    auto* self = static_cast<ProbeLibrary*>(library);
    // The reference is the one now firing, so its handle is only forgotten, not removed.
    static_cast<Map_c*>(self->mapRefs)->removeKey(map);
    // Every class the map was cached for (one map may serve several).
    auto* classes = static_cast<Map_c*>(self->classMap);
    // After each removal the walk starts over with a fresh index, and it stops when a full pass
    // finds nothing. For a map cached under A and B: the first pass removes A, the second removes
    // B, and the third finds nothing and ends the loop.
    for (;;) {
        auto* index = static_cast<MapIndex_c*>(classes->begin(scratchZone));
        id key = nullptr, found = nullptr;
        while (id member = index->next(&key))
            if (member == map) {
                found = key;
                break;
            }
        index->drop();
        if (!found) break;
        classes->removeKey(found);
    }
}

void ProbeLibrary::setObjectToNotify(id anObject) {
    // One object that answers the hook; never a collection.
    if (anObject && !probing::answersHook(anObject)) probing::reportMissingHook(anObject);
    // Held until it is replaced or dropped.
    if (auto* old = dynamic_cast<Object_s*>(objectToNotify); old && !old->isClass())
        old->removeRefTo(&targetDropped, this);
    objectToNotify = anObject;
    if (auto* held = dynamic_cast<Object_s*>(anObject); held && !held->isClass())
        held->addRef_withArgument(&targetDropped, this);
}

bool ProbeLibrary::isProbeMapDefinedFor(Class* aClass) {
    // A nil class answers false without a lookup.
    return aClass && static_cast<Map_c*>(classMap)->at(aClass);
}

ProbeMap* ProbeLibrary::makeMap(Class* kind, Class* aClass) {
    auto* map = static_cast<ProbeMap*>(CreateDrop_s::createBegin(kind, myZone));
    map->setProbedClass(aClass);
    // A classless map gets no target, since ProbeMap::createEnd will drop it anyway.
    if (objectToNotify && aClass) map->setObjectToNotify(objectToNotify);
    return static_cast<ProbeMap*>(map->createEnd());
}

ProbeMap* ProbeLibrary::getProbeMapFor(Class* aClass) {
    // A nil class bypasses the cache. makeMap then answers null, because the map's createEnd warns
    // about the missing class and drops it, and so getProbeMapFor(nil) answers null.
    if (aClass)
        if (id cached = static_cast<Map_c*>(classMap)->at(aClass))
            return static_cast<ProbeMap*>(cached);
    ProbeMap* map = makeMap(ProbeMap::classRecord(), aClass);
    // Only a map that was made, for a real class, is cached and watched.
    if (map && aClass) {
        static_cast<Map_c*>(classMap)->at_insert(aClass, map);
        watch(map);
    }
    return map;
}

ProbeMap* ProbeLibrary::getCompleteProbeMapFor(Class* aClass) {
    // These maps are never cached or watched, so each call yields a separate map.
    return makeMap(CompleteProbeMap::classRecord(), aClass);
}

ProbeMap* ProbeLibrary::getCompleteVarMapFor(Class* aClass) {
    return makeMap(CompleteVarMap::classRecord(), aClass);
}

VarProbe* ProbeLibrary::getProbeForVariable_inClass(const char* aName, Class* aClass) {
    ProbeMap* map = getProbeMapFor(aClass);
    // A missing name yields null, with a warning from the map's own lookup.
    return map ? map->getProbeForVariable(aName) : nullptr;
}

MessageProbe* ProbeLibrary::getProbeForMessage_inClass(const char* aName, Class* aClass) {
    ProbeMap* map = getProbeMapFor(aClass);
    return map ? map->getProbeForMessage(aName) : nullptr;
}

void ProbeLibrary::setProbeMap_For(ProbeMap* aMap, Class* aClass) {
    if (!aMap || !aClass) {
        RAISE(WarningMessage, "> setProbeMap:For: needs a map and a class\n");
        return;
    }
    // Goes through the map's setObjectToNotify, which also adds the library target ahead of this
    // one.
    if (objectToNotify) aMap->setObjectToNotify(objectToNotify);
    id* slot = nullptr;
    // The slot is for a new or an existing key. Any earlier map for the class is replaced in the
    // cache but is not dropped here.
    static_cast<Map_c*>(classMap)->at_memberSlot(aClass, &slot);
    *slot = aMap;
    watch(aMap);
}

} // namespace cohort
