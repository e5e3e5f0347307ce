/*
 * Implements what every index shares. unusableReason refuses an index whose collection was
 * dropped. The class definition makes each move callable by message. Each move raises
 * SubclassMustImplement until a subclass overrides it. findNext and findPrev search with only
 * getLoc, next and prev, so they work for any index that implements those three.
 */
#include "collections/Index_any.h"

#include "defobj/TextCall.h"

#include "collections/CollectionsModule.h"

namespace cohort {

// isSameLiveObject, given the identity that setTraversed noted, tells the original collection
// apart from a later object at its address. An index with no collection goes on to the base check.
const char* Index_any::unusableReason() const {
    if (collection && !isSameLiveObject(collection, collectionIdentity))
        return "walks a collection that was dropped";
    return Object_s::unusableReason();
}

COHORT_DEFINE_CLASS(Index_any) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.method<&Index_any::getCollection>("getCollection");
    c.method<&Index_any::next>("next");
    c.method<&Index_any::prev>("prev");
    c.method<&Index_any::get>("get");
    c.method<&Index_any::put>("put:").nilOk(); // array slots hold nil
    c.method<&Index_any::remove>("remove");
    c.method<&Index_any::getLoc>("getLoc");
    c.method<&Index_any::setLoc>("setLoc:");
    c.method<&Index_any::getOffset>("getOffset");
    c.method<&Index_any::setOffset>("setOffset:");
    // nilOk lets a search for nil be asked by message.
    c.method<&Index_any::findNext>("findNext:").nilOk();
    c.method<&Index_any::findPrev>("findPrev:").nilOk();
    c.ivar<&Index_any::collection>("collection");
}

// Each raises from its own function, so that the report names it.
id Index_any::next() {
    RAISE(SubclassMustImplement, "next not implemented");
    return nullptr;
}
id Index_any::prev() {
    RAISE(SubclassMustImplement, "prev not implemented");
    return nullptr;
}
id Index_any::get() {
    RAISE(SubclassMustImplement, "get not implemented");
    return nullptr;
}
id Index_any::put(id) {
    RAISE(SubclassMustImplement, "put: not implemented");
    return nullptr;
}
id Index_any::remove() {
    RAISE(SubclassMustImplement, "remove not implemented");
    return nullptr;
}
id Index_any::getLoc() {
    RAISE(SubclassMustImplement, "getLoc not implemented");
    return nullptr;
}
void Index_any::setLoc(id) { RAISE(SubclassMustImplement, "setLoc: not implemented"); }
int Index_any::getOffset() {
    RAISE(SubclassMustImplement, "getOffset not implemented");
    return -1;
}
id Index_any::setOffset(int) {
    RAISE(SubclassMustImplement, "setOffset: not implemented");
    return nullptr;
}

// Searches forward from where the index stands, comparing by identity. On a match the index stays
// on that member; otherwise the search stops at End and answers nil.
id Index_any::findNext(id anObject) {
    for (;;) {
        if (getLoc() == End) return nullptr;
        id member = next();
        if (member == anObject) return member;
    }
}

// Mirrors findNext, going backward and stopping at Start.
id Index_any::findPrev(id anObject) {
    for (;;) {
        if (getLoc() == Start) return nullptr;
        id member = prev();
        if (member == anObject) return member;
    }
}

} // namespace cohort
