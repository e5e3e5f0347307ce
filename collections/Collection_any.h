// Collection_any: what every collection shares.
//
// Concrete collections (lists, arrays, maps, sets and, in the scheduler,
// compound actions) derive from it. The generic operations here walk the
// collection with an index made by begin: in scratchZone, so a subclass only
// has to supply begin: and its index; subclasses with cheaper access
// override the generic ones.
#pragma once

#include <cstdint>
#include <vector>

#include "defobj/defobj.h"

namespace cohort {

class Index_any;

// Option bits of Collection_any::bits that the collections set.
enum CollectionBits : uint32_t {
    BitReplaceOnly = 0x02,
    BitDequeOnly = 0x04, // lists
    BitIndexFromMemberLoc = 0x10,
    BitInitialValueSet = 0x80, // lists and arrays
};

// The member location is packed into the top twelve bits of `bits`, biased
// so that the whole allowed range fits.
constexpr int MemberLocMin = -2044;
constexpr int MemberLocMax = 2048;
constexpr unsigned MemberLocShift = 20;

class Collection_any : public CreateDrop_s {
    COHORT_CLASS(Collection_any, CreateDrop_s)

    uint32_t count = 0; // number of members
    uint32_t bits = 0;  // CollectionBits and the member location

    // ---- Creating phase ----------------------------------------------------
    void setReplaceOnly(bool replaceOnly);
    void setIndexFromMemberLoc(int byteOffset);
    virtual void setInitialValue(id initialValue);

    // ---- Using phase -------------------------------------------------------
    bool getReplaceOnly() const { return bits & BitReplaceOnly; }
    int getIndexFromMemberLoc() const {
        return static_cast<int>(bits >> MemberLocShift) + MemberLocMin;
    }
    bool hasMemberLoc() const { return bits & BitIndexFromMemberLoc; }
    virtual unsigned getCount();

    virtual id begin(id aZone);
    // A PermutedIndex_c over this collection, made through its type by message.
    id beginPermuted(id aZone);
    using Object_s::copy;
    virtual id copy(id aZone);

  protected:
    // deleteAll's two halves: the members, checked, before anything is
    // removed; then their drop once they are out.
    std::vector<id> membersToDelete();
    void dropDeleted(const std::vector<id>& members);

  public:
    virtual id atOffset(int offset);
    virtual id atOffset_put(int offset, id anObject);
    virtual id getFirst();
    virtual id getLast();

    virtual bool contains(id anObject);
    virtual id remove(id anObject);
    virtual void removeAll();
    virtual void deleteAll();

    void forEach(Sel message);
    void forEach_(Sel message, id a);
    void forEach__(Sel message, id a, id b);
    void forEach___(Sel message, id a, id b, id c);
    virtual bool allSameClass();

    void describe(id outputStream) override;
    void describeForEach(id outputStream);
    void describeForEachID(id outputStream);

    // Archive attribute of every collection: " #:replace-only #t".
    void _lispOutAttr_(id outputStream);
    // "(make-instance 'Type" and each member's form (" nil" for none), the
    // attributes, what `extra` writes, then ")".
    template <class Extra>
    void lispOutCollection(id outputStream, Sel memberMessage, Extra&& extra);
    // Reads the attribute at the keyword where `index` stands; answers
    // whether the keyword was one of the attributes.
    bool _lispInAttr_(id index);
    // Reads a keyword at creation that is not the collection's own: an
    // attribute, or "unknown keyword".
    void lispInOtherKeyword(Index_any* index, id keyword);

    // ---- Shared by subclasses ----------------------------------------------
    // An index from begin: in scratchZone standing at `offset`; raises
    // OffsetOutOfRange unless 0 <= offset < count. The caller drops it.
    Index_any* indexAtOffset(int offset);

    // Calls f(member) for each member in traversal order, through a
    // begin: index in scratchZone.
    template <class F> void walkMembers(F&& f);
};

// Walks the items of an archive pair list: f(index, item) for each, where f
// reads what follows a keyword through the index itself.
template <class F> void walkArchiveItems(id pairList, F&& f);

// The archive form of a member or a key, built in `aZone`.
id lispInMember(id aZone, id expression);

// The component zone of a zone (itself for a component zone or a zone that
// was never completed), where collections put their internal objects.
id componentZoneOf(id aZone);

// The zone a collection was created in, as a full zone.
Zone_c* zoneOf(const Object_s* object);

} // namespace cohort

#include "collections/Index_any.h"
#include "defobj/LispOut.h"

namespace cohort {

template <class F> void walkArchiveItems(id pairList, F&& f) {
    // Only an index is walked: a probe map being customized answers nil.
    bool walkable = pairList && pairList->respondsTo(MSG("begin:"));
    auto* index = walkable
                      ? dynamic_cast<Index_any*>(pairList->perform_with(MSG("begin:"), scratchZone))
                      : nullptr;
    if (!index) {
        RAISE(InvalidArgument, "> archive pair list is not a list\n");
        return;
    }
    for (id item; (item = index->next());)
        f(index, item);
    index->drop();
}

template <class Extra>
void Collection_any::lispOutCollection(id outputStream, Sel memberMessage, Extra&& extra) {
    ArchiveWriteGuard guard(this);
    catC(outputStream, "(make-instance '");
    catC(outputStream, getTypeName());
    walkMembers([&](id member) {
        // A member text dropped while the collection still lists it is
        // refused, not read.
        if (member && !isLiveObject(member)) refuseDroppedMember(this);
        if (member)
            member->perform_with(memberMessage, outputStream);
        else
            catC(outputStream, " nil");
    });
    _lispOutAttr_(outputStream);
    extra();
    catC(outputStream, ")");
}

template <class F> void Collection_any::walkMembers(F&& f) {
    auto* index = static_cast<Index_any*>(begin(scratchZone));
    for (id member; (member = index->next());)
        f(member);
    index->drop();
}

} // namespace cohort
