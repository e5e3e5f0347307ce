/*
 * Keeps a set's members in a list that createEnd makes, and passes adding, removing, counting,
 * membership and walking to that list. A set index wraps an index on the same list and passes each
 * move or change on to it. A prototype being customized gets no list: createEnd instead arranges
 * for each later creation to copy the prototype and complete the copy. The archive form is read in
 * two passes: attribute keywords while creating, and member expressions once the set is in use.
 */
#include "collections/Set.h"

#include "collections/ArchiveExpressions.h"
#include "collections/CollectionsModule.h"
#include "collections/List.h"
#include "collections/ListIndex.h"
#include "collections/TypePredicates.h"

namespace cohort {

COHORT_DEFINE_CLASS(Set_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.creating();
    c.method<&Set_c::lispInCreate>("lispInCreate:");
    c.using_();
    c.method<&Set_c::lispIn>("lispIn:");
    c.method<&Set_c::lispOutDeep>("lispOutDeep:");
    c.method<&Set_c::lispOutShallow>("lispOutShallow:");
    c.method<&Set_c::add>("add:");
    c.method<&Set_c::at>("at:");
    c.method<&Set_c::replace>("replace:");
    c.method<&Set_c::at_memberSlot>("at:memberSlot:");
    c.method<&Set_c::createIndex_fromMember>("createIndex:fromMember:");
    c.method<&Set_c::mapAllocations>("mapAllocations:");
    c.ivar<&Set_c::list>("list");
}

COHORT_DEFINE_CLASS(SetIndex_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.method<&SetIndex_c::replace>("replace:");
    c.method<&SetIndex_c::mapAllocations>("mapAllocations:");
    c.ivar<&SetIndex_c::listIndex>("listIndex");
}

// ---- Set ------------------------------------------------------------------------------

void Set_c::makeMemberList() { list = cohort::create<List_any>(componentZoneOf(getZone())); }

// The customizing branch returns before any list exists, so the prototype itself holds no members.
id Set_c::createEnd() {
    if (isCustomizing()) {
        // Each creation copies this prototype and completes the copy.
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    // The list goes in the component zone of the set's zone, and the allocation bit records that
    // the set now owns a part for mapAllocations to report.
    makeMemberList();
    zbits |= ZoneBitAllocations;
    return CreateDrop_s::createEnd();
}

// Appends without checking whether the object is already present, so adding one object twice
// stores it twice and getCount counts both; the answer is always nil.
id Set_c::add(id anObject) {
    members()->addLast(anObject);
    return nullptr;
}

id Set_c::remove(id anObject) { return members()->remove(anObject); }
id Set_c::at(id anObject) { return members()->contains(anObject) ? anObject : nullptr; }
bool Set_c::contains(id anObject) { return members()->contains(anObject); }
unsigned Set_c::getCount() { return members()->getCount(); }

id Set_c::begin(id aZone) {
    // The index is allocated in aZone and its list index in aZone's component zone, so both parts
    // of the walk follow the zone the caller names.
    auto* index = static_cast<SetIndex_c*>(allocIn(aZone, SetIndex_c::classRecord()));
    index->setTraversed(this);
    index->listIndex = members()->begin(componentZoneOf(aZone));
    index->zbits |= ZoneBitAllocations;
    return index;
}

// The copy gets a fresh list and receives each member in list order, so it keeps the order but
// shares no list records with the original.
id Set_c::copy(id aZone) {
    auto* copy = static_cast<Set_c*>(allocIn(aZone, isa));
    copy->makeMemberList();
    copy->zbits |= ZoneBitAllocations;
    members()->forEachMember([&](id member) { copy->add(member); });
    return copy;
}

// This and the next two methods raise NotImplemented for every argument.
id Set_c::replace(id) {
    RAISE(NotImplemented, nullptr);
    return nullptr;
}

bool Set_c::at_memberSlot(id, id**) {
    RAISE(NotImplemented, nullptr);
    return false;
}

id Set_c::createIndex_fromMember(id, id) {
    RAISE(NotImplemented, nullptr);
    return nullptr;
}

// A customizing prototype never makes its list, so list can be nil here.
void Set_c::mapAllocations(MapAllocations* record) {
    if (list) mapComponent(record, list);
}

// ---- SetIndex -----------------------------------------------------------------------

id SetIndex_c::next() { return memberIndex()->next(); }
id SetIndex_c::prev() { return memberIndex()->prev(); }
id SetIndex_c::get() { return memberIndex()->get(); }
// replace: reaches the list index as a message sent by name, not as a direct call.
id SetIndex_c::replace(id anObject) { return memberIndex()->perform_with(MSG("replace:"), anObject); }
id SetIndex_c::remove() { return memberIndex()->remove(); }
id SetIndex_c::getLoc() { return memberIndex()->getLoc(); }
void SetIndex_c::setLoc(id locSymbol) { memberIndex()->setLoc(locSymbol); }
int SetIndex_c::getOffset() { return memberIndex()->getOffset(); }
id SetIndex_c::setOffset(int offset) { return memberIndex()->setOffset(offset); }

void SetIndex_c::mapAllocations(MapAllocations* record) {
    if (listIndex) mapComponent(record, listIndex);
}

// ---- Archive form --------------------------------------------------------------------

id Set_c::lispInCreate(id pairList) {
    // While creating, only keywords are read, each passed with the index to lispInOtherKeyword;
    // member items wait for lispIn.
    walkArchiveItems(pairList, [&](Index_any* index, id item) {
        if (keywordp(item)) lispInOtherKeyword(index, item);
    });
    return this;
}

void Set_c::lispIn(id pairList) {
    walkArchiveItems(pairList, [&](Index_any* index, id item) {
        // Keywords were handled in the creating pass, so the index only steps on one item; every
        // other item becomes a member made in the set's zone.
        if (keywordp(item))
            index->next();
        else
            add(lispInMember(getZone(), item));
    });
}

void Set_c::lispOutDeep(id outputStream) {
    // The empty closure adds nothing to the collection's common form, for both the deep and the
    // shallow writer.
    lispOutCollection(outputStream, MSG("lispOutDeep:"), [] {});
}
void Set_c::lispOutShallow(id outputStream) {
    lispOutCollection(outputStream, MSG("lispOutShallow:"), [] {});
}

} // namespace cohort
