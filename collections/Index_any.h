// Index_any: the base of every index (the object that walks a collection).
//
// An index stands at exactly one location (Start, End, Member or Removed).
// The moves are virtual so that collections can use any index through this
// base; Index_any itself implements only the searches.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

class Index_any : public Object_s {
    COHORT_CLASS(Index_any, Object_s)

    id collection = nullptr; // the collection being traversed
    uint64_t collectionIdentity = 0; // liveIdentity of `collection` when set

    // Sets the collection traversed, and remembers which object it is.
    void setTraversed(id aCollection) {
        collection = aCollection;
        collectionIdentity = liveIdentity(aCollection);
    }

    id getCollection() const { return collection; }

    virtual id next();
    virtual id prev();
    virtual id get();
    virtual id put(id anObject);
    virtual id remove();
    virtual id getLoc();
    virtual void setLoc(id locSymbol);
    virtual int getOffset();
    virtual id setOffset(int offset);

    // A walk guarded against removals (WalkGuard.h): `member` is leaving the
    // walked collection. True when the index keeps its own order and takes
    // note of it; most indexes answer false, and the guard notes it for
    // them.
    virtual bool memberUnlinked(id) { return false; }

    id findNext(id anObject);
    id findPrev(id anObject);

    // An index points into its collection's storage: it is done with when
    // the collection is dropped, whatever is made at its address later.
    const char* unusableReason() const override;
};

} // namespace cohort
