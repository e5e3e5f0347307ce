#include "collections/OrderedSet.h"

#include "collections/CollectionsModule.h"

namespace cohort {

COHORT_DEFINE_CLASS(OrderedSet_c) {
    c.creating();
    c.using_();
    c.method<&OrderedSet_c::add>("add:");
}

COHORT_DEFINE_CLASS(OrderedSetIndex_c) {}

id OrderedSet_c::createEnd() {
    // Without a member location the links would be written at an arbitrary
    // place inside every member.
    if (!hasMemberLoc())
        RAISE(SourceMessage, "> OrderedSet requires an IndexFromMemberLoc value\n");
    return List_any::createEnd();
}

id OrderedSet_c::add(id anObject) {
    checkLinksOf(anObject);
    addLast(anObject);
    return nullptr;
}

id OrderedSet_c::remove(id anObject) {
    // Straight through the member's links, as an index made on the member
    // would. Links are cleared when a member leaves, so a member that was
    // never added, or was removed already, is answered with nil.
    if (!anObject) return nullptr;
    MemberLinks* links = linksInMember(anObject, getIndexFromMemberLoc());
    if (!links->next) return nullptr;
    unlink(links);
    freeLinks(links);
    return anObject;
}

Class* OrderedSet_c::indexClass() { return OrderedSetIndex_c::classRecord(); }

} // namespace cohort
