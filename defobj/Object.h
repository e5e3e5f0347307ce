// The root class of every object and class record.
//
// An object begins with the reference to its current class (`isa`), which
// may change during its life (creating phase, using phase, customization);
// the C++ dynamic type stays the same. Messages sent by name go through the
// current class's dispatch table; C++ calls are direct.
#pragma once

#include <cstdint>

#include "defobj/Sel.h"
#include "defobj/TypedValue.h"

namespace cohort {

class Class;
struct Method;
template <class C> class ClassBuilder;

// Declares the reflective side of a class: its superclass for registration
// and the class record. Pair it with COHORT_DEFINE_CLASS in the source file.
#define COHORT_CLASS(Cls, Super)                                                                   \
  public:                                                                                          \
    using Superclass = Super;                                                                      \
    static ::cohort::Class* classRecord();                                                         \
    static void describeClass(::cohort::ClassBuilder<Cls>& c);                                     \
                                                                                                   \
  private:                                                                                         \
    friend class ::cohort::ClassBuilder<Cls>;                                                      \
                                                                                                   \
  public:

class Object {
    COHORT_CLASS(Object, void)

    Class* isa = nullptr;

    Object() = default;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

  protected:
    // Only a zone copies objects (a creator's prototype, customizeCopy:),
    // through the class record: members that own memory, a text or a
    // vector, then own their copies.
    Object(const Object&) = default;

  public:
    // ---- Reflection --------------------------------------------------------
    Class* getClass() const { return isa; }
    bool respondsTo(Sel message) const;
    const Method* methodFor(Sel message) const;

    // Sends `message` with up to three word-sized arguments and answers the
    // word-sized result. A message the class does not answer goes to
    // `forward`, and from there to `doesNotRecognize`. Floats and doubles
    // travel bit for bit (toWord, fromWord<double>); a method of more than
    // three arguments is refused (performv sends it).
    // (Inline: defined in Class.h.)
    inline id perform(Sel message);
    inline id perform_with(Sel message, id a);
    inline id perform_with_with(Sel message, id a, id b);
    inline id perform_with_with_with(Sel message, id a, id b, id c);

    // Sends `message` with typed arguments and answers the typed result.
    TypedValue performv(Sel message, ArgFrame frame);
    virtual TypedValue forward(Sel message, ArgFrame frame);
    virtual void doesNotRecognize(Sel message);

    // ---- Root operations ---------------------------------------------------
    Class* class_();
    Class* superClass();
    const char* name();
    bool isClass() const;
    bool isKindOf(Class* aClass);
    bool isKindOfClassNamed(const char* aName);
    void subclassResponsibility(Sel message);
    void notImplemented(Sel message);
    [[noreturn]] void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uintptr_t hash() { return reinterpret_cast<uintptr_t>(this); }
    bool isEqual(id other) { return other == this; }

    // Ends the object, whatever its kind: a zone object's drop (Object_s and
    // the classes' own), the release of one made on the general heap (free),
    // a refusal for what lives for the whole run (class records). Virtual,
    // so that `someId->drop()` reaches the class's own drop.
    virtual void drop();

    // General-heap life cycle, for classes derived directly from Object.
    static id alloc(Class* aClass);
    virtual id init() { return this; }
    virtual id free();
    virtual id copy();
    virtual id shallowCopy();
    virtual id deepen();
    virtual id deepCopy();

    // The name used in reports: the current class's name.
    const char* reportName() const;

    // Why the object cannot answer its using-phase messages now (still being
    // created, or what it works on is gone or was never there), or null when
    // it can. Calls from text are refused with this reason, and so are such
    // objects as arguments; C++ callers keep their contract.
    virtual const char* unusableReason() const;
    // Why text may not send `message` to this usable object (given as an
    // argument when `message` is null), or null when it may: a read-only
    // view, such as a walk of a table its owner keys, refuses the rest.
    virtual const char* textRefusal(Sel message) const;

  private:
    friend class SendSite;
    // Inlined at every call: the cached send is a few loads and a call.
    [[gnu::always_inline]] inline id send(Sel message, id a, id b, id c, unsigned given);
    // The send when the shared cache holds another class: the dispatch
    // table, then the cache's count of misses.
    id sendMissed(Sel message, id a, id b, id c, unsigned given);
    // A message the class does not answer: forward it.
    id sendUnrecognized(Sel message, id a, id b, id c, unsigned given);
};

} // namespace cohort
