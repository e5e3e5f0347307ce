// Class metadata: the record every class, phase class, created class and
// metaclass has, with its instance variables, methods and dispatch table.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "defobj/Object.h"

namespace cohort {

class Type_c;
class ProgramModule_c;
class CreateBy_c;

// Phase groups of a class's messages (see the creation protocol).
enum class Phase : uint8_t { Using, Creating, Setting, CreatingOnly, UsingOnly };
constexpr unsigned phaseBit(Phase p) { return 1u << static_cast<unsigned>(p); }

using InvokeEntry = void (*)(Object* self, const TypedValue* args, TypedValue* result);

// What the registration knows of an object argument beyond its type code.
struct ArgCheck {
    bool (*accepts)(id object) = nullptr; // null: any object or class
    const char* (*expected)() = nullptr;  // the class name for reports
    bool nilOk = false;                   // nil may be given from text
};

struct Method {
    Sel name;
    std::string signature; // result, argument area size, then code+offset per argument
    PerformEntry performEntry;
    InvokeEntry invokeEntry;
    Phase phase;
    unsigned argCount; // arguments after receiver and message name
    std::vector<std::string> argTypes; // the codes of those arguments
    std::string resultType;
    // Out of reach of calls from text (scripts, probes): raw memory, zone
    // plumbing, "_internal_" messages, raw-pointer arguments.
    bool internal = false;
    std::vector<ArgCheck> argChecks; // one per argument, in order
};

struct Ivar {
    std::string name;
    std::string type;
    size_t offset;
    bool isBool = false; // a C++ bool: code "C", but only 0 and 1 may be stored
    bool readOnly = false; // shown by probes, never set from text
    ArgCheck objectCheck{}; // for an object variable: what it may hold
};

// A dispatch table entry: the method and, next to it, its perform: entry, so
// that a send reaches the call one load sooner.
struct DispatchSlot {
    PerformEntry perform = nullptr;
    const Method* method = nullptr;
};

// Message index -> method, in buckets of 32 that classes share until they
// change them; a lookup is two loads and needs no hashing.
class DispatchTable {
  public:
    DispatchTable() = default;
    DispatchTable(const DispatchTable& other);
    DispatchTable& operator=(const DispatchTable&) = delete;
    ~DispatchTable();

    const DispatchSlot& slot(Sel message) const {
        uint32_t i = message->index;
        size_t bucket = i >> Shift;
        if (bucket >= count_) return emptySlot;
        return buckets_[bucket][i & (Width - 1)];
    }
    const Method* lookup(Sel message) const { return slot(message).method; }
    void set(Sel message, const Method* method);
    // Starts an empty table as a copy of `other` (buckets shared until set).
    void inherit(const DispatchTable& other);

  private:
    static constexpr unsigned Shift = 5;
    static constexpr unsigned Width = 1u << Shift;
    static const DispatchSlot emptySlot;
    DispatchSlot** buckets_ = nullptr;
    bool* owned_ = nullptr;
    size_t count_ = 0;
};

// Counts changes to dispatch tables and class records that went away: what
// a call site that keeps a method checks before it trusts it.
extern std::atomic<uint32_t> dispatchGeneration;
inline uint32_t currentDispatchGeneration() {
    return dispatchGeneration.load(std::memory_order_relaxed);
}

// Bits of Class::info.
enum ClassInfo : unsigned long {
    ClassIsMeta = 1ul << 0,
    ClassIsCreated = 1ul << 1,       // made at run time (a created or phase class)
    ClassIsPhase = 1ul << 2,         // a creating- or using-phase class
    ClassIsCustomizing = 1ul << 3,   // private copy of a class under customization
    ClassIsSplit = 1ul << 4,         // phase classes have been made for it
    ClassIsCreatingPhase = 1ul << 5, // the creating-phase class of a split
    ClassIsToolkit = 1ul << 6,       // compiled into the toolkit library itself
};

class Class : public Object {
  public:
    // ---- The record, in the order of the metadata ------------------------
    Class* superclass = nullptr;
    const char* name = nullptr;
    long version = 0;
    unsigned long info = 0;
    long instanceSize = 0;
    std::vector<Ivar> ivarList;
    std::vector<const Method*> methodList;
    DispatchTable dtable;

    // ---- Created and phase classes ---------------------------------------
    Class* definingClass = nullptr; // whose declarations this class was made from
    id metaobjects = nullptr;
    Class* nextPhase = nullptr; // the class an object takes at createEnd
    id filler = nullptr;

    // ---- Links of the runtime --------------------------------------------
    void (*construct)(void* memory) = nullptr; // placement-constructs the C++ object
    // Copy-constructs it from another (null when a member cannot be copied:
    // such objects are not copied); variables a class made at run time adds
    // follow the C++ object's own `constructedSize` bytes.
    void (*copyConstruct)(void* memory, const void* source) = nullptr;
    long constructedSize = 0;
    Type_c* typeImplemented = nullptr;
    ProgramModule_c* owner = nullptr;
    Class* creatingPhase = nullptr; // after a split
    Class* usingPhase = nullptr;
    CreateBy_c* createBy = nullptr;   // while a copy is customizing
    Class* customizedFrom = nullptr;  // the class such a copy was made from
    unsigned phaseGroups = 0; // phaseBit() of every group the class declares

    Class();
    Class(const Class& other); // for run-time and customizing copies
    ~Class() override;

    const Method* lookup(Sel message) const { return dtable.lookup(message); }
    bool isMeta() const { return info & ClassIsMeta; }
    bool isSubclassOf(const Class* ancestor) const;

    // The class whose declarations gave this one its instances' C++ type.
    const Class* compiledClass() const;

    // The class a program names: the using phase of a split class (the
    // creating phase when it has none), otherwise the class itself.
    Class* handle();

    // Adds a method to this class while it is being set up (subclasses are
    // made after their superclass is complete).
    void addMethod(const Method* method, Phase phase = Phase::Using);

    // Adds an instance variable to a class made at run time: its offset is
    // the instance size rounded up to the type's alignment.
    void addIvar(const char* ivarName, const char* type);

    // Instance variables from this class up to (not including) Object_s,
    // superclass variables first, without member-link records.
    std::vector<const Ivar*> allIvars() const;
    const Ivar* findIvar(const char* ivarName) const;

    // The metaclass holding the class methods.
    Class* meta() const { return isa; }

    void doesNotRecognize(Sel message) override;

    // Classes live for the whole run: everything made from them points here.
    id free() override;
    id copy() override;
    id shallowCopy() override;
    id deepen() override;
    id deepCopy() override;
};

// ---- Sending by name (inline: on every hot path) -----------------------------

// The message's shared cache inline; a miss (another class, an empty cache,
// no message) goes out of line, so the hit keeps the few registers it needs.
// No message reads a cache that matches no class: the one compare covers
// it, and a loop sending one message makes that choice once, before it.
// Call sites that send one message over and over keep their own methods: in
// a SendSite, or in the scheduling engine's own caches (activity/Action.h).
inline id Object::send(Sel message, id a, id b, id c, unsigned given) {
    const SharedSendCache& cache = message ? message->cache : SharedSendCache::none;
    const SharedSendCache::Pair& cached = cache.current();
    if (cached.cls == isa) [[likely]]
        return cached.entry(this, message, a, b, c);
    return sendMissed(message, a, b, c, given);
}
inline id Object::perform(Sel m) { return send(m, nullptr, nullptr, nullptr, 0); }
inline id Object::perform_with(Sel m, id a) { return send(m, a, nullptr, nullptr, 1); }
inline id Object::perform_with_with(Sel m, id a, id b) { return send(m, a, b, nullptr, 2); }
inline id Object::perform_with_with_with(Sel m, id a, id b, id c) {
    return send(m, a, b, c, 3);
}

// ---- Registry of classes --------------------------------------------------

// Every compiled class, in registration order.
const std::vector<Class*>& allClasses();
void registerCompiledClass(Class* c);

// A compiled class by name; then, through the fallback start-up installs,
// a registered type's handle or a class created at run time. Null if none.
id lookupClass(const char* name);
Class* lookupCompiledClass(const char* name);
void setClassLookupFallback(id (*fallback)(const char* name));

// Whether `p` is any class record that exists: compiled, metaclass, phase,
// created or customizing class, or phase marker (never reads through `p`;
// constant time).
bool isClassRecord(const void* p);

// Objects of classes derived directly from Object live on the general heap;
// alloc and free keep track of them.
bool isHeapObject(const void* p);

// Called with each heap object that is about to be freed (registries that
// name such objects forget them there).
void setHeapObjectFreeHook(void (*hook)(id object));

// Classes made at run time from another class's declarations.
Class* createClass(const char* name, Class* definingClass);
Class* findCreatedClass(const char* name);

// The address of instance variable `ivarName` inside `object`, or null.
void* ivarAddress(id object, const char* ivarName);

} // namespace cohort
