/*
 * Moves an index along its list's circle of records, reading members through the list and leaving
 * all linking and unlinking to the list. Each move stores the list's unlinkCount through
 * sawUnlinks, and unusableReason compares against it, so an index standing on a record is refused
 * once the list unlinked anything after its last move. remove leaves the index at Removed, from
 * where next and prev go on; stepIndexBack puts an index in that same state before the list
 * unlinks the record under it.
 */
#include "collections/ListIndex.h"

#include "collections/CollectionsModule.h"

namespace cohort {

COHORT_DEFINE_CLASS(ListIndex_any) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.method<&ListIndex_any::replace>("replace:");
    c.method<&ListIndex_any::addAfter>("addAfter:");
    c.method<&ListIndex_any::addBefore>("addBefore:");
    c.ivar<&ListIndex_any::link>("link");
    c.ivar<&ListIndex_any::position>("position");
}
COHORT_DEFINE_CLASS(ListIndex_linked) {}
COHORT_DEFINE_CLASS(ListIndex_mlinks) {}

namespace {

// Moves along keep an unknown offset unknown.
int32_t stepped(int32_t position, int32_t by) {
    return position == ListIndex_any::Unrecorded ? position : position + by;
}

} // namespace

void ListIndex_any::startOn(List_any* aList) {
    setTraversed(aList);
    link = locLink(Start);
    position = 0;
    sawUnlinks();
}

const char* ListIndex_any::unusableReason() const {
    if (const char* why = Index_any::unusableReason()) return why;
    // Start, End and a removed first member (link Start, position -1) hold no record, so only an
    // index on a member or on a removed member's predecessor can be stale.
    bool onRecord = position != 0 && link != locLink(Start) && link != locLink(End);
    if (onRecord && list()->unlinkCount != unlinksSeen)
        return "stands where its list removed members since it last moved (begin a new walk)";
    return nullptr;
}

id ListIndex_any::next() {
    List_any* l = list();
    sawUnlinks();
    if (position == 0 && link == locLink(End)) RAISE(AlreadyAtEnd, nullptr);
    // At a member, the last one's next closes the circle back to the first: at position 3 of 3 the
    // index goes to End and answers nil.
    if (position > 0) {
        if (link->next == l->firstLink) {
            link = locLink(End);
            position = 0;
            return nullptr;
        }
        link = link->next;
        position = stepped(position, 1);
        return l->memberOf(link);
    }
    if (position < 0 && link != locLink(Start)) {
        // Continue from the removed member's predecessor: its successor now
        // has the position the removed member had.
        if (link->next == l->firstLink) {
            link = locLink(End);
            position = 0;
            return nullptr;
        }
        link = link->next;
        // E.g. the second member was removed (position -2, link on the first record): next reaches
        // the old third member, now second, at position 2.
        position = -position;
        return l->memberOf(link);
    }
    // At Start, or Removed where the first member was.
    if (!l->firstLink) {
        link = locLink(End);
        position = 0;
        return nullptr;
    }
    link = l->firstLink;
    position = 1;
    return l->memberOf(link);
}

id ListIndex_any::prev() {
    List_any* l = list();
    sawUnlinks();
    // From End, prev lands on the last member, whose position is the count; an empty list sends it
    // to Start.
    if (position == 0) {
        if (link == locLink(Start)) RAISE(AlreadyAtStart, nullptr);
        if (!l->firstLink) {
            link = locLink(Start);
            return nullptr;
        }
        link = l->firstLink->prev;
        position = static_cast<int32_t>(l->count);
        return l->memberOf(link);
    }
    if (position > 0) {
        if (link == l->firstLink) {
            link = locLink(Start);
            position = 0;
            return nullptr;
        }
        link = link->prev;
        position = stepped(position, -1);
        return l->memberOf(link);
    }
    // Removed.
    if (link == locLink(Start)) {
        position = 0;
        return nullptr;
    }
    // The held record sits one place before the removed member: position -3 gives 2, and
    // Unrecorded stays Unrecorded.
    position = stepped(-position, -1);
    return l->memberOf(link);
}

id ListIndex_any::get() { return position > 0 ? list()->memberOf(link) : nullptr; }

id ListIndex_any::put(id anObject) {
    if (position <= 0) RAISE(InvalidIndexLoc, nullptr);
    list()->checkLinksOf(anObject);
    id old = list()->memberOf(link);
    // In a member-linked list the new member brings its own record, so the index follows the
    // answered record instead of keeping the old one.
    link = list()->replaceMember(link, anObject);
    sawUnlinks();
    return old;
}

id ListIndex_any::remove() {
    if (position <= 0) RAISE(InvalidIndexLoc, nullptr);
    List_any* l = list();
    MemberLinks* removed = link;
    id member = l->memberOf(removed);
    // Decided before unlink, which moves firstLink off the removed record; sawUnlinks comes after
    // it so the index's own removal does not make it unusable.
    if (removed == l->firstLink) {
        link = locLink(Start);
        position = -1;
    } else {
        link = removed->prev;
        position = -position;
    }
    l->unlink(removed);
    l->freeLinks(removed);
    sawUnlinks();
    return member;
}

id ListIndex_any::getLoc() {
    if (position > 0) return Member;
    if (position < 0) return Removed;
    return reinterpret_cast<id>(link);
}

void ListIndex_any::setLoc(id locSymbol) {
    if (locSymbol != Start && locSymbol != End) RAISE(InvalidLocSymbol, nullptr);
    link = locLink(locSymbol);
    position = 0;
    sawUnlinks();
}

int ListIndex_any::getOffset() {
    return position > 0 && position != Unrecorded ? position - 1 : -1;
}

id ListIndex_any::setOffset(int offset) {
    link = list()->linksAtOffset(offset);
    position = offset + 1;
    sawUnlinks();
    return list()->memberOf(link);
}

void ListIndex_any::recordPosition() {
    if (position != Unrecorded && position != -Unrecorded) return;
    List_any* l = list();
    // At Removed the record held is the predecessor of the removed member.
    MemberLinks* at = link;
    int32_t n = 1;
    // Counting starts at 1 on the held record and adds one per step back to the first: on the
    // third record n is 3, so a member gets position 3, and at Removed, where the removed member
    // came after that record, position becomes -4.
    for (; at != l->firstLink; at = at->prev) ++n;
    position = position > 0 ? n : -(n + 1);
}

void ListIndex_any::addAfter(id anObject) {
    List_any* l = list();
    l->checkLinksOf(anObject);
    if (position > 0) {
        // The index keeps its record and position, as the new member comes after it; on the last
        // member, linkBefore on the first record puts it at the end.
        l->linkBefore(l->newLinks(anObject), link->next);
    } else if (position == 0 && link == locLink(Start)) {
        l->addFirst(anObject);
    } else {
        RAISE(InvalidIndexLoc, nullptr);
    }
}

void ListIndex_any::addBefore(id anObject) {
    List_any* l = list();
    l->checkLinksOf(anObject);
    if (position > 0) {
        MemberLinks* links = l->newLinks(anObject);
        l->linkBefore(links, link);
        // linkBefore on the first record puts the new one at the end of the circle, so the list's
        // start moves to it to make it first.
        if (link == l->firstLink) l->firstLink = links;
        position = stepped(position, 1);
    } else if (position == 0 && link == locLink(End)) {
        l->addLast(anObject);
    } else {
        RAISE(InvalidIndexLoc, nullptr);
    }
}

void stepIndexBack(ListIndex_any* index, MemberLinks* leaving) {
    if (index->position == 0 || index->link != leaving) return;
    // As remove would leave it: Removed, after the predecessor.
    int32_t at = index->position > 0 ? index->position : -index->position;
    if (leaving == index->list()->firstLink) {
        index->link = locLink(Start);
        index->position = -1;
    } else {
        index->link = leaving->prev;
        // At Removed, losing the predecessor moves the removed place down one: position -4 with
        // link on the third record becomes -3 with link on the second; from a member, position p
        // becomes -p, as remove leaves it.
        if (at != ListIndex_any::Unrecorded && index->position < 0) --at;
        index->position = -at;
    }
    // Moved off the leaving record: the unlink under way is one it has seen.
    index->sawUnlinks();
}

} // namespace cohort
