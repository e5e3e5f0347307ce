// TclBridgeList: a growable array of objects, kept by the interpreter
// wrappers (the process-wide list of interpreters) and answered to scripts
// as a Tcl list by the message "contents".
//
// A root object on the general heap: alloc, init (or initCount:), free.
#pragma once

#include "defobj/Object.h"

namespace cohort {

class TclBridgeList : public Object {
    COHORT_CLASS(TclBridgeList, Object)

    id* dataPtr = nullptr;
    unsigned numElements = 0;
    unsigned maxElements = 0; // the capacity

    // The index indexOf: answers when the object is not there.
    static constexpr unsigned NotFound = 0xffffffffu;

    // An empty list with capacity n (alloc + initCount:).
    static TclBridgeList* make(unsigned capacity = 2);
    static id newCount(Class* self, unsigned capacity);

    id init() override;
    id initCount(unsigned capacity);
    unsigned count() const { return numElements; }
    unsigned capacity() const { return maxElements; }

    id objectAt(unsigned index) const { return index < numElements ? dataPtr[index] : nullptr; }
    id lastObject() const { return numElements ? dataPtr[numElements - 1] : nullptr; }
    id addObject(id anObject);
    id insertObject_at(id anObject, unsigned index);
    id removeObjectAt(unsigned index);
    id removeLastObject();
    id replaceObjectAt_with(unsigned index, id anObject);
    unsigned indexOf(id anObject);
    id addObjectIfAbsent(id anObject);
    id removeObject(id anObject);
    id replaceObject_with(id anObject, id newObject);
    id appendList(TclBridgeList* other);
    id empty();
    bool isEqual(id other) const;
    id setAvailableCapacity(unsigned capacity);
    id makeObjectsPerform(Sel message);
    id makeObjectsPerform_with(Sel message, id argument);

    id shallowCopy() override;
    id deepen() override;
    id freeObjects();
    id free() override;

  private:
    void resize(unsigned capacity);
};

} // namespace cohort
