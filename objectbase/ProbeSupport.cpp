/*
 * Implements the helpers shared by probes and probe maps: class-relation tests that see through
 * phase and customizing classes, text blocks kept in an owner's zone, and the Targets record for
 * notification. Targets::add checks an object with checkTarget and opens a collection into its
 * members. It registers a drop reference on each member so that targetDropped can call the
 * holder's forgetTarget. It keeps a single target as is and switches to a list it owns when the
 * second target arrives. Targets::mapAllocations removes those references and reports the owned
 * list.
 */
#include "objectbase/ProbeSupport.h"

#include <cstring>

#include "collections/collections.h"
#include "objectbase/Probe.h"
#include "objectbase/ProbeMap.h"

namespace cohort::probing {

namespace {

// The class whose variables instances of `c` have: a phase class or a class
// under customization stands for the one it was made from.
const Class* layoutClass(const Class* c) {
    // Loops because the two steps can chain, such as a customizing class made from a phase class,
    // and stops only at a class that is neither.
    for (;;) {
        if ((c->info & ClassIsCustomizing) && c->customizedFrom) c = c->customizedFrom;
        else if ((c->info & ClassIsPhase) && c->definingClass) c = c->definingClass;
        else return c;
    }
}

} // namespace

bool inheritsFrom(const Class* sub, const Class* ancestor) {
    if (!sub || !ancestor) return false;
    // The ancestor is resolved once, and each class up the chain is compared both as itself and by
    // its resolved class, so a phase class on either side still matches.
    const Class* wanted = layoutClass(ancestor);
    for (const Class* k = sub; k; k = k->superclass)
        if (k == ancestor || layoutClass(k) == wanted) return true;
    return false;
}

bool objectInherits(id object, const Class* aClass) {
    return object && object->isa && inheritsFrom(object->isa, aClass);
}

// ---- Text blocks ------------------------------------------------------------------

char* copyText(Object_s* owner, const char* text) {
    if (!text) return nullptr;
    // The size includes the terminator, and freeText and mapText compute the same strlen + 1, so
    // the text must keep its length until it is freed.
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(owner->getZone()->allocBlock(n));
    std::memcpy(copy, text, n);
    // Marks the owner as holding zone allocations so that its mapAllocations runs when it is
    // dropped.
    owner->zbits |= ZoneBitAllocations;
    return copy;
}

void freeText(Object_s* owner, char*& text) {
    if (!text) return;
    owner->getZone()->freeBlock_blockSize(text, std::strlen(text) + 1);
    text = nullptr;
}

void mapText(MapAllocations* record, Object_s* owner, char* text) {
    if (!text) return;
    record->zone = owner->getZone();
    mapBlock(record, text, std::strlen(text) + 1);
}

// ---- Targets ----------------------------------------------------------------------

Sel probeHook() { return MSG("eventOccurredOn:via:withProbeType:on:ofType:withData:"); }

bool answersHook(id object) { return object && object->respondsTo(probeHook()); }

bool isCollection(id object) { return object && object->respondsTo(MSG("forEach:")); }

void checkTarget(id object) {
    if (!object || answersHook(object)) return;
    // A plain object without the hook is reported here; a collection is accepted only when each
    // member passes the check below.
    if (!isCollection(object)) reportMissingHook(object);
    // Its members become the targets, each sent the hook itself: one that is
    // a collection again is not opened (a list may hold itself).
    forEachMember(object, [](id member) {
        if (member && !answersHook(member)) reportMissingHook(member);
    });
}

void reportMissingHook(id object) {
    // The report's "%0#p" carries flags that %p ignores; the text stays as it is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
    RAISE(NotImplemented, "Object %0#p of class %s does not implement standard probe hook message.\n",
          static_cast<void*>(object), object->name());
#pragma GCC diagnostic pop
}

namespace {

// A target's drop notification: its holder forgets it.
void targetDropped(id target, id, void* holder) {
    auto* h = static_cast<Object*>(holder);
    // The holder is either a probe or a probe map, and each has its own forgetTarget.
    if (auto* probe = dynamic_cast<Probe*>(h)) probe->forgetTarget(target);
    else if (auto* map = dynamic_cast<ProbeMap*>(h)) map->forgetTarget(target);
}

Object_s* droppable(id target) {
    return target && !target->isClass() ? dynamic_cast<Object_s*>(target) : nullptr;
}

} // namespace

void Targets::add(id object) {
    if (!object) return;
    checkTarget(object);
    auto addOne = [this](id member) {
        if (!member || contains(member)) return;
        // Classes are never watched: only a droppable instance can send a drop notification.
        if (Object_s* watched = droppable(member)) {
            watched->addRef_withArgument(&targetDropped, holder);
            // Set so that mapAllocations runs at the holder's drop and removes this reference
            // before the holder goes.
            holder->zbits |= ZoneBitAllocations; // to unregister at its drop
        }
        // The first target is kept directly, with no list.
        if (!target) {
            target = member;
            ownsList = false;
            return;
        }
        // On the second target a list is made in the holder's component zone, seeded with the
        // first; for example, adding A and then B gives target = [A, B] with ownsList true.
        if (!ownsList) {
            auto* list = static_cast<List_any*>(CreateDrop_s::create(
                static_cast<Class*>(List), componentZoneOf(holder->getZone())));
            list->addLast(target);
            target = list;
            ownsList = true;
            holder->zbits |= ZoneBitAllocations;
        }
        static_cast<List_any*>(target)->addLast(member);
    };
    if (answersHook(object)) addOne(object);
    else forEachMember(object, addOne);
}

void Targets::ownCopied() {
    // The copied fields still name the original's target or list, so they are cleared and each old
    // target is re-added through a temporary Targets that only reads them; this gives this holder
    // its own list and its own drop references.
    id shared = target;
    bool sharedList = ownsList;
    target = nullptr;
    ownsList = false;
    Targets{holder, shared, sharedList}.forEach([&](id t) { add(t); });
}

void Targets::remove(id object) {
    // Once a list is owned it stays a list even when emptied, and contains and forEach still read
    // it as one.
    if (ownsList) static_cast<List_any*>(target)->remove(object);
    else if (target == object) target = nullptr;
}

bool Targets::contains(id object) const {
    if (!target) return false;
    if (ownsList) return static_cast<List_any*>(target)->contains(object);
    return target == object;
}

void Targets::notify(id object, id probe, const char* probeType, const char* name,
                     const char* type, const void* data) const {
    // The six arguments follow the hook selector's order: object, probe, probe type, name, type,
    // data.
    TypedValue args[6];
    args[0].type = '@', args[0].v.o = object;
    args[1].type = '@', args[1].v.o = probe;
    args[2].type = '*', args[2].v.s = probeType;
    args[3].type = '*', args[3].v.s = name;
    args[4].type = '*', args[4].v.s = type;
    args[5].type = '^', args[5].v.p = const_cast<void*>(data);
    forEach([&](id t) { t->performv(probeHook(), ArgFrame{args, 6}); });
}

void Targets::mapAllocations(MapAllocations* record) const {
    forEach([&](id t) {
        // References are removed before the list is reported, so a target dropped later cannot
        // call back into a holder that no longer exists.
        if (Object_s* watched = droppable(t)) watched->removeRefTo(&targetDropped, holder);
    });
    if (ownsList && target) mapComponent(record, target);
}

} // namespace cohort::probing
