/*
 * Builds and maintains probe maps: tables of VarProbes and MessageProbes for one class, keyed by
 * name in insertion order. createEnd makes the table in the map's component zone, may take the
 * library's notification target, and then calls the virtual fill, whose overrides choose the
 * contents. The plain map takes the variables and messages declared by its class, DefaultProbeMap
 * only the variables, and the Complete maps every class from the root down. A map owns its name
 * strings as kept parts but shares its probes, registering a drop reference on each so that a
 * probe dropped elsewhere is removed through forgetProbe. CustomProbeMap is assembled from named
 * probes taken from the library's cached maps.
 */
#include "objectbase/ProbeMap.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "collections/collections.h"
#include "collections/String.h"
#include "defobj/OwnedParts.h"
#include "objectbase/ProbeLibrary.h"
#include "objectbase/ProbeSupport.h"

namespace cohort {

using probing::Targets;

COHORT_DEFINE_CLASS(ProbeMap) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.creating();
    c.method<&ProbeMap::setProbedClass>("setProbedClass:");
    c.method<&ProbeMap::createEnd>("createEnd");
    c.using_();
    c.method<&ProbeMap::getProbedClass>("getProbedClass");
    c.method<&ProbeMap::setObjectToNotify>("setObjectToNotify:").nilOk(); // nil adds no target
    c.method<&ProbeMap::getObjectToNotify>("getObjectToNotify");
    c.method<&ProbeMap::getNumEntries>("getNumEntries");
    c.method<&ProbeMap::begin>("begin:");
    c.method<&ProbeMap::getProbeForVariable>("getProbeForVariable:");
    c.method<&ProbeMap::getProbeForMessage>("getProbeForMessage:");
    c.method<&ProbeMap::addProbe>("addProbe:");
    c.method<&ProbeMap::addProbeMap>("addProbeMap:");
    c.method<&ProbeMap::dropProbeForVariable>("dropProbeForVariable:");
    c.method<&ProbeMap::dropProbeForMessage>("dropProbeForMessage:");
    c.method<&ProbeMap::dropProbeMap>("dropProbeMap:");
    c.method<&ProbeMap::clone>("clone:");
    c.ivar<&ProbeMap::probedClass>("probedClass");
    c.ivar<&ProbeMap::numEntries>("numEntries");
    c.ivar<&ProbeMap::probes>("probes");
    c.ivar<&ProbeMap::objectToNotify>("objectToNotify");
}
COHORT_DEFINE_CLASS(DefaultProbeMap) {}
COHORT_DEFINE_CLASS(CompleteProbeMap) {}
COHORT_DEFINE_CLASS(CompleteVarMap) {}
COHORT_DEFINE_CLASS(CustomProbeMap) {
    c.classMethod<static_cast<id (*)(Class*, id, Class*, const char* const*)>(
        &CustomProbeMap::create_forClass_withIdentifiers)>("create:forClass:withIdentifiers:");
}
COHORT_DEFINE_CLASS(EmptyProbeMap) {}

namespace {

// Names are only ever "equal" or "before": each new name goes after all the
// others, so the table keeps insertion order. Such a comparison cannot
// steer a search, so names are found by walking the entries instead.
int compareProbeNames(id entryKey, id givenKey) {
    const char* a = static_cast<String_c*>(entryKey)->getC();
    const char* b = static_cast<String_c*>(givenKey)->getC();
    // "x" against "x" gives 0; "a" against "b" and "b" against "a" both give -1.
    return std::strcmp(a, b) == 0 ? 0 : -1;
}

Map_c* table(id probes) { return static_cast<Map_c*>(probes); }

const char* keyText(MapEntry* entry) { return static_cast<String_c*>(entry->key)->getC(); }

// Calls f(entry) for each entry of the table in order; stops when f
// answers true.
template <class F>
void walk(id probes, F&& f) {
    if (!probes) return;
    // Each member link is taken as its MapEntry, and the stored count bounds the walk, so f must
    // not add or remove entries while it runs.
    List_any* entries = table(probes)->entries();
    MemberLinks* links = entries->firstLink;
    for (uint32_t n = entries->count; n; --n, links = links->next)
        if (f(reinterpret_cast<MapEntry*>(links))) return;
}

// Instance variables reflection shows: none of the object header, no
// member-link records.
bool reflected(const Class* c, const Ivar& v) {
    // Variables declared on Object or Object_s are skipped whatever their type, as are any
    // variables of the population-link type in other classes.
    return c != Object::classRecord() && c != Object_s::classRecord() &&
           v.type != PopulationLinks::cohortTypeCode;
}

// From the root class down to `c`.
std::vector<Class*> chainFromRoot(Class* c) {
    std::vector<Class*> chain;
    // Each class goes to the front. For C under B under root A, the chain is {A, B, C}.
    for (; c; c = c->superclass) chain.insert(chain.begin(), c);
    return chain;
}

// A probe of the map was dropped (maps share probes and own none; text may
// drop one): the map forgets it.
void probeDropped(id probe, id, void* map) {
    static_cast<ProbeMap*>(map)->forgetProbe(static_cast<Probe*>(probe));
}

} // namespace

void ProbeMap::setProbedClass(Class* aClass) {
    // As with probes, the class is fixed on the first set; later attempts warn and change nothing.
    if (probedClass) {
        RAISE(WarningMessage, "It is an error to reset the class\n");
        return;
    }
    probedClass = aClass;
}

void ProbeMap::makeTable() {
    auto* map = static_cast<Map_c*>(
        CreateDrop_s::createBegin(static_cast<Class*>(Map), componentZoneOf(getZone())));
    // With this comparison every new key sorts last, which keeps the table in insertion order.
    map->setCompareFunction(&compareProbeNames);
    probes = map->createEnd();
    // A script lists a class's probes by walking the map; the names stay
    // the map's (kept parts: text may read them, not drop or change them).
    static_cast<Map_c*>(probes)->setWalkableFromText();
    zbits |= ZoneBitAllocations;
}

id ProbeMap::createEnd() {
    if (isCustomizing()) {
        // The prototype stays without a table: a byte copy would share it
        // and drop it again. Each map made from the customization completes
        // itself, so it must know its class already.
        if (!probedClass)
            RAISE(InvalidArgument,
                  "> %s: a customized probe map needs its class (setProbedClass:)\n", name());
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    // Finished already (sent twice): its table stays, instead of being made
    // again over the one its probes know it by.
    if (probes) return this;
    // Without a class the map warns, drops itself and answers nil; getProbeMapFor relies on this
    // to answer null.
    if (!probedClass) {
        RAISE(WarningMessage, "ProbeMap object was not properly initialized\n");
        drop();
        return nullptr;
    }
    makeTable();
    // The library target is used only when none was set while creating. It is added straight
    // through the helper, bypassing setObjectToNotify and its check.
    if (takesLibraryTarget() && !objectToNotify)
        if (id target = theProbeLibrary()->getObjectToNotify())
            Targets{this, objectToNotify, ownsNotifyList}.add(target);
    // The target comes before fill, so that each probe fill makes receives objectToNotify as it is
    // inserted.
    fill();
    return CohortObject::createEnd();
}

void ProbeMap::mapAllocations(MapAllocations* record) {
    // The names are the map's own; the probes are not.
    walk(probes, [&](MapEntry* e) {
        // Removing the drop reference stops a probe that outlives the map from calling forgetProbe
        // on freed memory.
        static_cast<Probe*>(e->member)->removeRefTo(&probeDropped, this);
        // Each key was kept as a part at insert, so it is released before it is reported.
        releasePart(e->key);
        mapComponent(record, e->key);
        return false;
    });
    if (probes) mapComponent(record, probes);
    Targets{this, objectToNotify, ownsNotifyList}.mapAllocations(record);
}

void ProbeMap::ownCopiedParts() {
    Targets{this, objectToNotify, ownsNotifyList}.ownCopied();
}

void ProbeMap::setObjectToNotify(id anObject) {
    // The target is checked before either target is added.
    probing::checkTarget(anObject);
    Targets targets{this, objectToNotify, ownsNotifyList};
    // The library's target comes first, then the new one.
    if (id libraryTarget = theProbeLibrary()->getObjectToNotify()) targets.add(libraryTarget);
    targets.add(anObject);
}

void ProbeMap::forgetTarget(id target) {
    Targets{this, objectToNotify, ownsNotifyList}.remove(target);
}

// ---- Contents -----------------------------------------------------------------------

const char* ProbeMap::probeName(Probe* aProbe) {
    // Any probe that is neither kind has no name, and insert and addProbe refuse it.
    if (auto* v = dynamic_cast<VarProbe*>(aProbe)) return v->getProbedVariable();
    if (auto* m = dynamic_cast<MessageProbe*>(aProbe)) return m->getProbedMessage();
    return nullptr;
}

Probe* ProbeMap::find(const char* aName) const {
    Probe* found = nullptr;
    if (!aName) return nullptr;
    walk(probes, [&](MapEntry* e) {
        // The walk stops at the first matching name; names are unique because insert refuses
        // duplicates.
        if (std::strcmp(keyText(e), aName) == 0) found = static_cast<Probe*>(e->member);
        return found != nullptr;
    });
    return found;
}

bool ProbeMap::insert(Probe* aProbe) {
    const char* name = probeName(aProbe);
    // Answers false for a nameless probe, a missing table or a taken name. Callers that made the
    // probe themselves then drop it.
    if (!name || !probes || find(name)) return false;
    id key = String_c::create_setC(static_cast<Class*>(String), componentZoneOf(getZone()), name);
    keepAsPart(key);
    table(probes)->at_insert(key, aProbe);
    // The map holds a drop reference on each probe but does not own it.
    aProbe->addRef_withArgument(&probeDropped, this);
    ++numEntries;
    return true;
}

void ProbeMap::forgetProbe(Probe* aProbe) {
    auto* index = static_cast<MapIndex_c*>(table(probes)->begin(scratchZone));
    id key = nullptr;
    // Only the first entry holding the probe is removed; each probe has one name, so a map holds
    // it at most once.
    for (id member; (member = index->next(&key));) {
        if (member != aProbe) continue;
        index->remove();
        // The key string is released as a part before it is dropped.
        releasePart(key);
        static_cast<String_c*>(key)->drop();
        --numEntries;
        break;
    }
    index->drop();
}

void ProbeMap::addChecked(Probe* aProbe) {
    const char* name = probeName(aProbe);
    if (find(name)) {
        RAISE(WarningMessage, "addProbe: There was already a probe for %s!!!\n", name);
        return;
    }
    // The probe gets the map's targets before it is inserted.
    if (objectToNotify) aProbe->setObjectToNotify(objectToNotify);
    insert(aProbe);
}

void ProbeMap::remove(const char* aName, Class* kind) {
    if (!aName || !probes) return;
    auto* index = static_cast<MapIndex_c*>(table(probes)->begin(scratchZone));
    id key = nullptr;
    for (id member; (member = index->next(&key));) {
        if (std::strcmp(static_cast<String_c*>(key)->getC(), aName) != 0) continue;
        // With no kind, any probe of that name is removed. With a kind, a name match of the other
        // kind removes nothing; for example, dropProbeForVariable("step") leaves a message probe
        // named step in place. Either way the walk stops, since names are unique.
        if (!kind || member->isKindOf(kind)) {
            index->remove();
            releasePart(key);
        static_cast<String_c*>(key)->drop();
            // Only the map's reference goes; the probe itself is not dropped.
            static_cast<Probe*>(member)->removeRefTo(&probeDropped, this);
            --numEntries;
        }
        break;
    }
    index->drop();
}

// Answers nil for a map without a table.
id ProbeMap::begin(id aZone) { return probes ? table(probes)->begin(aZone) : nullptr; }

VarProbe* ProbeMap::getProbeForVariable(const char* aName) {
    auto* probe = dynamic_cast<VarProbe*>(find(aName));
    // A name held by a probe of the other kind also yields null and this warning.
    if (!probe) RAISE(WarningMessage, "The variable %s was not found\n", aName ? aName : "(null)");
    return probe;
}

MessageProbe* ProbeMap::getProbeForMessage(const char* aName) {
    auto* probe = dynamic_cast<MessageProbe*>(find(aName));
    if (!probe) RAISE(WarningMessage, "The message %s was not found\n", aName ? aName : "(null)");
    return probe;
}

void ProbeMap::addProbe(Probe* aProbe) {
    // A nil or nameless probe is ignored without a warning.
    if (!aProbe || !probeName(aProbe)) return;
    if (find(probeName(aProbe))) {
        RAISE(WarningMessage, "addProbe: There was already a probe for %s!!!\n",
              probeName(aProbe));
        return;
    }
    // The probe's class must be this map's class or one of its superclasses. A probe for Animal
    // can join a map for Dog; a probe for Dog cannot join a map for Animal.
    if (!probing::inheritsFrom(probedClass, aProbe->getProbedClass())) {
        Class* theirs = aProbe->getProbedClass();
        RAISE(WarningMessage, "Probe not added to ProbeMap because %s is not a superclass of %s\n",
              theirs ? theirs->name : "nil", probedClass ? probedClass->name : "nil");
        return;
    }
    addChecked(aProbe);
}

void ProbeMap::addProbeMap(ProbeMap* aMap) {
    if (!aMap) return;
    if (!probing::inheritsFrom(probedClass, aMap->probedClass)) {
        RAISE(WarningMessage, "ProbeMap not added because %s is not a superclass of %s\n",
              aMap->probedClass ? aMap->probedClass->name : "nil",
              probedClass ? probedClass->name : "nil");
        return;
    }
    // Each probe is added on its own: a name already present warns and is skipped, and the rest
    // are still added.
    walk(aMap->probes, [&](MapEntry* e) {
        addChecked(static_cast<Probe*>(e->member));
        return false;
    });
}

void ProbeMap::dropProbeForVariable(const char* aName) {
    remove(aName, VarProbe::classRecord());
}

void ProbeMap::dropProbeForMessage(const char* aName) {
    remove(aName, MessageProbe::classRecord());
}

void ProbeMap::dropProbeMap(ProbeMap* aMap) {
    if (!aMap) return;
    // The names first: aMap may be this map.
    std::vector<std::string> names;
    walk(aMap->probes, [&](MapEntry* e) {
        names.emplace_back(keyText(e));
        return false;
    });
    // Removal is by name only, so a different probe object of the same name in this map is removed
    // too.
    for (const std::string& name : names) remove(name.c_str(), nullptr);
}

id ProbeMap::clone(id aZone) {
    // A map under customization has a class of its own that goes with its
    // customization: a clone made of that class would outlive it.
    if (isa->info & ClassIsCustomizing)
        RAISE(InvalidArgument, "> clone: %s is under customization\n", name());
    // The copy has the same class and takes the given zone. Ending it with CohortObject::createEnd
    // skips ProbeMap::createEnd, which would run fill over the shared probes.
    auto* copy = static_cast<ProbeMap*>(CreateDrop_s::createBegin(isa, aZone));
    copy->probedClass = probedClass;
    copy->makeTable();
    Targets theirs{copy, copy->objectToNotify, copy->ownsNotifyList};
    Targets{this, objectToNotify, ownsNotifyList}.forEach([&](id t) { theirs.add(t); });
    // The probes are shared, not copied; each one gains a drop reference to the copy.
    walk(probes, [&](MapEntry* e) {
        copy->insert(static_cast<Probe*>(e->member));
        return false;
    });
    return copy->CohortObject::createEnd();
}

// ---- Filling ------------------------------------------------------------------------

void ProbeMap::addVariablesOf(Class* declaring) {
    // Only variables declared by this class are taken. Each probe is made for the declaring class,
    // so it also applies to instances of subclasses.
    for (const Ivar& v : declaring->ivarList) {
        if (!reflected(declaring, v)) continue;
        auto* probe = cohort::createBegin<VarProbe>(getZone());
        probe->setProbedClass(declaring);
        probe->setProbedVariable(v.name.c_str());
        probe = cohort::createEnd(probe);
        if (!probe) continue;
        if (objectToNotify) probe->setObjectToNotify(objectToNotify);
        // A name already taken, such as a variable already inserted from an earlier class, leaves
        // the new probe unused, so it is dropped.
        if (!insert(probe)) probe->drop();
    }
}

void ProbeMap::addMethodsOf(Class* aClass, bool reverse) {
    // With reverse set, methods are taken in the opposite order from methodList.
    std::vector<const Method*> methods(aClass->methodList.begin(), aClass->methodList.end());
    if (reverse) methods.assign(aClass->methodList.rbegin(), aClass->methodList.rend());
    for (const Method* m : methods) {
        // Messages without a signature for the map's class are left out;
        // so are names already taken.
        const Method* found = probedClass->lookup(m->name);
        if (!found || found->signature.empty() || find(messageName(m->name))) continue;
        auto* probe = cohort::createBegin<MessageProbe>(getZone());
        probe->setProbedClass(probedClass);
        probe->setProbedSelector(m->name);
        probe = cohort::createEnd(probe);
        if (!probe) continue;
        if (objectToNotify) probe->setObjectToNotify(objectToNotify);
        if (!insert(probe)) probe->drop();
    }
}

void ProbeMap::fill() {
    addVariablesOf(probedClass);
    // The plain map takes only its own class's variables, then its messages in reverse list order.
    addMethodsOf(probedClass, true);
}

void DefaultProbeMap::fill() { addVariablesOf(probedClass); }

void CompleteProbeMap::fill() {
    // Root first: where names repeat down the chain, the first class to supply a name keeps it.
    for (Class* c : chainFromRoot(probedClass)) {
        addVariablesOf(c);
        addMethodsOf(c, false);
    }
}

void CompleteVarMap::fill() {
    for (Class* c : chainFromRoot(probedClass)) addVariablesOf(c);
}

// ---- Custom maps --------------------------------------------------------------------

id CustomProbeMap::create_forClass_withIdentifiers(Class* type, id aZone, Class* aClass,
                                                   const char* const* names) {
    auto* map = static_cast<CustomProbeMap*>(CreateDrop_s::createBegin(type, aZone));
    map->setProbedClass(aClass);
    // On failure createEnd has already dropped the map.
    if (!map->createEnd()) return nullptr;
    ProbeLibrary* library = theProbeLibrary();
    bool messages = false;
    for (const char* const* name = names; name && *name; ++name) {
        // The first name beginning with ':' switches to messages and is itself skipped; any later
        // name beginning with ':' is looked up as a message. For {"x", "y", ":", "step", nullptr},
        // x and y are variables and step is a message.
        if (!messages && (*name)[0] == ':') {
            messages = true;
            continue;
        }
        if (!messages) {
            // Names the class's cached map lacks are warned about there and skipped.
            if (VarProbe* probe = library->getProbeForVariable_inClass(*name, aClass))
                map->addProbe(probe);
        } else if (MessageProbe* probe = library->getProbeForMessage_inClass(*name, aClass)) {
            // The probe is the cached map's own, so this setting is seen by every map that holds
            // it.
            probe->setHideResult(false);
            map->addProbe(probe);
        }
    }
    // The warning does not stop the map from being returned.
    if (!messages)
        RAISE(WarningMessage, "> create:forClass:withIdentifiers: no \":\" marker among the "
                              "names; all were taken as variables\n");
    return map;
}

CustomProbeMap* CustomProbeMap::create_forClass_withIdentifiers(id aZone, Class* aClass,
                                                                const char* identifier, ...) {
    std::vector<const char*> names;
    va_list args;
    va_start(args, identifier);
    // The list ends at the first null argument; if identifier is itself null, only the terminator
    // is left.
    for (const char* name = identifier; name; name = va_arg(args, const char*))
        names.push_back(name);
    va_end(args);
    names.push_back(nullptr);
    // CustomProbeMap's own class record serves as the type.
    return static_cast<CustomProbeMap*>(
        create_forClass_withIdentifiers(classRecord(), aZone, aClass, names.data()));
}

} // namespace cohort
