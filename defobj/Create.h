// The creation protocol: createBegin:/createEnd, create:, customization and
// the creators it makes.
#pragma once

#include "defobj/Object_s.h"

namespace cohort {

class Customize_s : public Object_s {
    COHORT_CLASS(Customize_s, Object_s)

    static id customizeBegin(Class* type, id aZone);
    static id customizeBeginEnd(Class* type, id aZone);
    id customizeEnd();
    id customizeCopy(id aZone);
    void _setCreateByCopy_();
    void _setCreateByMessage_to(Sel aMessage, id aReceiver);
    void _setCreateByMessage_toCopy(Sel aMessage, id aPrototype);
    void _setRecustomize_(id anObject);

    // Whether this object's class is a private copy under customization.
    bool isCustomizing() const { return isa->info & ClassIsCustomizing; }
    // Raises CreateUsage when this object is being customized: for classes
    // whose copies would share (and each drop) what the prototype owns.
    void refuseCustomizingBecause(const char* why);

    // Called on a copy made byte for byte from this object by customizeCopy:
    // or by a creator: blocks and parts the original owns must become the
    // copy's own here, or both would drop them.
    virtual void ownCopiedParts() {}

  protected:
    CreateBy_c* creatorRecord(const char* selectorMessage);

  private:
    void startCustomizing(Class* former, Zone_c* zone, Type_c* type);
};

class CreateDrop_s : public Customize_s {
    COHORT_CLASS(CreateDrop_s, Customize_s)

    static id createBegin(Class* type, id aZone);
    static id create(Class* type, id aZone);
    // Completes the object: class-specific checks in overrides, then this.
    virtual id createEnd();
};

// The base of classes that keep one class for both phases.
class CreateDrop : public CreateDrop_s {
    COHORT_CLASS(CreateDrop, CreateDrop_s)

    id createEnd() override;
};

// The creator a customization leaves behind.
class CreateBy_c : public Object_s {
    COHORT_CLASS(CreateBy_c, Object_s)

    Type_c* implementedType = nullptr;
    id createReceiver = nullptr;
    Sel createMessage = nullptr;
    const Method* createMethod = nullptr;
    id recustomize = nullptr;
    // Not reflected: the object customized for it, owned (and dropped with
    // the creator) unless it became the prototype or was freed.
    id customized = nullptr;
    // Their identities when given: freed, their addresses may hold other
    // objects of the zone by the time the creator is dropped.
    uint64_t receiverIdentity = 0, customizedIdentity = 0;

    id create(id aZone);
    id createBegin(id aZone);
    id customizeBegin(id aZone);
    // A creator owns the object customized for it.
    void mapAllocations(MapAllocations* record) override;
};

class Create_bycopy : public CreateBy_c {
    COHORT_CLASS(Create_bycopy, CreateBy_c)
};
class Create_bysend : public CreateBy_c {
    COHORT_CLASS(Create_bysend, CreateBy_c)
};
class Create_byboth : public CreateBy_c {
    COHORT_CLASS(Create_byboth, CreateBy_c)
};

// ---- C++ shorthands -----------------------------------------------------------

// The class through which C++ code creates instances of C: its creating
// phase when C has been split, else C itself.
inline Class* creationClass(Class* c) {
    return c->creatingPhase ? c->creatingPhase : c;
}

// create: / createBegin: / createEnd with the static type kept.
// C's own createBegin (or the nearest ancestor's) runs, as createBegin:
// sent to C would.
template <class C> C* createBegin(id aZone) {
    return static_cast<C*>(C::createBegin(creationClass(C::classRecord()), aZone));
}
template <class C> C* createEnd(C* object) {
    return static_cast<C*>(object->createEnd());
}
template <class C> C* create(id aZone) {
    return createEnd(createBegin<C>(aZone));
}

// Sends create: aZone to any type, class or creator.
id createWith(id factory, id aZone);

// The handle of a type whose objects C++ knows the class of: `List` is a
// TypeHandle<List_any>, so createWith(List, zone) answers a List_any*. It
// stands wherever an id does (sends through `->`, comparisons, arguments,
// `static_cast<Class*>(List)`); module registration fills `handle`.
template <class T> struct TypeHandle {
    id handle = nullptr;

    operator id() const { return handle; }
    id operator->() const { return handle; }
    template <class U> explicit operator U*() const { return static_cast<U*>(handle); }
    TypeHandle& operator=(id aHandle) {
        handle = aHandle;
        return *this;
    }
};

// createWith with the class the handle names. The type's implementation
// derives from T along single inheritance (its T part starts the object),
// so the answer is the same address; T need not be complete here.
template <class T> T* createWith(const TypeHandle<T>& type, id aZone) {
    return static_cast<T*>(static_cast<void*>(createWith(type.handle, aZone)));
}

} // namespace cohort
