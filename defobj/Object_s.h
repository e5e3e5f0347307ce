// Object_s: the base class of every toolkit object.
//
// After the class reference comes the zone word: the owning zone with three
// flag bits in its low bits.
#pragma once

#include <cstdint>

#include "defobj/Class.h"

namespace cohort {

class Zone_c;
class Type_c;
class Symbol_c;

// Bits of the zone word.
enum ZoneBits : uintptr_t {
    ZoneBitComponent = 1,   // made by allocIVarsComponent:/copyIVarsComponent:
    ZoneBitReferences = 2,  // the word designates the reference list
    ZoneBitAllocations = 4, // drop maps over the object's own allocations
    ZoneBitMask = 7,
};

// What mapAllocations: reports each allocation through.
struct MapAllocations;
using MapAllocFunction = void (*)(MapAllocations* record, bool componentFlag);
struct MapAllocations {
    MapAllocFunction mapFunction;
    void* alloc;          // the allocation being reported
    Symbol_c* descriptor; // t_ByteArray, t_LeafObject or t_PopulationObject
    Zone_c* zone;
    size_t size = 0; // of a t_ByteArray block
};

// The release routine drop maps over an object's allocations with.
void _obj_dropAlloc(MapAllocations* record, bool componentFlag);

// Reports one allocation to the record's function.
void mapObject(MapAllocations* record, id object);           // a free-standing object
void mapComponent(MapAllocations* record, id object);        // a component allocation
void mapBlock(MapAllocations* record, void* block, size_t n); // a t_ByteArray block

class Object_s : public Object {
    COHORT_CLASS(Object_s, Object)

    uintptr_t zbits = 0;

    Zone_c* getZone() const {
        return reinterpret_cast<Zone_c*>(zbits & ~static_cast<uintptr_t>(ZoneBitMask));
    }
    virtual void drop();
    void dropAllocations(bool componentFlag);
    virtual void mapAllocations(MapAllocations* record);

    // Instance-level reflection.
    Type_c* getType() const;
    const char* getTypeName() const;

    // Names and descriptions.
    const char* getIdName() const;
    const char* getObjectName() const;
    int compare(id other) const;
    virtual void describe(id outputStream);
    virtual void describeID(id outputStream);

    // Root operations that would bypass zones are blocked.
    id free() override;
    id copy() override;
    id shallowCopy() override;
    id deepen() override;
    id deepCopy() override;
    static id alloc(Class* aClass);

    void doesNotRecognize(Sel message) override;
};

// "Class@0x..." for an object, "nil" for null; the buffer is reused by the
// next call.
const char* getObjectName(const Object* object);

// Appends `text` to a stream or string (anything that answers catC:).
void catC(id stream, const char* text);

// The object line of descriptions: "%p: %.64s" and the display name.
void describeObjectLine(id object, id outputStream);

} // namespace cohort
