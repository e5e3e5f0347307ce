/*
 * Registers each program module once: it makes the module's symbols and types in the bootstrap
 * zone and claims its classes. It then runs the implement hook while marked as the module being
 * initialized, so that setTypeImplemented may bind classes to types and split Customize_s
 * subclasses into creating and using phase classes that share the whole class's layout. Each
 * creatable type's handle is then pointed at its class's creating phase before the initialize hook
 * runs. All modules and types live in one process-wide state, searched by name.
 */
#include "defobj/Module.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "defobj/ClassBuilder.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"

namespace cohort {

COHORT_DEFINE_CLASS(Type_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.method<&Type_c::getName>("getName");
    c.method<&Type_c::getImplementation>("getImplementation");
    c.ivar<&Type_c::owner>("owner");
    c.ivar<&Type_c::name_>("name");
    c.ivar<&Type_c::implementation>("implementation");
}

COHORT_DEFINE_CLASS(ProgramModule_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.method<&ProgramModule_c::getName>("getName");
    c.ivar<&ProgramModule_c::name_>("name");
    c.ivar<&ProgramModule_c::owner>("owner");
}

// The phase markers: isPhaseMarker tests against them, and a split class's nextPhase chain ends at
// CreatingOnly or UsingOnly.
Class *Creating, *Setting, *Using, *CreatingOnly, *UsingOnly;

namespace {

// initializing is non-null only while a module's implement hook runs; types holds every module's
// types in registration order, for findType.
struct ModuleState {
    std::vector<ProgramModule_c*> modules;
    std::vector<Type_c*> types;
    ProgramModule_c* initializing = nullptr;
};

ModuleState& state() {
    static ModuleState* s = new ModuleState; // lives for the whole run
    return *s;
}

} // namespace

bool Type_c::isCreatable() const {
    for (const std::string& s : *supertypes)
        if (s == "CREATABLE") return true;
    return false;
}

// Follows supertype names recursively: with A listing B and B listing C, A includes C; a name with
// no registered type is skipped.
bool Type_c::includes(const Type_c* other) const {
    if (other == this) return true;
    for (const std::string& s : *supertypes) {
        Type_c* super = findType(s.c_str());
        if (super && super != this && super->includes(other)) return true;
    }
    return false;
}

// A linear search: the first registered type with the name wins, and a null name finds nothing.
Type_c* findType(const char* name) {
    if (!name) return nullptr;
    for (Type_c* t : state().types)
        if (std::strcmp(t->getName(), name) == 0) return t;
    return nullptr;
}

id typeOrCreatedClassNamed(const char* name) {
    // The value in the type's handle, which after registration may be its creating phase class
    // rather than the type.
    if (Type_c* t = findType(name)) return *t->typeID;
    return findCreatedClass(name);
}

const std::vector<ProgramModule_c*>& allModules() { return state().modules; }

ProgramModule_c* moduleBeingInitialized() { return state().initializing; }

bool isPhaseMarker(const Class* c) {
    return c && (c == Creating || c == Setting || c == Using || c == CreatingOnly ||
                 c == UsingOnly);
}

// ---- Phase split --------------------------------------------------------------------

namespace {

// The phase class copies the whole class's size, ivars and constructors, so both phases describe
// one instance layout, and inherits its superclass's dispatch table; the caller adds the phase's
// own methods afterwards.
Class* newPhaseClass(Class* whole, const char* name, Class* superclass, bool creating) {
    auto* phase = new (xmalloc(sizeof(Class))) Class;
    phase->isa = whole->isa;
    phase->name = name;
    phase->superclass = superclass;
    phase->version = whole->version;
    phase->info = ClassIsCreated | ClassIsPhase | (creating ? ClassIsCreatingPhase : 0ul);
    phase->instanceSize = whole->instanceSize;
    phase->ivarList = whole->ivarList;
    phase->definingClass = whole;
    phase->construct = whole->construct;
    phase->copyConstruct = whole->copyConstruct;
    phase->constructedSize = whole->constructedSize;
    phase->typeImplemented = whole->typeImplemented;
    phase->owner = whole->owner;
    if (superclass) phase->dtable.inherit(superclass->dtable);
    return phase;
}

// The nearest ancestor's phase class of one kind, or the nearest ancestor
// that was never split.
Class* phaseSuperclass(Class* c, bool creating) {
    // Example: for C under a split B that has no using phase, itself under an unsplit A, the using
    // search passes B and returns A.
    for (Class* a = c->superclass; a; a = a->superclass) {
        if (!(a->info & ClassIsSplit)) return a;
        Class* p = creating ? a->creatingPhase : a->usingPhase;
        if (p) return p;
    }
    return nullptr;
}

} // namespace

void _obj_splitPhases(Class* c) {
    // Each class is split once, and its superclass first, so that phaseSuperclass finds the
    // superclass's phase classes; the recursion stops at Customize_s.
    if (c->info & ClassIsSplit) return;
    if (c != Customize_s::classRecord() && c->superclass &&
        c->superclass->isSubclassOf(Customize_s::classRecord()))
        _obj_splitPhases(c->superclass);

    unsigned groups = c->phaseGroups;
    unsigned only = phaseBit(Phase::CreatingOnly) | phaseBit(Phase::UsingOnly);
    // CreatingOnly and UsingOnly must stand alone: CreatingOnly with Creating, or CreatingOnly
    // with UsingOnly, raises.
    if ((groups & only) && (groups & ~only || (groups & only) == only))
        RAISE(SourceMessage,
              "> setTypeImplemented: class %s: cannot specify any other phase\n"
              "> in combination with CreatingOnly or UsingOnly\n",
              c->name);

    // Only CreatingOnly leaves no using class and only UsingOnly no creating class; any other
    // groups, none included, make both.
    bool makeCreating = groups != phaseBit(Phase::UsingOnly);
    bool makeUsing = groups != phaseBit(Phase::CreatingOnly);
    Class* creating = nullptr;
    Class* usingClass = nullptr;
    if (makeCreating) {
        std::string name = std::string(c->name) + ".Creating";
        // The name is copied to memory that outlives the std::string, since the class keeps the
        // pointer.
        char* text = static_cast<char*>(xmalloc(name.size() + 1));
        std::memcpy(text, name.c_str(), name.size() + 1);
        creating = newPhaseClass(c, text, phaseSuperclass(c, true), true);
    }
    // The using phase keeps the whole class's own name.
    if (makeUsing) usingClass = newPhaseClass(c, c->name, phaseSuperclass(c, false), false);

    // Setting methods go to both phases; a method goes nowhere when its phase's class was not
    // made.
    for (const Method* m : c->methodList) {
        Phase p = m->phase;
        bool toCreating = p == Phase::Creating || p == Phase::Setting || p == Phase::CreatingOnly;
        bool toUsing = p == Phase::Using || p == Phase::Setting || p == Phase::UsingOnly;
        if (toCreating && creating) creating->addMethod(m, p);
        if (toUsing && usingClass) usingClass->addMethod(m, p);
    }

    // Creating leads to Using, or to the CreatingOnly marker when there is no using class; Using
    // leads to UsingOnly.
    if (creating) creating->nextPhase = usingClass ? usingClass : CreatingOnly;
    if (usingClass) usingClass->nextPhase = UsingOnly;
    c->creatingPhase = creating;
    c->usingPhase = usingClass;
    c->info |= ClassIsSplit;
}

// ---- Binding and registration ---------------------------------------------------------

Class* setTypeImplemented(Class* aClass, id aType) {
    // Non-null only while _obj_initModule runs a module's implement hook, so a call at any other
    // time is refused.
    ProgramModule_c* module = state().initializing;
    if (!module)
        RAISE(SourceMessage,
              "> setTypeImplemented: implementating classes for types can only be declared\n"
              "> from a module \"_implement\" function\n");
    if (!aType)
        RAISE(InvalidArgument,
              "> setTypeImplemented: argument is nil\n"
              "> (argument may be an uninitialized type from an uninitialized module)\n"
              "> Module currently being initialized is: %s\n",
              module->getName());
    auto* type = dynamic_cast<Type_c*>(aType);
    if (!type) RAISE(InvalidArgument, "> setTypeImplemented: argument is not a type object\n");
    if (aClass->owner != module)
        RAISE(SourceMessage,
              "> setTypeImplemented: class %s in module %s does not belong to module\n"
              "> currently being initialized (%s)\n",
              aClass->name, aClass->owner ? aClass->owner->getName() : "(none)",
              module->getName());
    // Naming the same type again is accepted and changes nothing.
    if (aClass->typeImplemented && aClass->typeImplemented != type)
        RAISE(SourceMessage,
              "> setTypeImplemented: class %s, requested to implement the type %s,\n"
              "> has already been specified as the implementation of type %s\n",
              aClass->name, type->getName(), aClass->typeImplemented->getName());
    aClass->typeImplemented = type;
    // Only Customize_s subclasses get phase classes, and only their creating phase can later be
    // bound to a creatable type's handle.
    if (aClass->isSubclassOf(Customize_s::classRecord())) _obj_splitPhases(aClass);
    return aClass;
}

namespace {

void makeSymbols(ModuleDescriptor* module, ProgramModule_c* record) {
    // An entry with a kind sets the kind of the named entries after it, symbols until the first:
    // entries E, X, S, Y make X an Error and Y a Symbol.
    char kind = 'S';
    for (size_t i = 0; i < module->symbolCount; ++i) {
        const SymbolDecl& d = module->symbols[i];
        if (d.kind) {
            if (d.kind != 'S' && d.kind != 'E' && d.kind != 'W') {
                std::fprintf(stderr, "> module %s: invalid symbol kind '%c'\n", module->name,
                             d.kind);
                std::abort();
            }
            kind = d.kind;
            continue;
        }
        id type = kind == 'E' ? Error : kind == 'W' ? Warning : Symbol;
        id symbol = Symbol_c::create_setName(static_cast<Class*>(type), bootstrapZone, d.name);
        d.store(symbol);
        record->symbols->push_back(static_cast<Symbol_c*>(symbol));
    }
}

void makeTypes(ModuleDescriptor* module, ProgramModule_c* record) {
    for (size_t i = 0; i < module->typeCount; ++i) {
        const TypeDecl& d = module->types[i];
        auto* type = static_cast<Type_c*>(bootstrapZone->allocIVars(Type_c::classRecord()));
        type->owner = record;
        type->name_ = d.name;
        type->typeID = d.handle;
        type->supertypes = new std::vector<std::string>;
        // Supertypes are the whitespace-separated words of the declaration, none for a null list.
        std::istringstream words(d.supertypes ? d.supertypes : "");
        for (std::string w; words >> w;) type->supertypes->push_back(w);
        *d.handle = type;
        record->types->push_back(type);
        state().types.push_back(type);
    }
}

} // namespace

void _obj_initModule(ModuleDescriptor* module) {
    ModuleState& s = state();
    // The foundation is bootstrapped on first need, unless bootstrapping is already under way.
    if (!foundationReady() && !foundationBootstrapping()) _obj_bootstrap();
    // The flag is set before any work, so a second call, even from within this module's own hooks,
    // returns at once.
    if (module->registered) return;
    module->registered = true;

    auto* record =
        static_cast<ProgramModule_c*>(bootstrapZone->allocIVars(ProgramModule_c::classRecord()));
    record->name_ = module->name;
    record->modules = new std::vector<ProgramModule_c*>;
    record->types = new std::vector<Type_c*>;
    record->symbols = new std::vector<Symbol_c*>;
    record->classes = new std::vector<Class*>;
    s.modules.push_back(record);

    makeSymbols(module, record);
    makeTypes(module, record);

    // Only this module's creatable types are awaited; each should get a creating phase class
    // below.
    std::vector<Type_c*> awaiting;
    for (Type_c* t : *record->types)
        if (t->isCreatable()) awaiting.push_back(t);

    for (size_t i = 0; i < module->classCount; ++i) {
        Class* c = module->classes[i]();
        // A class listed by two modules raises; the owner set here is what setTypeImplemented
        // checks during the hook.
        if (c->owner && c->owner != record)
            RAISE(InternalError, "> class %s is listed by module %s and by module %s\n", c->name,
                  c->owner->getName(), record->getName());
        c->owner = record;
        record->classes->push_back(c);
    }

    s.initializing = record;
    if (module->implement) module->implement();
    s.initializing = nullptr;

    // A type that is not creatable takes the first class bound to it as its implementation; an
    // awaited creatable type has its handle pointed at the class's creating phase and stops
    // waiting; a second class with a creating phase, for a type implemented by another, raises.
    for (Class* c : *record->classes) {
        Type_c* type = c->typeImplemented;
        if (!type) continue;
        if (!type->implementation && !type->isCreatable()) type->implementation = c;
        if (!c->creatingPhase) continue;
        auto wait = std::find(awaiting.begin(), awaiting.end(), type);
        if (wait != awaiting.end()) {
            *type->typeID = c->creatingPhase;
            type->implementation = c;
            awaiting.erase(wait);
        } else if (type->implementation && type->implementation != c) {
            RAISE(SourceMessage,
                  "initModule(): more than one class specified as implementation\n"
                  "for Creating phase of type %s\n(classes include %s and %s)\n",
                  type->getName(), type->implementation->name, c->name);
        }
    }
    // Each creatable type still awaiting is reported as a WarningMessage.
    for (Type_c* t : awaiting)
        RAISE(WarningMessage, "no implementation declared for creatable type %s\n", t->getName());

    // Runs last, after the binding above, so it sees the types' handles already bound.
    if (module->initialize) module->initialize();
}

} // namespace cohort
