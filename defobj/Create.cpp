#include "defobj/Create.h"

#include <cstring>
#include <new>

#include "defobj/ClassBuilder.h"
#include "defobj/Module.h"
#include "defobj/OwnedParts.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"

namespace cohort {

COHORT_DEFINE_CLASS(Customize_s) {
    c.classMethod<&Customize_s::customizeBegin>("customizeBegin:");
    c.classMethod<&Customize_s::customizeBeginEnd>("customizeBeginEnd:");
    c.creating();
    c.method<&Customize_s::customizeEnd>("customizeEnd");
    c.method<&Customize_s::customizeCopy>("customizeCopy:");
    c.method<&Customize_s::_setCreateByCopy_>("_setCreateByCopy_");
    c.method<&Customize_s::_setCreateByMessage_to>("_setCreateByMessage_:to:");
    c.method<&Customize_s::_setCreateByMessage_toCopy>("_setCreateByMessage_:toCopy:");
    c.method<&Customize_s::_setRecustomize_>("_setRecustomize_:");
}

COHORT_DEFINE_CLASS(CreateDrop_s) {
    c.classMethod<&CreateDrop_s::createBegin>("createBegin:");
    c.classMethod<&CreateDrop_s::create>("create:");
    c.creating();
    c.method<&CreateDrop_s::createEnd>("createEnd");
    c.using_();
}

COHORT_DEFINE_CLASS(CreateDrop) {}

COHORT_DEFINE_CLASS(CreateBy_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.method<&CreateBy_c::create>("create:");
    c.method<&CreateBy_c::createBegin>("createBegin:");
    c.method<&CreateBy_c::customizeBegin>("customizeBegin:");
    c.method<&CreateBy_c::mapAllocations>("mapAllocations:");
    c.ivar<&CreateBy_c::implementedType>("implementedType");
    c.ivar<&CreateBy_c::createReceiver>("createReceiver");
    c.ivar<&CreateBy_c::createMessage>("createMessage");
    c.ivar<&CreateBy_c::recustomize>("recustomize");
}
COHORT_DEFINE_CLASS(Create_bycopy) {}
COHORT_DEFINE_CLASS(Create_bysend) {}
COHORT_DEFINE_CLASS(Create_byboth) {}

namespace {

// The component zone of a zone (a component zone is its own); a bad zone
// is reported.
id checkedComponentZone(id zone) {
    if (zone && isComponentZone(zone)) return zone;
    return checkedZone(zone)->getComponentZone();
}

size_t colonCount(const char* name) {
    size_t n = 0;
    for (; *name; ++name)
        if (*name == ':') ++n;
    return n;
}

// createBegin: sent to `type`, so that its class's own version runs.
id beginThroughClass(Class* type, id aZone) {
    static const Method* base = CreateDrop_s::classRecord()->methodFor(MSG("createBegin:"));
    const Method* own = type->methodFor(MSG("createBegin:"));
    if (!own || own->performEntry == base->performEntry)
        return CreateDrop_s::createBegin(type, aZone);
    return own->performEntry(type, MSG("createBegin:"), aZone, nullptr, nullptr);
}

} // namespace

id createWith(id factory, id aZone) {
    return factory->perform_with(MSG("create:"), aZone);
}

// ---- Creating --------------------------------------------------------------------

id CreateDrop_s::createBegin(Class* type, id aZone) {
    // A using-phase class (a split class's handle) begins its objects in the
    // creating phase, as its type would.
    if ((type->info & (ClassIsPhase | ClassIsCreatingPhase)) == ClassIsPhase) [[unlikely]] {
        Class* whole = const_cast<Class*>(type->compiledClass());
        if (whole->creatingPhase) type = whole->creatingPhase;
    }
    return allocIn(aZone, type);
}

id CreateDrop_s::create(Class* type, id aZone) {
    // By message: a class's own createBegin: may do setup its createEnd
    // relies on.
    auto* object = static_cast<CreateDrop_s*>(beginThroughClass(type, aZone));
    return object->createEnd();
}

id CreateDrop_s::createEnd() {
    if (isCustomizing()) _setCreateByCopy_();
    // Only a creating-phase class names a class to move to; an object made
    // from a compiled class itself keeps it.
    Class* next = isa->nextPhase;
    if (next && !isPhaseMarker(next)) isa = next;
    return this;
}

id CreateDrop::createEnd() {
    if (isCustomizing()) _setCreateByCopy_();
    return this;
}

// ---- Customization -------------------------------------------------------------

// Puts `object` into customizing state: its class becomes a private copy of
// `former` made in `zone`, pointing to a new creator record there.
void Customize_s::startCustomizing(Class* former, Zone_c* zone, Type_c* type) {
    auto* copy = new (zone->alloc(sizeof(Class))) Class(*former);
    copy->info |= ClassIsCustomizing;
    copy->customizedFrom = former;
    auto* record = static_cast<CreateBy_c*>(zone->allocIVars(CreateBy_c::classRecord()));
    record->zbits |= ZoneBitAllocations;
    record->implementedType = type;
    record->createReceiver = former;
    record->recustomize = zone;
    record->customized = this;
    record->customizedIdentity = liveIdentity(this);
    copy->createBy = record;
    isa = copy;
}

id Customize_s::customizeBegin(Class* type, id aZone) {
    // Only what createEnd can complete can be customized.
    if (!type->compiledClass()->isSubclassOf(CreateDrop_s::classRecord()))
        RAISE(CreateUsage, "> customizeBegin: class %s makes no objects\n", type->name);
    auto* object = static_cast<Customize_s*>(beginThroughClass(type, checkedComponentZone(aZone)));
    Class* former = object->isa;
    object->startCustomizing(former, fullZoneOf(aZone), former->compiledClass()->typeImplemented);
    return object;
}

void Customize_s::refuseCustomizingBecause(const char* why) {
    if (isCustomizing())
        RAISE(CreateUsage, "> %s cannot be customized: %s\n",
              isa->customizedFrom->compiledClass()->name, why);
}

id Customize_s::customizeBeginEnd(Class* type, id aZone) {
    auto* object = static_cast<Customize_s*>(customizeBegin(type, aZone));
    auto* creator = static_cast<CreateBy_c*>(object->customizeEnd());
    creator->recustomize = type;
    return creator;
}

CreateBy_c* Customize_s::creatorRecord(const char*) {
    if (!isCustomizing())
        RAISE(CreateUsage,
              "> class %s: customizeEnd must follow customizeBegin\n"
              "> (If classes coded properly, error raised by a createBy... macro\n"
              "> in a createEnd method.)\n",
              isa->name);
    return isa->createBy;
}

void Customize_s::_setCreateByCopy_() {
    CreateBy_c* record = creatorRecord("_setCreateByCopy_");
    record->isa = Create_bycopy::classRecord();
    record->createReceiver = this;
    record->receiverIdentity = liveIdentity(this);
    record->createMessage = nullptr;
}

void Customize_s::_setCreateByMessage_to(Sel aMessage, id aReceiver) {
    CreateBy_c* record = creatorRecord("_setCreateByMessage_:to:");
    const char* text = messageName(aMessage);
    size_t n = std::strlen(text);
    if (!aMessage || colonCount(text) != 1 || text[n - 1] != ':')
        RAISE(CreateSubclassing,
              "> class %s: setCreateByMessage:to: message selector name: \"%s\"\n"
              "> message selector must accept one argument (for create zone)\n",
              isa->name, text);
    record->isa = Create_bysend::classRecord();
    record->createMessage = aMessage;
    record->createReceiver = aReceiver;
    record->receiverIdentity = liveIdentity(aReceiver);
}

void Customize_s::_setCreateByMessage_toCopy(Sel aMessage, id aPrototype) {
    CreateBy_c* record = creatorRecord("_setCreateByMessage_:toCopy:");
    const char* text = messageName(aMessage);
    size_t n = std::strlen(text), colons = colonCount(text);
    if (!aMessage || colons > 1 || (colons == 1 && text[n - 1] != ':'))
        RAISE(CreateSubclassing,
              "> class %s: setCreateByMessage:to: message selector name: \"%s\"\n"
              "> message selector must accept at most one argument\n",
              isa->name, text);
    record->isa = Create_byboth::classRecord();
    record->createMessage = aMessage;
    record->createReceiver = aPrototype;
    record->receiverIdentity = liveIdentity(aPrototype);
}

void Customize_s::_setRecustomize_(id anObject) {
    CreateBy_c* record = creatorRecord("_setRecustomize_:");
    if (!anObject || !anObject->respondsTo(MSG("createBegin:")))
        RAISE(InvalidArgument, "> setRecustomize receiver argument does not respond to "
                               "createBegin:\n");
    record->recustomize = anObject;
}

id Customize_s::customizeEnd() {
    if (!isCustomizing())
        RAISE(CreateUsage, "> class %s: customizeEnd may only follow customizeBegin\n", isa->name);
    Class* copied = isa;
    CreateBy_c* record = copied->createBy;
    Class* former = copied->customizedFrom;
    Zone_c* zone = record->getZone(); // the record lives where the class copy does

    uint64_t identity = liveIdentity(this);
    static_cast<CreateDrop_s*>(static_cast<Object*>(this))->createEnd();
    if (!isSameLiveObject(this, identity)) {
        // Its createEnd found it incomplete and dropped it (a probe of no
        // variable): there is nothing left to make copies of.
        record->customized = nullptr;
        record->recustomize = nullptr;
        copied->~Class();
        zone->free(copied);
        record->drop();
        RAISE(CreateUsage, "> class %s: the object being customized could not be completed\n",
              former->name);
        return nullptr;
    }

    if (record->isa == CreateBy_c::classRecord())
        RAISE(CreateSubclassing,
              "> class %s: createEnd did not select a createBy action when called by\n"
              "> customizeEnd to save a customization\n",
              former->name);

    bool copies =
        record->isa == Create_bycopy::classRecord() || record->isa == Create_byboth::classRecord();
    if (copies && record->createReceiver != this) {
        record->customized = nullptr;
        isa = former;
        static_cast<Object_s*>(static_cast<Object*>(this))->drop();
    } else if (isa == copied) {
        isa = former;
    }

    if (record->createMessage) {
        record->createMethod = record->createReceiver->methodFor(record->createMessage);
        if (!record->createMethod)
            RAISE(CreateSubclassing,
                  "> class %s, setCreateByMessage: or setCreateByMessage:to:\n"
                  "> receiver object: %0#8lx: %.64s\n"
                  "> message selector name: \"%s\"\n"
                  "> message selector not valid for receiver\n",
                  former->name,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(record->createReceiver)),
                  record->createReceiver->reportName(), messageName(record->createMessage));
    }

    // The prototype now belongs to the creator record, which copies it for
    // every create: and drops it with its zone; scripts may not drop it.
    if (record->createReceiver == this) {
        record->customized = nullptr;
        keepAsPart(this);
    }
    copied->~Class();
    zone->free(copied);
    // A receiver set by _setRecustomize_: stays; the copy's zone does not.
    if (record->recustomize == zone) record->recustomize = nullptr;
    return record;
}

id Customize_s::customizeCopy(id aZone) {
    if (!isCustomizing())
        RAISE(CreateUsage, "> class %s: customizeCopy must follow customizeBegin\n", isa->name);
    // Where customizeBegin: makes its object: the creator owns it there,
    // and drops it with itself.
    auto* copy = static_cast<Customize_s*>(copyIn(checkedComponentZone(aZone), this));
    copy->ownCopiedParts();
    copy->startCustomizing(isa->customizedFrom, fullZoneOf(aZone), isa->createBy->implementedType);
    return copy;
}

// ---- Creators ------------------------------------------------------------------------

namespace {

id copyOfPrototype(id aZone, id prototype) {
    id copy = copyIn(aZone, prototype);
    if (auto* c = dynamic_cast<Customize_s*>(copy)) c->ownCopiedParts();
    return copy;
}

} // namespace

id CreateBy_c::create(id aZone) {
    if (isa == Create_bycopy::classRecord()) return copyOfPrototype(aZone, createReceiver);
    if (isa == Create_bysend::classRecord())
        return createMethod->performEntry(createReceiver, createMessage, aZone, nullptr, nullptr);
    if (isa == Create_byboth::classRecord()) {
        id copy = copyOfPrototype(aZone, createReceiver);
        createMethod->performEntry(copy, createMessage, aZone, nullptr, nullptr);
        return copy;
    }
    RAISE(CreateUsage, "> class %s: customizeEnd may only follow customizeBegin\n", isa->name);
    return nullptr;
}

// The object customized for this creator was made in the component zone of
// the creator's own zone: the creator owns it, whatever its kind.
void CreateBy_c::mapAllocations(MapAllocations* record) {
    auto owned = [&](id object, uint64_t identity) -> Object_s* {
        // One dropped meanwhile (by its own createEnd, or earlier in its
        // zone's drop) is not read, nor whatever was made at its address.
        if (!object || !isSameLiveObject(object, identity)) return nullptr;
        auto* o = dynamic_cast<Object_s*>(object);
        return o && (o->zbits & ZoneBitComponent) && o->getZone() == getZone() ? o : nullptr;
    };
    if (Object_s* prototype = owned(createReceiver, receiverIdentity)) {
        createReceiver = nullptr;
        releasePart(prototype);
        mapComponent(record, prototype);
    }
    // Also one still being customized when its zone goes: nothing else
    // would drop it.
    if (Object_s* object = owned(customized, customizedIdentity)) {
        customized = nullptr;
        mapComponent(record, object);
    }
}

id CreateBy_c::createBegin(id aZone) {
    if (!recustomize)
        RAISE(CreateUsage,
              "> class %s: createBegin not supported after customization already\n"
              "> completed a first time by customizeBegin/End\n",
              isa->name);
    return recustomize->perform_with(MSG("createBegin:"), aZone);
}

id CreateBy_c::customizeBegin(id aZone) {
    if (!recustomize)
        RAISE(CreateUsage,
              "> class %s: customizeBegin not supported after customization already\n"
              "> completed a first time by customizeBegin/End\n",
              isa->name);
    return recustomize->perform_with(MSG("customizeBegin:"), aZone);
}

} // namespace cohort
