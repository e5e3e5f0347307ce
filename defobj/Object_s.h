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

// A drop notification: called with the object being dropped, null, and the
// argument given at registration.
using RefFunction = void (*)(id object, id unused, void* argument);

// One registered reference: four words, the last two linking the list.
struct RefRecord {
    RefFunction function; // null: `argument` is a block to free at drop time
    void* argument;
    RefRecord* next;
    RefRecord* prev;
};

// An object's reference list; the zone word designates it while it exists.
struct RefList {
    Zone_c* zone;
    RefRecord* first;
    RefRecord* last;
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
        uintptr_t word = zbits & ~static_cast<uintptr_t>(ZoneBitMask);
        if (zbits & ZoneBitReferences) return reinterpret_cast<RefList*>(word)->zone;
        return reinterpret_cast<Zone_c*>(word);
    }
    void drop() override;
    // What drop would refuse now (the text after "cannot drop "), or null. A
    // zone asks each of its objects before it drops any of them.
    virtual const char* dropRefusal() const { return nullptr; }

    // Drop notifications, newest first; the record is the handle.
    RefRecord* addRef_withArgument(RefFunction function, void* argument);
    void removeRef(RefRecord* handle);
    // Removes the newest reference registered with `function` and
    // `argument`; false when there is none.
    bool removeRefTo(RefFunction function, void* argument);

    // The one display name an object may have (the first one given stays).
    void setDisplayName(const char* aName);
    // Calls the member call `call` (a MemberCall_c) on this object.
    void callWith(id call);
    const char* getDisplayName() const;

    // Debugging output on standard error.
    void xprint();
    void xprintid();
    void xfprint();
    void xfprintid();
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

    // Archive forms (see collections/LispIn.h and LispOut.h): hooks of the
    // builder and the writers of every object's make-instance form.
    id lispInCreate(id) { return this; }
    id hdf5InCreate(id) { return this; }
    void lispIn(id pairList);
    void lispOutShallow(id stream);
    void lispOutDeep(id stream);
    // A client of the archiver stores itself with putDeep:object: or
    // putShallow:object:; this one raises SubclassMustImplement.
    void updateArchiver(id anArchiver);

  private:
    RefList* refList() const {
        return reinterpret_cast<RefList*>(zbits & ~static_cast<uintptr_t>(ZoneBitMask));
    }
    void setRefList(RefList* list); // null: back to the plain zone word
    void notifyReferences(Zone_c* zone);
    void releaseReferenceBlocks(Zone_c* zone);
};

// "Class@0x..." for an object, "nil" for null; the buffer is reused by the
// next call.
const char* getObjectName(const Object* object);

// Turns the text of getObjectName back into the object: "Class@0x..." names
// a live object, "nil", "Nil" and "0x0" name null, and other text a class.
// Text that names nothing alive raises InvalidArgument.
id objectFromName(const char* text);

// The same decoding for text that may name nothing (typed by a user or sent
// by a script): never raises. Answers the object, or null; `recognized`
// tells a nil name (true) from text that names no live object or class.
id objectFromNameOrNull(const char* text, bool* recognized = nullptr);

// Marks `object` as named to text (getObjectName, a script's answer): its
// name then stands for it alone, not for a later object at its address.
void noteNamedToText(const Object* object);

// Whether `address` is a live object: a zone object not yet freed, a class
// record, a heap object. Never reads through it; constant time.
bool isLiveObject(const void* address);

// An object that keeps a pointer to another one for later takes the other's
// identity with it: the serial of the zone object at that address (0 for a
// class record or heap object, which are never freed and reused).
uint64_t liveIdentity(const void* address);

// Whether `address` still holds the very object whose identity was taken:
// false once it is freed, even when a newer object has since been made at
// the same address. A lookup and a compare; never reads through `address`.
bool isSameLiveObject(const void* address, uint64_t identity);

// Debugging routines, callable from a debugger or a script.
void xsetname(id object, const char* name);
void xprint(id object);
void xprintid(id object);
void xfprint(id object);
void xfprintid(id object);
void xexec(id object, const char* messageName);
void xfexec(id collection, const char* messageName);

// The stream debugging output goes to (standard error).
id debugStream();

// Appends `text` to a stream or string (anything that answers catC:).
void catC(id stream, const char* text);

// describe: for a finished object; the object line for one still being
// created (its own description would read state it does not have yet); a
// line saying so for one that was dropped.
// With `idOnly`, describeID: instead of describe:.
void describeMember(id object, id outputStream, bool idOnly = false);

// The object line of descriptions: "%p: %.64s" and the display name.
void describeObjectLine(id object, id outputStream);

} // namespace cohort
