/*
 * Base of zone-allocated objects: it registers the messages class records answer about themselves
 * and the messages instances answer in each phase. drop ends an object in order: it clears a
 * creator record's hold, notifies references, walks its allocations with _obj_dropAlloc, releases
 * reference blocks, and returns the instance variables to the zone as a component or a
 * free-standing object according to zbits. mapObject, mapComponent and mapBlock pass single
 * allocations to whatever function a MapAllocations record carries. The rest names objects for
 * text, writes descriptions through catC, and blocks the general-heap life cycle, which zone
 * objects do not use.
 */
#include "defobj/Object_s.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "defobj/ArchiveBuilderHook.h"
#include "defobj/ClassBuilder.h"
#include "defobj/Create.h"
#include "defobj/LispOut.h"
#include "defobj/Module.h"
#include "defobj/Symbol.h"
#include "defobj/TextCall.h"
#include "defobj/Zone.h"

namespace cohort {

namespace {

// ---- Class-level messages ---------------------------------------------------------

const char* classGetName(Class* self) { return self->name; }
Class* classGetSuperclass(Class* self) { return self->superclass; }
// A null class is never a superclass.
bool classIsSubclass(Class* self, Class* aClass) { return aClass && self->isSubclassOf(aClass); }
bool classRespondsTo(Class* self, Sel m) { return m && self->lookup(m); }
Class* classSelf(Class* self) { return self; }
Type_c* classGetTypeImplemented(Class* self) { return self->typeImplemented; }
id classSetTypeImplemented(Class* self, id aType) { return setTypeImplemented(self, aType); }
ProgramModule_c* classGetOwner(Class* self) { return self->owner; }
const Method* classGetMethodFor(Class* self, Sel m) { return m ? self->lookup(m) : nullptr; }
Class* classGetDefiningClass(Class* self) { return self->definingClass; }
Class* classGetNextPhase(Class* self) { return self->nextPhase; }

// Classes made from archives write their make-class form and store
// themselves in the archiver under their name; other classes cannot.
void classLispOutShallow(Class* self, id stream) {
    // Only classes for which archivedClassRecord holds have a make-class form to write; for any
    // other class this raises NotImplemented.
    if (!archivedClassRecord(self))
        RAISE(NotImplemented, "Classes not supported [%s]", self->name);
    else
        lispOutClass(self, stream);
}
void classUpdateArchiver(Class* self, id anArchiver) {
    // The class stores itself in the archiver under its name, passed as a word; a null archiver
    // raises as well.
    if (!archivedClassRecord(self) || !anArchiver)
        RAISE(SubclassMustImplement, "updateArchiver:");
    else
        anArchiver->perform_with_with(MSG("putShallow:object:"),
                                      reinterpret_cast<id>(const_cast<char*>(self->name)), self);
}

// Anything that is not a Type_c answers false. The walk starts at the compiled class rather than a
// phase class and goes up the superclasses, so a type implemented by an ancestor counts when it
// is, or includes, the interface.
bool classConformsTo(Class* self, id anInterface) {
    auto* type = dynamic_cast<Type_c*>(anInterface);
    if (!type) return false;
    for (const Class* c = self->compiledClass(); c; c = c->superclass)
        if (c->typeImplemented && c->typeImplemented->includes(type)) return true;
    return false;
}

} // namespace

COHORT_DEFINE_CLASS(Object_s) {
    c.classMethod<&classGetName>("getName");
    c.classMethod<&classGetSuperclass>("getSuperclass");
    c.classMethod<&classIsSubclass>("isSubclass:");
    c.classMethod<&classRespondsTo>("respondsTo:");
    c.classMethod<&classConformsTo>("conformsTo:");
    // getClass and self both answer the class record itself.
    c.classMethod<&classSelf>("getClass");
    c.classMethod<&classSelf>("self");
    c.classMethod<&classGetTypeImplemented>("getTypeImplemented");
    c.classMethod<&classSetTypeImplemented>("setTypeImplemented:");
    c.classMethod<&classGetOwner>("getOwner");
    c.classMethod<&classGetMethodFor>("getMethodFor:");
    c.classMethod<&classGetDefiningClass>("getDefiningClass");
    c.classMethod<&classGetNextPhase>("getNextPhase");
    c.classMethod<&classLispOutShallow>("lispOutShallow:");
    c.classMethod<&classUpdateArchiver>("updateArchiver:");
    // Answered by class records; instances of zone classes are not made through alloc, which
    // raises below.
    c.classMethod<&Object_s::alloc>("alloc").internal();

    // Messages an object still being created answers too.
    c.setting();
    c.method<&Object_s::getClass>("getClass");
    c.method<&Object_s::getType>("getType");
    c.method<&Object_s::getTypeName>("getTypeName");
    c.method<&Object_s::getZone>("getZone");
    c.method<&Object_s::drop>("drop");
    c.method<&Object_s::dropAllocations>("dropAllocations:");
    c.method<&Object_s::mapAllocations>("mapAllocations:");
    c.method<&Object_s::getIdName>("getIdName");
    c.method<&Object_s::getObjectName>("getObjectName");
    c.method<&Object_s::compare>("compare:");
    c.method<&Object_s::describeID>("describeID:");
    c.method<&Object_s::addRef_withArgument>("addRef:withArgument:");
    c.method<&Object_s::removeRef>("removeRef:");
    c.method<&Object_s::setDisplayName>("setDisplayName:");
    c.method<&Object_s::getDisplayName>("getDisplayName");
    c.method<&Object_s::xprintid>("xprintid");
    c.method<&Object_s::free>("free");
    // A walk's C++ function (defobj/MemberCall.h), from C++ only.
    c.method<&Object_s::callWith>("_callWith:").internal();
    c.method<&Object_s::copy>("copy");
    c.method<&Object_s::shallowCopy>("shallowCopy");
    c.method<&Object_s::deepen>("deepen");
    c.method<&Object_s::deepCopy>("deepCopy");
    c.method<&Object_s::lispInCreate>("lispInCreate:");
    c.method<&Object_s::hdf5InCreate>("hdf5InCreate:");
    c.method<&Object_s::lispIn>("lispIn:");
    // Descriptions and archive forms read the finished object.
    c.using_();
    c.method<&Object_s::describe>("describe:");
    c.method<&Object_s::xprint>("xprint");
    c.method<&Object_s::xfprint>("xfprint");
    c.method<&Object_s::xfprintid>("xfprintid");
    c.method<&Object_s::lispOutShallow>("lispOutShallow:");
    c.method<&Object_s::lispOutDeep>("lispOutDeep:");
    c.method<&Object_s::updateArchiver>("updateArchiver:");
}

// ---- Zone and drop --------------------------------------------------------------------

void Object_s::drop() {
    // The zone is read first because the same zone serves the notification, the release of
    // reference blocks and the final free.
    Zone_c* zone = getZone();
    // Dropped while being customized (its createEnd may drop it): the
    // creator record that owns it must not drop it again with its zone.
    if (isa->info & ClassIsCustomizing) {
        CreateBy_c* record = isa->createBy;
        if (record && record->customized == this) record->customized = nullptr;
    }
    // Holders of references are told while the object's allocations still exist; the reference
    // blocks themselves are released only after the allocation walk.
    if (zbits & ZoneBitReferences) notifyReferences(zone);
    if (zbits & ZoneBitAllocations) {
        // The record starts zeroed apart from its map function, so each allocation reported
        // through it is ended by _obj_dropAlloc.
        MapAllocations record{};
        record.mapFunction = &_obj_dropAlloc;
        mapAllocations(&record);
    }
    if (zbits & ZoneBitReferences) releaseReferenceBlocks(zone);
    // The free must match how the instance variables were allocated, which ZoneBitComponent
    // records.
    if (zbits & ZoneBitComponent) zone->freeIVarsComponent(this);
    else zone->freeIVars(this);
}

// The flag must match ZoneBitComponent: for example, an object allocated as a component and
// dropped with false raises the first error, and the opposite mismatch raises the second.
void Object_s::dropAllocations(bool componentFlag) {
    bool component = zbits & ZoneBitComponent;
    if (!componentFlag && component)
        RAISE(InvalidOperation, "object was allocated as a component allocation but "
                                "dropAllocations: requested drop as a free-standing object\n");
    if (componentFlag && !component)
        RAISE(InvalidOperation, "object was allocated as a free-standing object but "
                                "dropAllocations: requested drop as a component allocation\n");
    drop();
}

// Instances of classes made from archives own the texts of their string
// variables.
void Object_s::mapAllocations(MapAllocations* record) {
    // Other classes own nothing to report at this level; subclasses that own allocations override
    // this.
    if (archivedClassRecord(isa)) mapArchivedClassTexts(this, record);
}

void Object_s::lispIn(id pairList) {
    lispInIvarsThroughBuilder(this, pairList);
}
void Object_s::lispOutShallow(id stream) {
    lispOutObject(this, stream, false);
}
void Object_s::lispOutDeep(id stream) {
    lispOutObject(this, stream, true);
}
void Object_s::updateArchiver(id) {
    RAISE(SubclassMustImplement, "updateArchiver:");
}

// With componentFlag set (from mapComponent) the object is dropped as a component. Otherwise the
// descriptor decides: a byte array is freed with its size, a population object is dropped as
// free-standing, and a leaf object loses its allocations bit, so its own drop skips a walk, before
// being dropped as a component.
void _obj_dropAlloc(MapAllocations* record, bool componentFlag) {
    if (componentFlag) {
        static_cast<Object_s*>(static_cast<Object*>(record->alloc))->dropAllocations(true);
        return;
    }
    if (record->descriptor == t_ByteArray) {
        record->zone->freeBlock_blockSize(record->alloc, record->size);
    } else if (record->descriptor == t_PopulationObject) {
        static_cast<Object_s*>(static_cast<Object*>(record->alloc))->dropAllocations(false);
    } else if (record->descriptor == t_LeafObject) {
        auto* leaf = static_cast<Object_s*>(static_cast<Object*>(record->alloc));
        leaf->zbits &= ~static_cast<uintptr_t>(ZoneBitAllocations);
        leaf->dropAllocations(true);
    } else {
        RAISE(InvalidArgument, "> unrecognized descriptor of allocated block\n"
                               "> in mapAlloc() call\n");
    }
}

void mapObject(MapAllocations* record, id object) {
    record->alloc = object;
    record->mapFunction(record, false);
}

void mapComponent(MapAllocations* record, id object) {
    record->alloc = object;
    record->mapFunction(record, true);
}

// The descriptor is switched to t_ByteArray only for this call and then restored, so a caller that
// maps objects after a block keeps its own descriptor.
void mapBlock(MapAllocations* record, void* block, size_t n) {
    Symbol_c* descriptor = record->descriptor;
    record->alloc = block;
    record->size = n;
    record->descriptor = t_ByteArray;
    record->mapFunction(record, false);
    record->descriptor = descriptor;
}

// ---- Reflection -----------------------------------------------------------------------

Type_c* Object_s::getType() const { return isa->compiledClass()->typeImplemented; }

// A class that implements no type is named by its class name instead.
const char* Object_s::getTypeName() const {
    Type_c* type = getType();
    return type ? type->getName() : isa->name;
}

const char* Object_s::getIdName() const { return isa->name; }

const char* Object_s::getObjectName() const { return cohort::getObjectName(this); }

// The answer lives in one static buffer that the next call overwrites. Noting the object before
// naming it lets a later decode refuse the same text once another zone object occupies that
// address.
const char* getObjectName(const Object* object) {
    static char buffer[256];
    if (!object) return "nil";
    noteNamedToText(object);
    std::snprintf(buffer, sizeof buffer, "%s%c%p", object->isa->name, '@',
                  static_cast<const void*>(object));
    return buffer;
}

// Ordered by address: -1 below, 1 above, 0 only for the same object.
int Object_s::compare(id other) const {
    auto a = reinterpret_cast<uintptr_t>(this), b = reinterpret_cast<uintptr_t>(other);
    return a < b ? -1 : a > b ? 1 : 0;
}

void Object_s::describe(id outputStream) { describeID(outputStream); }

void Object_s::describeID(id outputStream) { describeObjectLine(this, outputStream); }

// Dead members get a "(dropped)" line, and unusable ones get the plain line without any message
// being sent. Live, usable members receive describeID: or describe: by name, so their class's own
// description runs.
void describeMember(id object, id outputStream, bool idOnly) {
    // Collections do not own their members: one may have been dropped.
    if (!isLiveObject(object)) {
        char line[64];
        std::snprintf(line, sizeof line, "%p: (dropped)\n", static_cast<void*>(object));
        catC(outputStream, line);
    } else if (object->unusableReason())
        describeObjectLine(object, outputStream);
    else
        object->perform_with(idOnly ? MSG("describeID:") : MSG("describe:"), outputStream);
}

void describeObjectLine(id object, id outputStream) {
    char line[128];
    // %.64s caps the class name at 64 characters so that the address and name fit in 128.
    std::snprintf(line, sizeof line, "%p: %.64s", static_cast<void*>(object), object->isa->name);
    catC(outputStream, line);
    // Only Object_s objects carry a display name; anything else prints address and class alone.
    auto* named = dynamic_cast<Object_s*>(object);
    if (const char* name = named ? named->getDisplayName() : nullptr) {
        catC(outputStream, ", display name: ");
        catC(outputStream, name);
    }
    catC(outputStream, "\n");
}

void catC(id stream, const char* text) {
    // Writers are reachable from scripts, which may give nil for the stream.
    if (!stream) RAISE(InvalidArgument, "> output stream is nil\n");
    // The text travels as a word argument.
    stream->perform_with(MSG("catC:"), reinterpret_cast<id>(const_cast<char*>(text)));
}

// ---- Blocked root operations ---------------------------------------------------------

// Each raises from its own function, so that the report names it.
#define COHORT_BLOCKED(signature)                                                                  \
    signature {                                                                                    \
        RAISE(BlockedObjectAlloc, nullptr);                                                        \
        return nullptr;                                                                            \
    }
// These override Object's heap versions, so a zone object cannot be freed, copied or allocated
// through them.
COHORT_BLOCKED(id Object_s::free())
COHORT_BLOCKED(id Object_s::copy())
COHORT_BLOCKED(id Object_s::shallowCopy())
COHORT_BLOCKED(id Object_s::deepen())
COHORT_BLOCKED(id Object_s::deepCopy())
COHORT_BLOCKED(id Object_s::alloc(Class*))
#undef COHORT_BLOCKED

void Object_s::doesNotRecognize(Sel message) {
    // Zone objects report an unknown message through RAISE with InvalidArgument instead of
    // Object's error.
    RAISE(InvalidArgument, "%s does not recognize %s", isa->name, messageName(message));
}

} // namespace cohort
