/*
 * Keeps each class's message dispatch table and a registry of class records. Dispatch tables share
 * fixed-width buckets with the table they inherit from and copy a bucket only when they first
 * write to it. Each write, and each class record that is destroyed, bumps dispatchGeneration and
 * clears the message caches, so a method found earlier is never reused from a stale cache.
 * Compiled classes come from newClassRecord, which also builds their metaclass, and are looked up
 * by name. Classes made at run time come from createClass as copies of a defining class and are
 * kept in a separate list and name map. Every record's address is kept in classRecordSet from
 * construction to destruction, and isClassRecord answers from that set.
 */
#include "defobj/Class.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "defobj/ClassBuilder.h"
#include "defobj/LiveObjects.h"
#include "defobj/Module.h"
#include "defobj/Object_s.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"

namespace cohort {

// ---- DispatchTable --------------------------------------------------------------

std::atomic<uint32_t> dispatchGeneration{0};

namespace {
// All zero and read-only, and shared by every table for the buckets it has never written; set
// copies it before writing, so it stays zero.
const DispatchSlot emptyBucket[32] = {};
}

const DispatchSlot DispatchTable::emptySlot{};

// Copying a table is inheriting: the new table starts empty and then shares the other table's
// buckets.
DispatchTable::DispatchTable(const DispatchTable& other) { inherit(other); }

// Only the bucket pointers are copied, and owned_ starts all false, so both tables share every
// slot until one of them writes. A write to a bucket that a table already owns goes in place, and
// any table still sharing that bucket sees it.
void DispatchTable::inherit(const DispatchTable& other) {
    if (count_) std::abort(); // only an empty table inherits
    count_ = other.count_;
    if (!count_) return;
    buckets_ = static_cast<DispatchSlot**>(xmalloc(count_ * sizeof *buckets_));
    owned_ = static_cast<bool*>(xcalloc(count_, sizeof *owned_));
    std::memcpy(buckets_, other.buckets_, count_ * sizeof *buckets_);
}

DispatchTable::~DispatchTable() {
    for (size_t b = 0; b < count_; ++b)
        if (owned_[b]) xfree(buckets_[b]);
    xfree(buckets_);
    xfree(owned_);
}

// The selector's index picks a bucket (index >> Shift) and a slot within it (index & (Width - 1)).
// For example, with Shift 5 and Width 32, index 70 goes to bucket 2, slot 6.
void DispatchTable::set(Sel message, const Method* method) {
    uint32_t i = message->index;
    size_t bucket = i >> Shift;
    // Grows the bucket array to exactly bucket + 1. Each new bucket points at the shared empty
    // bucket and is marked not owned.
    if (bucket >= count_) {
        size_t count = bucket + 1;
        buckets_ = static_cast<DispatchSlot**>(std::realloc(buckets_, count * sizeof *buckets_));
        owned_ = static_cast<bool*>(std::realloc(owned_, count * sizeof *owned_));
        if (!buckets_ || !owned_) std::abort();
        for (size_t b = count_; b < count; ++b) {
            buckets_[b] = const_cast<DispatchSlot*>(emptyBucket); // copied before written
            owned_[b] = false;
        }
        count_ = count;
    }
    // Copy on write: a bucket that is shared, whether inherited or still the empty one, gets a
    // private copy before its slot changes.
    if (!owned_[bucket]) {
        auto* copy = static_cast<DispatchSlot*>(xmalloc(Width * sizeof(DispatchSlot)));
        std::memcpy(copy, buckets_[bucket], Width * sizeof(DispatchSlot));
        buckets_[bucket] = copy;
        owned_[bucket] = true;
    }
    // A null method stores an empty entry, with no perform entry and no method.
    buckets_[bucket][i & (Width - 1)] =
        DispatchSlot{method ? method->performEntry : nullptr, method};
    // Every cached lookup may now be stale. The generation counter and the cache clearing tell
    // call sites to look methods up again.
    dispatchGeneration.fetch_add(1, std::memory_order_relaxed);
    clearMessageCaches();
}

// Raises when a message takes more arguments than perform: passes. The abort after RAISE is only
// reached if the raise returns.
void refuseWordSend(Object* self, Sel message, unsigned argCount) {
    RAISE(InvalidArgument,
          "> %s: %s takes %u arguments, more than perform: passes; send it with typed "
          "arguments (performv)\n",
          self->reportName(), messageName(message), argCount);
    std::abort(); // errors do not return
}

// ---- Class ------------------------------------------------------------------------

namespace {
// Every class record from its construction to its destruction.
constinit AddressSet classRecordSet;
} // namespace

// Each record is added to the address set as it is made, so isClassRecord knows it.
Class::Class() { classRecordSet.insert(reinterpret_cast<uintptr_t>(this)); }

// Each field is copied by name. dtable goes through DispatchTable's copy constructor, so the copy
// shares buckets with the original rather than owning them.
Class::Class(const Class& other)
    : Object(), superclass(other.superclass), name(other.name), version(other.version),
      info(other.info), instanceSize(other.instanceSize), ivarList(other.ivarList),
      methodList(other.methodList), dtable(other.dtable), definingClass(other.definingClass),
      metaobjects(other.metaobjects), nextPhase(other.nextPhase), filler(other.filler),
      construct(other.construct), copyConstruct(other.copyConstruct),
      constructedSize(other.constructedSize), typeImplemented(other.typeImplemented), owner(other.owner),
      creatingPhase(other.creatingPhase), usingPhase(other.usingPhase),
      createBy(other.createBy), customizedFrom(other.customizedFrom),
      phaseGroups(other.phaseGroups) {
    // The base Object part is default-built, so isa is copied here. Then the new address is added
    // to the set.
    isa = other.isa;
    classRecordSet.insert(reinterpret_cast<uintptr_t>(this));
}

// A class record that goes away (a customizing copy) may leave its address
// to another: no call site may keep a method found for it.
Class::~Class() {
    // The address may be reused by another record. Bumping the generation keeps call sites from
    // dispatching through methods cached for this one.
    classRecordSet.erase(reinterpret_cast<uintptr_t>(this));
    dispatchGeneration.fetch_add(1, std::memory_order_relaxed);
    clearMessageCaches();
}

// A phase class stands for the class it was split from: it is a kind of
// that class and of that class's ancestors and their phase classes.
bool Class::isSubclassOf(const Class* ancestor) const {
    // Walks up the superclass chain and maps each phase class to its defining class. So X's
    // creating phase counts as a subclass of X, of X's using phase, and of X's ancestors and their
    // phases.
    if (!ancestor) return false;
    for (const Class* c = this; c; c = c->superclass) {
        if (c == ancestor) return true;
        const Class* whole = (c->info & ClassIsPhase) && c->definingClass ? c->definingClass : c;
        if (whole == ancestor || whole->creatingPhase == ancestor || whole->usingPhase == ancestor)
            return true;
    }
    return false;
}

// Follows definingClass until a record has none or points to itself.
const Class* Class::compiledClass() const {
    const Class* c = this;
    while (c->definingClass && c->definingClass != c) c = c->definingClass;
    return c;
}

// Prefers the using phase, then the creating phase, then the unsplit record itself.
Class* Class::handle() {
    if (usingPhase) return usingPhase;
    if (creatingPhase) return creatingPhase;
    return this;
}

// The method is listed and its phase's bit is set in phaseGroups before the argument counts are
// compared.
void Class::addMethod(const Method* method, Phase phase) {
    methodList.push_back(method);
    phaseGroups |= phaseBit(phase);
    // One colon per argument: a send by name could not give the method what
    // it takes otherwise.
    if (method->name->argCount != method->argCount)
        RAISE(SourceMessage,
              "> class %s: message %s has %u keyword arguments, but its method takes %u\n",
              name, method->name->name, method->name->argCount, method->argCount);
    dtable.set(method->name, method);
}

// The new ivar starts at the current size rounded up to its type's alignment. For example, size 12
// with an 8-aligned, 8-byte type gives offset 16 and a new size of 24.
void Class::addIvar(const char* ivarName, const char* type) {
    size_t offset = alignOffset(static_cast<size_t>(instanceSize), typeAlignment(type));
    ivarList.push_back(Ivar{ivarName, type, offset});
    instanceSize = static_cast<long>(offset + typeSize(type));
}

namespace {
// Ivars of the PopulationLinks type code are left out of allIvars. findIvar still finds them.
bool isMemberLink(const Ivar& v) { return v.type == PopulationLinks::cohortTypeCode; }
} // namespace

// Collects the classes below the root, stopping at any class without a superclass, then lists
// their ivars in order from the root side down to this class.
std::vector<const Ivar*> Class::allIvars() const {
    std::vector<const Class*> chain;
    Class* root = Object_s::classRecord();
    for (const Class* c = this; c && c != root && c->superclass; c = c->superclass)
        chain.push_back(c);
    std::vector<const Ivar*> out;
    for (auto c = chain.rbegin(); c != chain.rend(); ++c)
        for (const Ivar& v : (*c)->ivarList)
            if (!isMemberLink(v)) out.push_back(&v);
    return out;
}

// Searches from this class upward, so a subclass ivar with the same name hides an ancestor's. The
// root's own ivars are never searched.
const Ivar* Class::findIvar(const char* ivarName) const {
    if (!ivarName) return nullptr;
    Class* root = Object_s::classRecord();
    for (const Class* c = this; c && c != root && c->superclass; c = c->superclass)
        for (const Ivar& v : c->ivarList)
            if (v.name == ivarName) return &v;
    return nullptr;
}

void Class::doesNotRecognize(Sel message) {
    RAISE(InvalidArgument, "%s does not recognize %s", name, messageName(message));
}

// ---- Registry ---------------------------------------------------------------------

namespace {

// Compiled classes and classes created at run time have separate lists and name maps. fallback
// answers names that neither compiled map holds.
struct Registry {
    std::vector<Class*> classes;
    std::unordered_map<std::string_view, Class*> byName;
    std::vector<Class*> created;
    std::unordered_map<std::string_view, Class*> createdByName;
    id (*fallback)(const char*) = nullptr;
};

// Never deleted, so the registry is still there during static destruction.
Registry& registry() {
    static Registry* r = new Registry; // lives for the whole run
    return *r;
}

// Placement-built in xmalloc memory. A record made this way starts with its superclass's dispatch
// table shared.
Class* makeRecord(const char* name, Class* superclass) {
    auto* c = new (xmalloc(sizeof(Class))) Class;
    c->name = name;
    c->superclass = superclass;
    if (superclass) c->dtable.inherit(superclass->dtable);
    return c;
}

} // namespace

// Builds the metaclass beside the class. For the root, the metaclass's superclass is the root
// class itself and its isa is itself. For any other class, the metaclass's superclass is the
// superclass's metaclass and its isa is that metaclass's isa.
Class* newClassRecord(const char* name, Class* superclass, long instanceSize,
                      void (*construct)(void*), void (*copyConstruct)(void*, const void*)) {
    Class* record = makeRecord(name, superclass);
    record->instanceSize = record->constructedSize = instanceSize;
    record->construct = construct;
    record->copyConstruct = copyConstruct;
    // The metaclass: class methods; the root metaclass inherits from the root
    // class, so that classes answer the root operations.
    Class* meta = makeRecord(name, superclass ? superclass->meta() : nullptr);
    meta->info = ClassIsMeta;
    meta->superclass = superclass ? superclass->meta() : record;
    record->isa = meta;
    meta->isa = superclass ? superclass->meta()->isa : meta;
    registerCompiledClass(record);
    return record;
}

// The root metaclass inherited nothing when it was made. This copies each root method it still
// lacks into its table. It does nothing for any other class.
void finishClassRecord(Class* record) {
    if (record->superclass) return;
    // The root: its metaclass was made before the root's own methods existed.
    for (const Method* m : record->methodList)
        if (!record->meta()->lookup(m->name)) record->meta()->dtable.set(m->name, m);
}

const std::vector<Class*>& allClasses() { return registry().classes; }

// emplace keeps the first record under a name. A later record with the same name is still listed
// in classes but is not found by name.
void registerCompiledClass(Class* c) {
    Registry& r = registry();
    r.classes.push_back(c);
    r.byName.emplace(c->name, c);
}

Class* lookupCompiledClass(const char* name) {
    if (!name) return nullptr;
    Registry& r = registry();
    auto found = r.byName.find(name);
    return found == r.byName.end() ? nullptr : found->second;
}

// Compiled classes come first. The fallback is consulted only for a non-null name that no compiled
// class has.
id lookupClass(const char* name) {
    if (Class* c = lookupCompiledClass(name)) return c;
    if (name && registry().fallback) return registry().fallback(name);
    return nullptr;
}

// Replaces any earlier fallback; passing null turns name fallback off.
void setClassLookupFallback(id (*fallback)(const char* name)) { registry().fallback = fallback; }

// The name is copied into memory the new class keeps. The copy then starts from the defining class
// but drops its ivars, methods, type, owner and phases, and the split, phase, creating-phase and
// toolkit flags. A later class with the same name replaces this one in createdByName, while both
// stay in created.
Class* createClass(const char* name, Class* definingClass) {
    char* copy = static_cast<char*>(xmalloc(std::strlen(name) + 1));
    std::strcpy(copy, name);
    auto* c = new (xmalloc(sizeof(Class))) Class(*definingClass);
    c->name = copy;
    c->superclass = definingClass;
    c->definingClass = definingClass;
    c->info = (definingClass->info &
               ~(ClassIsSplit | ClassIsPhase | ClassIsCreatingPhase | ClassIsToolkit)) |
              ClassIsCreated;
    c->ivarList.clear();
    c->methodList.clear();
    c->typeImplemented = nullptr;
    c->owner = nullptr;
    c->creatingPhase = c->usingPhase = nullptr;
    Registry& r = registry();
    r.created.push_back(c);
    r.createdByName[c->name] = c;
    return c;
}

Class* findCreatedClass(const char* name) {
    if (!name) return nullptr;
    Registry& r = registry();
    auto found = r.createdByName.find(name);
    return found == r.createdByName.end() ? nullptr : found->second;
}

// True for any record from construction until destruction, including records made outside the
// registry.
bool isClassRecord(const void* p) {
    return classRecordSet.contains(reinterpret_cast<uintptr_t>(p));
}

// Answers null for a null object or an unknown name. Otherwise it answers the object's address
// plus the ivar's offset.
void* ivarAddress(id object, const char* ivarName) {
    if (!object) return nullptr;
    const Ivar* v = object->getClass()->findIvar(ivarName);
    return v ? reinterpret_cast<char*>(object) + v->offset : nullptr;
}

} // namespace cohort

namespace cohort {

// Each raises from its own function, so that the report names it.
#define COHORT_CLASS_KEPT(function)                                                                \
    id Class::function() {                                                                         \
        RAISE(InvalidOperation,                                                                    \
              "> class %s lives for the whole run: it cannot be freed or "                         \
              "copied\n",                                                                          \
              name);                                                                               \
        return nullptr;                                                                            \
    }
// Each operation raises InvalidOperation, and returns null if the raise returns.
COHORT_CLASS_KEPT(free)
COHORT_CLASS_KEPT(copy)
COHORT_CLASS_KEPT(shallowCopy)
COHORT_CLASS_KEPT(deepen)
COHORT_CLASS_KEPT(deepCopy)
#undef COHORT_CLASS_KEPT

} // namespace cohort
