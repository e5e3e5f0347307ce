// The object foundation's module and the bootstrap that brings it up.
#include <cstring>
#include <new>

#include "defobj/Arguments.h"
#include "defobj/ClassBuilder.h"
#include "defobj/HDF5.h"
#include "defobj/Module.h"
#include "defobj/Symbol.h"
#include "defobj/Zone.h"

namespace cohort {

// bootstrapZone is built by hand. globalZone and internalZone are created from the zone type, and
// scratchZone is the component zone of a third zone created from it.
Zone_c *bootstrapZone, *globalZone, *internalZone;
ComponentZone_c* scratchZone;

// Brought up at the end of _obj_bootstrap only when set before it runs; otherwise they stay null.
ModuleDescriptor* collectionsModule;
ModuleDescriptor* activityModule;
ModuleDescriptor* archiveModule;

// Filled from defobjTypes by address when the module is set up; until then each is null.
id Serialization, DefinedObject, Customize, Create, Drop, Copy, GetName, GetOwner, SetInitialValue,
    Symbol, EventType, Warning, Error, DefinedClass, CreatedClass, BehaviorPhase, Arguments,
    Archiver, HDF5, HDF5CompoundType;
TypeHandle<Zone_c> Zone;

Warning_c *WarningMessage, *ResourceAvailability, *LibraryUsage, *DefaultAssumed,
    *ObsoleteFeature, *ObsoleteMessage;
Error_c *SourceMessage, *NotImplemented, *SubclassMustImplement, *InvalidCombination,
    *InvalidOperation, *InvalidArgument, *CreateSubclassing, *CreateUsage, *OutOfMemory,
    *InvalidAllocSize, *InternalError, *BlockedObjectAlloc, *BlockedObjectUsage,
    *ProtocolViolation, *LoadError, *SaveError;
Symbol_c *ReclaimImmediate, *ReclaimDeferred, *ReclaimFrontierInternal, *ReclaimInternal,
    *ReclaimFrontier, *t_ByteArray, *t_LeafObject, *t_PopulationObject;

namespace {

// Each record gives a type's name, the handle to fill, and a space-separated list of the types it
// builds on, with CREATABLE added to some. Every name in a list is declared earlier in the table.
// Zone passes its TypeHandle's handle field.
const TypeDecl defobjTypes[] = {
    {"Serialization", &Serialization, ""},
    {"DefinedObject", &DefinedObject, ""},
    {"Customize", &Customize, "DefinedObject"},
    {"Create", &Create, "Customize"},
    {"Drop", &Drop, "DefinedObject"},
    {"Copy", &Copy, "DefinedObject"},
    {"GetName", &GetName, "DefinedObject"},
    {"GetOwner", &GetOwner, "DefinedObject"},
    {"SetInitialValue", &SetInitialValue, "Create"},
    {"Symbol", &Symbol, "Create GetName CREATABLE"},
    {"EventType", &EventType, "Symbol CREATABLE"},
    {"Warning", &Warning, "EventType CREATABLE"},
    {"Error", &Error, "Warning CREATABLE"},
    {"Zone", &Zone.handle, "Create Drop CREATABLE"},
    {"DefinedClass", &DefinedClass, "DefinedObject GetName"},
    {"CreatedClass", &CreatedClass, "DefinedClass"},
    {"BehaviorPhase", &BehaviorPhase, "CreatedClass"},
    {"Arguments", &Arguments, "Create Drop CREATABLE"},
    {"Archiver", &Archiver, "Create Drop"},
    {"HDF5", &HDF5, "Create Drop"},
    {"HDF5CompoundType", &HDF5CompoundType, "Create Drop"},
};

// Each mark opens a group. The symbols after 'W' are Warning_c, after 'E' Error_c, and after 'S'
// Symbol_c, matching the types of the variables.
const SymbolDecl defobjSymbols[] = {
    COHORT_SYMBOL_MARK('W'),
    COHORT_SYMBOL(WarningMessage),
    COHORT_SYMBOL(ResourceAvailability),
    COHORT_SYMBOL(LibraryUsage),
    COHORT_SYMBOL(DefaultAssumed),
    COHORT_SYMBOL(ObsoleteFeature),
    COHORT_SYMBOL(ObsoleteMessage),
    COHORT_SYMBOL_MARK('E'),
    COHORT_SYMBOL(SourceMessage),
    COHORT_SYMBOL(NotImplemented),
    COHORT_SYMBOL(SubclassMustImplement),
    COHORT_SYMBOL(InvalidCombination),
    COHORT_SYMBOL(InvalidOperation),
    COHORT_SYMBOL(InvalidArgument),
    COHORT_SYMBOL(CreateSubclassing),
    COHORT_SYMBOL(CreateUsage),
    COHORT_SYMBOL(OutOfMemory),
    COHORT_SYMBOL(InvalidAllocSize),
    COHORT_SYMBOL(InternalError),
    COHORT_SYMBOL(BlockedObjectAlloc),
    COHORT_SYMBOL(BlockedObjectUsage),
    COHORT_SYMBOL(ProtocolViolation),
    COHORT_SYMBOL(LoadError),
    COHORT_SYMBOL(SaveError),
    COHORT_SYMBOL_MARK('S'),
    COHORT_SYMBOL(ReclaimImmediate),
    COHORT_SYMBOL(ReclaimDeferred),
    COHORT_SYMBOL(ReclaimFrontierInternal),
    COHORT_SYMBOL(ReclaimInternal),
    COHORT_SYMBOL(ReclaimFrontier),
    COHORT_SYMBOL(t_ByteArray),
    COHORT_SYMBOL(t_LeafObject),
    COHORT_SYMBOL(t_PopulationObject),
};

// Holds the functions that answer each class record, not the records themselves.
Class* (*const defobjClasses[])() = {
    &Object_s::classRecord,        &Customize_s::classRecord,     &CreateDrop_s::classRecord,
    &CreateDrop::classRecord,      &CreateBy_c::classRecord,      &Create_bycopy::classRecord,
    &Create_bysend::classRecord,   &Create_byboth::classRecord,   &Symbol_c::classRecord,
    &EventType_c::classRecord,     &Warning_c::classRecord,       &Error_c::classRecord,
    &Zone_c::classRecord,          &ComponentZone_c::classRecord, &Type_c::classRecord,
    &ProgramModule_c::classRecord, &Arguments_c::classRecord,     &HDF5_c::classRecord,
    &HDF5CompoundType_c::classRecord,
};

// Binds eight of the module's types to their classes. The other types declared above get no class
// here.
void defobjImplement() {
    setTypeImplemented(Zone_c::classRecord(), Zone);
    setTypeImplemented(Symbol_c::classRecord(), Symbol);
    setTypeImplemented(EventType_c::classRecord(), EventType);
    setTypeImplemented(Warning_c::classRecord(), Warning);
    setTypeImplemented(Error_c::classRecord(), Error);
    setTypeImplemented(Arguments_c::classRecord(), Arguments);
    setTypeImplemented(HDF5_c::classRecord(), HDF5);
    setTypeImplemented(HDF5CompoundType_c::classRecord(), HDF5CompoundType);
}

// Attaches report texts to error symbols, so it needs them to exist already. OutOfMemory's text
// holds a %0#8x format.
void defobjInitialize() {
    InvalidCombination->setMessageString(
        "> Customization messages sent to a type are incompatible with each other\n"
        "> or with other requirements of the type.\n");
    InvalidArgument->setMessageString("> Invalid argument value passed in call.\n");
    OutOfMemory->setMessageString(
        "> No more memory available from the system.  Value of sbrk: %0#8x\n");
    InvalidAllocSize->setMessageString(
        "> Requested allocation size must be at least one byte.\n"
        "> (Requested allocation size was zero.)\n");
    BlockedObjectAlloc->setMessageString(
        "> Requested operation is defined by the root object class but is blocked\n"
        "> from use because its default implementation bypasses the zone-based\n"
        "> allocation of the object foundation.\n"
        "> To create, copy or free an object, one of the messages create:,\n"
        "> createBegin:/End, drop, or copy: must be used instead of the blocked\n"
        "> operation.\n");
    BlockedObjectUsage->setMessageString(
        "> Requested operation is defined by the root object class but is blocked\n"
        "> from use because it is not part of the public view of the object\n"
        "> foundation.\n"
        "> Its use would bypass the creation protocol, the zones or the reflection\n"
        "> that the objects of the toolkit rely on.\n"
        "> Use the messages of the object foundation's own types, such as getClass,\n"
        "> respondsTo:, perform: or describe:, instead.\n");
    ProtocolViolation->setMessageString(
        "> This object does not comply with an expected protocol\n");
}

// The record comes from the bootstrap zone and gets the root metaclass as its isa. It is not
// entered in the class registry, but its constructor still adds it to the class record set.
Class* makeMarker(const char* name) {
    auto* marker = new (bootstrapZone->alloc(sizeof(Class))) Class;
    marker->isa = Object::classRecord()->meta();
    marker->name = name;
    marker->info = ClassIsCreated | ClassIsPhase;
    return marker;
}

} // namespace

// std::size keeps each count in step with its table when entries are added or removed.
ModuleDescriptor defobjModule = {
    false,
    "defobj",
    &defobjImplement,
    &defobjInitialize,
    defobjTypes,
    std::size(defobjTypes),
    defobjSymbols,
    std::size(defobjSymbols),
    defobjClasses,
    std::size(defobjClasses),
};

namespace {
// bootstrapping guards against a nested call while the bootstrap is running; bootstrapped makes
// later calls do nothing.
bool bootstrapping = false;
bool bootstrapped = false;
} // namespace

bool foundationBootstrapping() { return bootstrapping; }
bool foundationReady() { return bootstrapped; }

// The order matters. The zone comes first, then the phase markers, then the phases needed to make
// symbols, then the module, and only then the zones that need the Zone type.
void _obj_bootstrap() {
    if (bootstrapped || bootstrapping) return;
    bootstrapping = true;

    // The first zone is made by hand: the zone type cannot create yet.
    Class* zoneClass = Zone_c::classRecord();
    // xcalloc gives zeroed memory before the class's construct runs. isa is set afterwards, so
    // construct cannot leave another value there.
    void* memory = xcalloc(1, static_cast<size_t>(zoneClass->instanceSize));
    zoneClass->construct(memory);
    bootstrapZone = static_cast<Zone_c*>(static_cast<Object*>(memory));
    bootstrapZone->isa = zoneClass;

    // The markers are allocated from bootstrapZone, so it must exist before them.
    Creating = makeMarker("Creating");
    Setting = makeMarker("Setting");
    Using = makeMarker("Using");
    CreatingOnly = makeMarker("CreatingOnly");
    UsingOnly = makeMarker("Using");

    // What making symbols needs, before the module that declares them.
    for (Class* c : {CreateDrop_s::classRecord(), Customize_s::classRecord(),
                     EventType_c::classRecord(), Symbol_c::classRecord(),
                     Warning_c::classRecord(), Error_c::classRecord()})
        _obj_splitPhases(c);
    // The module's symbol table creates Symbol, Warning and Error objects. These handles must
    // point at creating phases before _obj_initModule reads that table.
    Symbol = Symbol_c::classRecord()->creatingPhase;
    Warning = Warning_c::classRecord()->creatingPhase;
    Error = Error_c::classRecord()->creatingPhase;

    _obj_initModule(&defobjModule);

    // Zone has a class only after defobjImplement has run inside _obj_initModule.
    Class* zoneType = static_cast<Class*>(Zone);
    globalZone = static_cast<Zone_c*>(CreateDrop_s::create(zoneType, bootstrapZone));
    internalZone = static_cast<Zone_c*>(CreateDrop_s::create(zoneType, bootstrapZone));
    auto* scratchBase = static_cast<Zone_c*>(CreateDrop_s::create(zoneType, bootstrapZone));
    // The third zone is kept only through its component zone.
    scratchZone = scratchBase->getComponentZone();

    // The flags switch before the other modules start, so foundationReady() is already true for
    // them.
    bootstrapping = false;
    bootstrapped = true;
    if (collectionsModule) _obj_initModule(collectionsModule);
    // The archiver's type is the foundation's; its class is the archive's.
    if (archiveModule) _obj_initModule(archiveModule);
}

} // namespace cohort
