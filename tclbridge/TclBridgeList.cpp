/*
 * A growable array of object pointers with a message interface: each method is registered under a
 * message name so that scripts can send it through the bridge. Elements live in one heap array,
 * `dataPtr`, of capacity `maxElements`, and `numElements` of them are in use. Inserts and removes
 * go through `resize`, which grows or shrinks the array while keeping the used prefix. Lookups by
 * value ask each element `isEqual:`, while the list's own `isEqual:` compares element pointers.
 * The list never frees its elements unless `freeObjects` is sent.
 */
#include "tclbridge/TclBridgeList.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "defobj/ClassBuilder.h"
#include "defobj/Zone.h"

namespace cohort {

// Maps each message name a script can send to the member that answers it; a name ending in a colon
// takes one argument per colon, converted by the bridge.
COHORT_DEFINE_CLASS(TclBridgeList) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&TclBridgeList::newCount>("newCount:");
    c.method<&TclBridgeList::init>("init");
    c.method<&TclBridgeList::initCount>("initCount:");
    c.method<&TclBridgeList::count>("count");
    c.method<&TclBridgeList::capacity>("capacity");
    c.method<&TclBridgeList::objectAt>("objectAt:");
    c.method<&TclBridgeList::lastObject>("lastObject");
    c.method<&TclBridgeList::addObject>("addObject:");
    c.method<&TclBridgeList::insertObject_at>("insertObject:at:");
    c.method<&TclBridgeList::removeObjectAt>("removeObjectAt:");
    c.method<&TclBridgeList::removeLastObject>("removeLastObject");
    c.method<&TclBridgeList::replaceObjectAt_with>("replaceObjectAt:with:");
    c.method<&TclBridgeList::indexOf>("indexOf:");
    c.method<&TclBridgeList::addObjectIfAbsent>("addObjectIfAbsent:");
    c.method<&TclBridgeList::removeObject>("removeObject:");
    c.method<&TclBridgeList::replaceObject_with>("replaceObject:with:");
    c.method<&TclBridgeList::appendList>("appendList:");
    c.method<&TclBridgeList::empty>("empty");
    c.method<&TclBridgeList::isEqual>("isEqual:");
    c.method<&TclBridgeList::setAvailableCapacity>("setAvailableCapacity:");
    c.method<&TclBridgeList::makeObjectsPerform>("makeObjectsPerform:");
    c.method<&TclBridgeList::makeObjectsPerform_with>("makeObjectsPerform:with:");
    c.method<&TclBridgeList::shallowCopy>("shallowCopy");
    c.method<&TclBridgeList::deepen>("deepen");
    c.method<&TclBridgeList::freeObjects>("freeObjects");
    c.method<&TclBridgeList::free>("free");
    c.ivar<&TclBridgeList::dataPtr>("dataPtr");
    c.ivar<&TclBridgeList::numElements>("numElements");
    c.ivar<&TclBridgeList::maxElements>("maxElements");
}

// C++ callers use this to make a list of this exact class; `newCount:` makes one of whatever class
// receives the message.
TclBridgeList* TclBridgeList::make(unsigned capacity) {
    auto* list = static_cast<TclBridgeList*>(Object::alloc(classRecord()));
    list->initCount(capacity);
    return list;
}

id TclBridgeList::newCount(Class* self, unsigned capacity) {
    auto* list = static_cast<TclBridgeList*>(Object::alloc(self));
    return list->initCount(capacity);
}

// Plain `init` gives room for two elements.
id TclBridgeList::init() { return initCount(2); }

id TclBridgeList::initCount(unsigned capacity) {
    numElements = 0;
    resize(capacity);
    return this;
}

// Allocates a fresh zeroed array and copies the used prefix into it, so every caller must keep
// `capacity` at or above `numElements`. A capacity of 0 still gets one slot, but `maxElements`
// records 0, so the next insert grows it.
void TclBridgeList::resize(unsigned capacity) {
    // One slot at least, so that the array always exists.
    auto* data = static_cast<id*>(xcalloc(capacity ? capacity : 1, sizeof(id)));
    if (dataPtr) std::memcpy(data, dataPtr, numElements * sizeof(id));
    xfree(dataPtr);
    dataPtr = data;
    maxElements = capacity;
}

id TclBridgeList::addObject(id anObject) { return insertObject_at(anObject, numElements); }

// A null object or an index past the end is refused with nil; an index equal to the count appends.
// With 1 element and capacity 2: 1 + 1 >= 2, so the array grows to 4 before the tail is shifted
// right by one slot.
id TclBridgeList::insertObject_at(id anObject, unsigned index) {
    if (!anObject || index > numElements) return nullptr;
    // Grow before the element can overrun the array (a list made with
    // capacity 0 or 1 included).
    if (numElements + 1 >= maxElements) resize((numElements + 1) * 2);
    std::memmove(dataPtr + index + 1, dataPtr + index, (numElements - index) * sizeof(id));
    dataPtr[index] = anObject;
    ++numElements;
    return this;
}

// The vacated last slot is nulled, and the array halves once it is less than half full. With
// capacity 8 and 4 elements, removing one leaves 3 < 4, so the array shrinks to 4; 3 still fit.
id TclBridgeList::removeObjectAt(unsigned index) {
    if (index >= numElements) return nullptr;
    id removed = dataPtr[index];
    std::memmove(dataPtr + index, dataPtr + index + 1, (numElements - index - 1) * sizeof(id));
    --numElements;
    dataPtr[numElements] = nullptr;
    if (numElements < maxElements / 2) resize(maxElements / 2);
    return removed;
}

id TclBridgeList::removeLastObject() {
    return numElements ? removeObjectAt(numElements - 1) : nullptr;
}

id TclBridgeList::replaceObjectAt_with(unsigned index, id anObject) {
    if (!anObject || index >= numElements) return nullptr;
    id old = dataPtr[index];
    dataPtr[index] = anObject;
    return old;
}

// Finds a match by sending `isEqual:` to each element, so this is value equality as each element
// defines it, not pointer identity. The first match wins.
unsigned TclBridgeList::indexOf(id anObject) {
    for (unsigned i = 0; i < numElements; ++i)
        if (dataPtr[i]->perform_with(MSG("isEqual:"), anObject)) return i;
    return NotFound;
}

id TclBridgeList::addObjectIfAbsent(id anObject) {
    if (!anObject) return nullptr;
    if (indexOf(anObject) == NotFound) addObject(anObject);
    return this;
}

id TclBridgeList::removeObject(id anObject) {
    unsigned i = indexOf(anObject);
    return i == NotFound ? nullptr : removeObjectAt(i);
}

id TclBridgeList::replaceObject_with(id anObject, id newObject) {
    unsigned i = indexOf(anObject);
    return i == NotFound ? nullptr : replaceObjectAt_with(i, newObject);
}

id TclBridgeList::appendList(TclBridgeList* other) {
    // Counted first: appending a list to itself doubles it once.
    unsigned n = other ? other->numElements : 0;
    for (unsigned i = 0; i < n; ++i) addObject(other->dataPtr[i]);
    return this;
}

id TclBridgeList::empty() {
    if (numElements) std::memset(dataPtr, 0, numElements * sizeof(id));
    numElements = 0;
    return this;
}

// True only for another non-class instance of this class or a subclass with the same count and the
// very same element pointers in the same order.
bool TclBridgeList::isEqual(id other) const {
    if (!other || other->isClass() || !other->isKindOf(classRecord())) return false;
    auto* list = static_cast<TclBridgeList*>(other);
    if (list->numElements != numElements) return false;
    for (unsigned i = 0; i < numElements; ++i)
        if (list->dataPtr[i] != dataPtr[i]) return false;
    return true;
}

id TclBridgeList::setAvailableCapacity(unsigned capacity) {
    if (capacity <= numElements) return nullptr;
    resize(capacity);
    return this;
}

// Visits elements from last to first; the `i-- > 0` form also stops cleanly on an empty list.
id TclBridgeList::makeObjectsPerform(Sel message) {
    for (unsigned i = numElements; i-- > 0;) dataPtr[i]->perform(message);
    return this;
}

id TclBridgeList::makeObjectsPerform_with(Sel message, id argument) {
    for (unsigned i = numElements; i-- > 0;) dataPtr[i]->perform_with(message, argument);
    return this;
}

// Keeps the receiver's class and capacity; the copy holds the same element pointers, and the
// elements themselves are not copied.
id TclBridgeList::shallowCopy() {
    auto* copy = static_cast<TclBridgeList*>(Object::alloc(isa));
    copy->resize(maxElements);
    if (numElements) std::memcpy(copy->dataPtr, dataPtr, numElements * sizeof(id));
    copy->numElements = numElements;
    return copy;
}

// Replaces each element with its `deepCopy`. The old elements are not freed here, so they stay
// with any list that still shares them.
id TclBridgeList::deepen() {
    for (unsigned i = 0; i < numElements; ++i) dataPtr[i] = dataPtr[i]->deepCopy();
    return this;
}

id TclBridgeList::freeObjects() {
    // Empty first and free each element once: the list may hold itself or
    // an element twice.
    std::vector<id> elements(dataPtr, dataPtr + numElements);
    empty();
    // Seeding the set with the list itself keeps a list that contains itself from freeing itself.
    std::unordered_set<id> freed{this};
    for (id element : elements)
        if (element && freed.insert(element).second) element->free();
    return this;
}

// Releases only the array; the elements are left to their owners.
id TclBridgeList::free() {
    xfree(dataPtr);
    dataPtr = nullptr;
    return Object::free();
}

} // namespace cohort
