// Helpers shared by probes, probe maps and the probe library: class
// relations, owned text blocks and notification targets.
#pragma once

#include "collections/Index_any.h"
#include "defobj/defobj.h"

namespace cohort::probing {

// Whether instances of `sub` are instances of `ancestor`. A phase class
// stands for the class it was split from: both have the same variables, so
// a probe made for either fits objects of the other.
bool inheritsFrom(const Class* sub, const Class* ancestor);

// Whether `object` is an instance of `aClass` in that sense.
bool objectInherits(id object, const Class* aClass);

// ---- Text blocks an object owns --------------------------------------------------

// A copy of `text` in the owner's zone (null for null); the owner reports it
// from mapAllocations:, so it goes when the owner is dropped.
char* copyText(Object_s* owner, const char* text);
void freeText(Object_s* owner, char*& text);
void mapText(MapAllocations* record, Object_s* owner, char* text);

// ---- Notification targets --------------------------------------------------------

// The message probes send after a change.
Sel probeHook();
bool answersHook(id object);
bool isCollection(id object);

// Raises NotImplemented unless `object` answers the hook or is a collection
// whose members all do.
void checkTarget(id object);
// Raises NotImplemented for an object that does not answer the hook.
void reportMissingHook(id object);

// A holder keeps its targets as nil, one object, or a list it owns (never
// someone else's collection: a collection given is read member by member,
// so the holder never keeps a list that another object may drop or edit).
struct Targets {
    Object_s* holder;
    id& target;
    bool& ownsList;

    // Adds `object` (or each member of a collection) unless already there.
    // Each target tells the holder of its drop, which then forgets it.
    void add(id object);
    // Forgets a target (it is being dropped).
    void remove(id object);
    // The holder is a byte copy of another: it makes its own list of the
    // same targets and registers for their drops itself.
    void ownCopied();
    // Whether `object` is among the targets.
    bool contains(id object) const;
    // Calls f(target) for each target.
    template <class F>
    void forEach(F&& f) const;
    // Sends the hook to every target.
    void notify(id object, id probe, const char* probeType, const char* name, const char* type,
                const void* data) const;
    void mapAllocations(MapAllocations* record) const;
};

// Calls f(member) for each member of a collection.
template <class F>
void forEachMember(id collection, F&& f) {
    auto* index = static_cast<Index_any*>(collection->perform_with(MSG("begin:"), scratchZone));
    for (id member; (member = index->next());) f(member);
    index->drop();
}

template <class F>
void Targets::forEach(F&& f) const {
    if (!target) return;
    if (ownsList) forEachMember(target, f);
    else f(target);
}

} // namespace cohort::probing
