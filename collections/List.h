// Lists: circular doubly linked sequences.
//
// List_any is what createBegin: on the List type makes; its createEnd turns
// the object, in place, into one of the two implementations:
// - List_linked keeps one small record {links, member} per member, a block
//   of the list's zone;
// - List_mlinks keeps the links inside the members, at the member location
//   (setIndexFromMemberLoc:), so adding and removing allocate nothing.
// Both add no fields, so the object keeps its address.
#pragma once

#include "collections/Collection_any.h"
#include "collections/MemberLinks.h"

namespace cohort {

class ListIndex_any;

// A link record of List_linked.
struct LinkedRecord {
    MemberLinks links;
    id member;
};

// Where each member of a list has its record, so that remove: finds a
// member without walking the list. A list makes one on the first remove:
// that would otherwise walk far, and keeps it up to date from then on (a
// list nobody removes from by member pays nothing). Open addressing with
// linear probing, deletion by shifting back. A member held more than once
// is marked, and remove: walks to its first place as before; nil members
// are not kept here.
struct MemberTable {
    struct Slot {
        id member;       // null: empty
        uintptr_t links; // a record of the member, with HeldTwice
    };
    // Set in `links` when more records than one hold the member.
    static constexpr uintptr_t HeldTwice = 1;
    uint32_t capacity; // a power of two
    uint32_t used;
    unsigned bits;
    Slot slots[1];

    static size_t bytesFor(uint32_t capacity) {
        return sizeof(MemberTable) + (capacity - 1) * sizeof(Slot);
    }
    size_t home(id member) const {
        return static_cast<size_t>(((reinterpret_cast<uintptr_t>(member) >> 3) *
                                    0x9E3779B97F4A7C15ull) >>
                                   (64 - bits));
    }
    Slot* find(id member) {
        for (size_t i = home(member); slots[i].member; i = (i + 1) & (capacity - 1))
            if (slots[i].member == member) return &slots[i];
        return nullptr;
    }
    // `member` is not in the table, and there is room.
    void insertNew(id member, MemberLinks* links) {
        size_t i = home(member);
        while (slots[i].member)
            i = (i + 1) & (capacity - 1);
        slots[i] = {member, reinterpret_cast<uintptr_t>(links)};
        ++used;
    }
    void erase(Slot* slot);
};

class List_any : public Collection_any {
    COHORT_CLASS(List_any, Collection_any)

    // The first member's record; while creating, the initial-value collection.
    MemberLinks* firstLink = nullptr;
    // Records unlinked so far: an index standing on a record can tell that it
    // may have gone since it last moved.
    uint32_t unlinkCount = 0;
    // Made by the first remove: of a list longer than a few members; a
    // block of the list's zone.
    MemberTable* memberTable = nullptr;

    // ---- Creating phase ----------------------------------------------------
    void setInitialValue(id initialValue) override;
    void setDequeOnly(bool dequeOnly);
    id createEnd() override;

    // Archive input at creation: the member location, an initial value and
    // the attributes.
    id lispInCreate(id pairList);

    // A creator's copy: records and member table of its own for the same
    // members (a member-linked list cannot share its members' links, so
    // its copy starts empty when they are taken).
    void ownCopiedParts() override;

    // ---- Both phases -------------------------------------------------------
    void setCountPerBlock(int countPerBlock);

    // ---- Using phase -------------------------------------------------------
    bool getDequeOnly() const { return bits & BitDequeOnly; }
    int getCountPerBlock();

    void addFirst(id anObject);
    void addLast(id anObject);
    // The same as sends by name reach them (scripts, probes, actions), and
    // the other insertions by name: a member-linked list (an archive can
    // make one of any class) takes only members that keep links where it
    // keeps them, or it would write its links into any object.
    void addFirstByName(id anObject);
    void addLastByName(id anObject);
    void checkLinksOf(id anObject);
    id removeFirst();
    id removeLast();

    id begin(id aZone) override;
    id _createIndex__forIndexSubclass(id aZone, Class* indexClass);
    id _createPermutedIndex__forIndexSubclass(id aZone, Class* indexClass);
    id createIndex_fromMember(id aZone, id anObject);
    id copy(id aZone) override;
    using Collection_any::copy;

    id atOffset(int offset) override;
    id atOffset_put(int offset, id anObject) override;
    id getFirst() override;
    id getLast() override;
    bool contains(id anObject) override;
    using Collection_any::remove;
    id remove(id anObject) override;
    void removeAll() override;
    void deleteAll() override;

    void describe(id outputStream) override;
    void mapAllocations(MapAllocations* record) override;
    // Archive form: the members' own forms, deep or shallow.
    void lispOutDeep(id outputStream);
    void lispOutShallow(id outputStream);
    // Adds the members of an archive form, each built in the list's zone.
    void lispIn(id pairList);

    // ---- For the indexes and the zones ---------------------------------------
    bool memberLinked() const { return hasMemberLoc(); }
    id memberOf(MemberLinks* links) const {
        if (memberLinked()) return memberAtLinks(links, getIndexFromMemberLoc());
        return reinterpret_cast<LinkedRecord*>(links)->member;
    }
    // A record for a new member: its own links, or a new block.
    MemberLinks* newLinks(id anObject);
    void freeLinks(MemberLinks* links);
    // Links `links` in before `at` (at the end when `at` is the first).
    void linkBefore(MemberLinks* links, MemberLinks* at);
    // Takes `links` out of the circle; count and first are kept right.
    void unlink(MemberLinks* links);
    // The member table: made from the members, told of one more, of one
    // fewer (`links`, still linked), emptied.
    MemberTable* makeMemberTable();
    void tableAdd(id member, MemberLinks* links);
    void tableRemove(id member, MemberLinks* links);
    void freeMemberTable();
    // The record `offset` members from the start (walking from the nearer
    // end); raises OffsetOutOfRange unless 0 <= offset < count.
    MemberLinks* linksAtOffset(int offset);
    // Puts `anObject` where the member of `links` was; answers the record now
    // at that place (the new member's own record in a member-linked list).
    MemberLinks* replaceMember(MemberLinks* links, id anObject);
    // The class of the indexes begin: makes.
    virtual Class* indexClass();

    // Calls f(member) for each member in order; f may remove the member it
    // is given (and nothing else).
    template <class F>
    void forEachMember(F&& f) {
        MemberLinks* links = firstLink;
        for (uint32_t n = count; n; --n) {
            MemberLinks* next = links->next;
            f(memberOf(links));
            links = next;
        }
    }

    void lispOut(id outputStream, Sel memberMessage);
    // The last step of createEnd: the allocation bit of a list that owns its
    // records, then the initial members, if any.
    id finishCreation(id initialValue);
};

class List_linked : public List_any {
    COHORT_CLASS(List_linked, List_any)
};

class List_mlinks : public List_any {
    COHORT_CLASS(List_mlinks, List_any)
};

} // namespace cohort
