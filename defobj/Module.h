// Types and modules: named interfaces, the classes that implement them, and
// the registration that binds the two.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "defobj/Create.h"

namespace cohort {

class ProgramModule_c;
class ComponentZone_c;

class Type_c : public Object_s {
    COHORT_CLASS(Type_c, Object_s)

    ProgramModule_c* owner = nullptr;
    const char* name_ = nullptr; // ivar "name"
    id* typeID = nullptr;        // the global handle programs name the type by
    Class* implementation = nullptr;
    std::vector<std::string>* supertypes = nullptr; // names of the included interfaces

    const char* getName() const { return name_; }
    Class* getImplementation() const { return implementation; }
    bool isCreatable() const;
    // Whether this type is `other` or includes it among its supertypes.
    bool includes(const Type_c* other) const;
};

class ProgramModule_c : public Object_s {
    COHORT_CLASS(ProgramModule_c, Object_s)

    const char* name_ = nullptr; // ivar "name"
    ProgramModule_c* owner = nullptr;
    std::vector<ProgramModule_c*>* modules = nullptr;
    std::vector<Type_c*>* types = nullptr;
    std::vector<Symbol_c*>* symbols = nullptr;
    std::vector<Class*>* classes = nullptr;

    const char* getName() const { return name_; }
};

// ---- Module descriptors -------------------------------------------------------

struct TypeDecl {
    const char* name;
    id* handle;
    const char* supertypes; // names separated by spaces; "CREATABLE" makes it creatable
};

// A kind mark ('S', 'E' or 'W') applies to the names that follow it.
struct SymbolDecl {
    char kind; // a mark when not 0
    const char* name;
    void (*store)(id symbol);
};

struct ModuleDescriptor {
    bool registered;
    const char* name;
    void (*implement)();
    void (*initialize)();
    const TypeDecl* types;
    size_t typeCount;
    const SymbolDecl* symbols;
    size_t symbolCount;
    Class* (*const* classes)();
    size_t classCount;
};

#define COHORT_SYMBOL_MARK(kind) ::cohort::SymbolDecl{kind, nullptr, nullptr}
#define COHORT_SYMBOL(var)                                                                         \
    ::cohort::SymbolDecl {                                                                         \
        0, #var, [](::cohort::id s) { var = static_cast<decltype(var)>(s); }                       \
    }

// Registers a module (the first registration of any module runs the
// bootstrap of the object foundation first).
void _obj_initModule(ModuleDescriptor* module);

// Binds a class to a type; only from a module's implement routine.
Class* setTypeImplemented(Class* aClass, id aType);

// The module whose implement routine is running, or null.
ProgramModule_c* moduleBeingInitialized();

// A registered type by name, or null.
Type_c* findType(const char* name);

// The class-lookup fallback start-up installs: a registered type's handle,
// else a class made at run time, else null.
id typeOrCreatedClassNamed(const char* name);
const std::vector<ProgramModule_c*>& allModules();

// The phase split of a class (from setTypeImplemented: of Customize_s).
void _obj_splitPhases(Class* aClass);

// Whether `c` is one of the five phase markers.
bool isPhaseMarker(const Class* c);

// The object foundation's bootstrap and module.
void _obj_bootstrap();
bool foundationReady();       // the bootstrap has completed
bool foundationBootstrapping(); // the bootstrap is running
extern ModuleDescriptor defobjModule;
extern ModuleDescriptor* collectionsModule; // set by the collections library
extern ModuleDescriptor* activityModule;    // set by the scheduling library
extern ModuleDescriptor* archiveModule;     // set by the archive library

// Phase markers.
extern Class *Creating, *Setting, *Using, *CreatingOnly, *UsingOnly;

// Zones made by the bootstrap.
extern Zone_c *bootstrapZone, *globalZone, *internalZone;
extern ComponentZone_c* scratchZone;

// Type handles of the object foundation (Zone names its class for C++).
extern id Serialization, DefinedObject, Customize, Create, Drop, Copy, GetName, GetOwner,
    SetInitialValue, Symbol, EventType, Warning, Error, DefinedClass, CreatedClass, BehaviorPhase,
    Arguments, Archiver, HDF5, HDF5CompoundType;
class Zone_c;
extern TypeHandle<Zone_c> Zone;

} // namespace cohort

// Zone_c complete wherever its typed handle is known.
#include "defobj/Zone.h"
