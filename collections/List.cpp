/*
 * Keeps a circular doubly linked list whose links sit either in records the list allocates from
 * its zone (each record holding a member and its links) or inside the members themselves, at the
 * offset set by setIndexFromMemberLoc. While creating, setters fill the object's fields and
 * createEnd rebuilds it in place as List_linked or List_mlinks, or lets a subclass keep its class,
 * before finishCreation adds any initial members. linkBefore, unlink and replaceMember are the
 * only places the circle changes, and each of them keeps an optional hash table of members in
 * step, which remove builds for long lists. The file also reads and writes the list's archive form
 * and installs the list operations that zones use for their populations.
 */
#include "collections/List.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "collections/ArchiveExpressions.h"
#include "collections/CollectionsModule.h"
#include "collections/LispIn.h"
#include "collections/ListIndex.h"
#include "collections/TypePredicates.h"
#include "collections/WalkGuard.h"
#include "defobj/ArchiveError.h"
#include "defobj/LispOut.h"
#include "defobj/TextCall.h"

namespace cohort {

COHORT_DEFINE_CLASS(List_any) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.creating();
    c.method<&List_any::setDequeOnly>("setDequeOnly:");
    c.method<&List_any::lispInCreate>("lispInCreate:");
    c.setting();
    c.method<&List_any::setCountPerBlock>("setCountPerBlock:");
    c.using_();
    c.method<&List_any::getDequeOnly>("getDequeOnly");
    c.method<&List_any::getCountPerBlock>("getCountPerBlock");
    // The by-name variants check a member's links before adding it, so text cannot link an object
    // that lacks links at the list's offset.
    c.method<&List_any::addFirstByName>("addFirst:");
    c.method<&List_any::addLastByName>("addLast:");
    c.method<&List_any::removeFirst>("removeFirst");
    c.method<&List_any::removeLast>("removeLast");
    c.method<&List_any::_createIndex__forIndexSubclass>("_createIndex_:forIndexSubclass:");
    c.method<&List_any::_createPermutedIndex__forIndexSubclass>(
        "_createPermutedIndex_:forIndexSubclass:");
    c.method<&List_any::createIndex_fromMember>("createIndex:fromMember:");
    c.method<&List_any::mapAllocations>("mapAllocations:");
    c.method<&List_any::lispOutDeep>("lispOutDeep:");
    c.method<&List_any::lispOutShallow>("lispOutShallow:");
    c.method<&List_any::lispIn>("lispIn:");
    c.ivar<&List_any::firstLink>("firstLink");
}

// The implementations have no creating phase: createEnd of List_any moves
// the object straight into one of them.
COHORT_DEFINE_CLASS(List_linked) {
    c.usingOnly();
}
COHORT_DEFINE_CLASS(List_mlinks) {
    c.usingOnly();
}

// ---- Creating -------------------------------------------------------------------

void List_any::setInitialValue(id initialValue) {
    // Until createEnd the head field holds the initial value, not a link; createEnd reads it back
    // and clears it.
    firstLink = reinterpret_cast<MemberLinks*>(initialValue);
    // The bit tells a set initial value apart from an unset one, since the stored value alone
    // cannot show this.
    bits |= BitInitialValueSet;
}

void List_any::setDequeOnly(bool dequeOnly) {
    if (dequeOnly)
        bits |= BitDequeOnly;
    else
        bits &= ~static_cast<uint32_t>(BitDequeOnly);
}

void List_any::setCountPerBlock(int) {
    RAISE(NotImplemented, nullptr);
}

int List_any::getCountPerBlock() {
    RAISE(NotImplemented, nullptr);
    return 0;
}

namespace {

// Rebuilds the creation object as an object of `implementation` at the same
// address, keeping its fields; the C++ type (and so the virtual functions)
// change with the class. Both implementations add no fields to List_any.
List_any* becomeImplementation(List_any* self, Class* implementation) {
    // The rebuilt object must fit exactly in the storage of the old one.
    static_assert(sizeof(List_linked) == sizeof(List_any) &&
                  sizeof(List_mlinks) == sizeof(List_any));
    // The fields are saved before the destructor runs, because constructing the new object sets
    // them afresh.
    const uintptr_t zbits = self->zbits;
    const uint32_t count = self->count, bits = self->bits;
    MemberLinks* first = self->firstLink;
    MemberTable* table = self->memberTable;
    void* memory = static_cast<Object*>(self);
    self->~List_any();
    implementation->construct(memory);
    // The new object was built in the old one's storage, so it is reached through std::launder
    // rather than the old pointer.
    auto* list = std::launder(reinterpret_cast<List_any*>(memory));
    // Setting isa makes message dispatch use the implementation class from now on.
    list->isa = implementation->handle();
    list->zbits = zbits;
    list->count = count;
    list->bits = bits;
    list->firstLink = first;
    list->memberTable = table;
    return list;
}

} // namespace

id List_any::createEnd() {
    const bool initial = bits & BitInitialValueSet;
    // A member-linked list stores its links inside members and cannot take an initial value.
    if (initial && hasMemberLoc())
        RAISE(InvalidCombination,
              "> cannot specify an initial value with IndexFromMemberLoc option\n");
    if (initial && isCustomizing()) {
        // Each creation copies this prototype and completes the copy, which
        // then takes the initial members.
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    // The initial value is taken out before firstLink becomes the head of the circle.
    id source = initial ? reinterpret_cast<id>(firstLink) : nullptr;
    firstLink = nullptr;

    List_any* list = this;
    // Only a plain List_any changes class: a list with a member offset becomes List_mlinks, and
    // any other becomes List_linked.
    if (isa->compiledClass() == List_any::classRecord()) {
        if (isCustomizing()) _setCreateByCopy_();
        list = becomeImplementation(this, hasMemberLoc() ? List_mlinks::classRecord()
                                                         : List_linked::classRecord());
    } else {
        // A subclass (an ordered set, a program's list) keeps its class.
        CreateDrop_s::createEnd();
    }
    // Creation ends through the rebuilt object's pointer, not this.
    return list->finishCreation(source);
}

id List_any::finishCreation(id initialValue) {
    // A list of records owns them; drop releases them through mapAllocations:.
    if (!memberLinked()) zbits |= ZoneBitAllocations;
    // The initial value may be any object answering begin:; its members are appended in order
    // through an index made in scratchZone and dropped afterwards.
    if (initialValue) {
        auto* index =
            static_cast<Index_any*>(initialValue->perform_with(MSG("begin:"), scratchZone));
        for (id member; (member = index->next());)
            addLast(member);
        index->drop();
    }
    return this;
}

// ---- Records -----------------------------------------------------------------------

MemberLinks* List_any::newLinks(id anObject) {
    // A member-linked list uses the links inside the member itself; otherwise a record holding the
    // member is allocated, and its links field is returned.
    if (memberLinked()) return linksInMember(anObject, getIndexFromMemberLoc());
    auto* record = static_cast<LinkedRecord*>(getZone()->allocPartBlock(sizeof(LinkedRecord)));
    record->member = anObject;
    // Its drop releases the records, however it was made (an implementation
    // class begun by customizeBegin: is used without its createEnd).
    zbits |= ZoneBitAllocations;
    return &record->links;
}

// Member storage is never freed here: its links are only cleared. A record is freed with the same
// size it was allocated with.
void List_any::freeLinks(MemberLinks* links) {
    if (memberLinked())
        links->next = links->prev = nullptr;
    else
        getZone()->freePartBlock(links, sizeof(LinkedRecord));
}

void List_any::linkBefore(MemberLinks* links, MemberLinks* at) {
    // An empty list becomes a circle of one, and at is not used.
    if (!firstLink) {
        links->next = links->prev = links;
        firstLink = links;
    } else {
        // Inserting before at puts the record just behind it in the circle. With A first and B
        // last, linkBefore(C, A) gives C.prev = B and B.next = C, so the order becomes A, B, C.
        links->next = at;
        links->prev = at->prev;
        at->prev->next = links;
        at->prev = links;
    }
    ++count;
    if (memberTable) [[unlikely]]
        tableAdd(memberOf(links), links);
}

void List_any::unlink(MemberLinks* links) {
    // The bump lets indexes standing on a record see that the circle changed; guarded walks are
    // told before the links change.
    ++unlinkCount;
    if (guardedWalks) [[unlikely]]
        walksSeeUnlink(this, links);
    if (memberTable) [[unlikely]]
        tableRemove(memberOf(links), links);
    // A record that points to itself is the only one, so the list becomes empty.
    if (links->next == links) {
        firstLink = nullptr;
    } else {
        links->prev->next = links->next;
        links->next->prev = links->prev;
        if (firstLink == links) firstLink = links->next;
    }
    // The record is left allocated: callers read its member and then free it.
    --count;
}

MemberLinks* List_any::linksAtOffset(int offset) {
    if (offset < 0 || static_cast<uint32_t>(offset) >= count) RAISE(OffsetOutOfRange, nullptr);
    MemberLinks* links = firstLink;
    // The walk starts from the nearer end. With 10 members, offset 5 takes five steps forward,
    // while offset 7 takes three steps back from the first record (9, 8, 7).
    if (static_cast<uint32_t>(offset) <= count / 2) {
        for (int i = 0; i < offset; ++i)
            links = links->next;
    } else {
        for (uint32_t i = count; i > static_cast<uint32_t>(offset); --i)
            links = links->prev;
    }
    return links;
}

MemberLinks* List_any::replaceMember(MemberLinks* links, id anObject) {
    // A record keeps its place and only its member changes, so the table entry moves to the new
    // member.
    if (!memberLinked()) {
        auto* record = reinterpret_cast<LinkedRecord*>(links);
        if (memberTable) [[unlikely]]
            tableRemove(record->member, links);
        record->member = anObject;
        if (memberTable) [[unlikely]]
            tableAdd(anObject, links);
        return links;
    }
    // The new member's own record takes over the old one's neighbours.
    MemberLinks* fresh = linksInMember(anObject, getIndexFromMemberLoc());
    // Putting a member into its own place changes nothing.
    if (fresh == links) return links;
    // The old record leaves the circle: indexes standing on it can tell, as
    // after an unlink, and guarded walks move onto the new one.
    ++unlinkCount;
    if (guardedWalks) [[unlikely]]
        walksSeeReplace(this, links, fresh);
    if (links->next == links) {
        fresh->next = fresh->prev = fresh;
    } else {
        fresh->next = links->next;
        fresh->prev = links->prev;
        links->prev->next = fresh;
        links->next->prev = fresh;
    }
    // The old member leaves the table while its record still points at its neighbours, because
    // tableRemove's walk may start from it when it is first.
    if (memberTable) [[unlikely]]
        tableRemove(memberOf(links), links);
    if (firstLink == links) firstLink = fresh;
    links->next = links->prev = nullptr;
    if (memberTable) [[unlikely]]
        tableAdd(anObject, fresh);
    return fresh;
}

// ---- The member table -------------------------------------------------------------------

namespace {

// Lists this short are walked: a walk of a few records costs less than a table.
constexpr uint32_t TableFrom = 8;

} // namespace

void MemberTable::erase(Slot* slot) {
    // Capacity is a power of two, so masking wraps the probe. The loop shifts entries back until
    // it reaches an empty slot. With capacity 16 and a hole at 3, an entry at 5 whose home is 2
    // moves to 3, and one whose home is 4 stays.
    const size_t mask = capacity - 1;
    size_t hole = static_cast<size_t>(slot - slots);
    for (size_t j = (hole + 1) & mask; slots[j].member; j = (j + 1) & mask) {
        // An entry moves into the hole when the hole lies between its home
        // and where it is: a search for it still passes the hole.
        size_t h = home(slots[j].member);
        if (((j - h) & mask) >= ((j - hole) & mask)) {
            slots[hole] = slots[j];
            hole = j;
        }
    }
    slots[hole].member = nullptr;
    --used;
}

namespace {

MemberTable* newTable(Zone_c* zone, uint32_t capacity) {
    size_t bytes = MemberTable::bytesFor(capacity);
    // Zeroed memory leaves every slot empty and used at 0.
    auto* table = static_cast<MemberTable*>(std::memset(zone->allocBlock(bytes), 0, bytes));
    table->capacity = capacity;
    // bits ends as the smallest value with 1 << bits at least capacity, so 16 gives 4.
    while ((uint32_t{1} << table->bits) < capacity)
        ++table->bits;
    return table;
}

// A copy of `table` with room for `capacity` slots.
MemberTable* regrown(Zone_c* zone, MemberTable* table, uint32_t capacity) {
    // Each occupied slot, with its links and HeldTwice flag, is probed into the new table, and the
    // old table is freed.
    MemberTable* bigger = newTable(zone, capacity);
    for (uint32_t i = 0; i < table->capacity; ++i) {
        const MemberTable::Slot& s = table->slots[i];
        if (!s.member) continue;
        size_t j = bigger->home(s.member);
        while (bigger->slots[j].member)
            j = (j + 1) & (bigger->capacity - 1);
        bigger->slots[j] = s;
        ++bigger->used;
    }
    zone->freeBlock_blockSize(table, MemberTable::bytesFor(table->capacity));
    return bigger;
}

} // namespace

MemberTable* List_any::makeMemberTable() {
    // The capacity starts at 16 and doubles until it reaches at least 2 * count + 2, so the table
    // starts at most half full. For 20 members the bound is 42, giving 64.
    uint32_t capacity = 16;
    while (capacity < 2 * count + 2)
        capacity *= 2;
    memberTable = newTable(getZone(), capacity);
    // Its drop releases the table.
    zbits |= ZoneBitAllocations;
    MemberLinks* links = firstLink;
    for (uint32_t n = count; n; --n, links = links->next) {
        id member = memberOf(links);
        // Nil members are never entered in the table; contains and remove walk the list for nil.
        if (!member) continue;
        // A member seen again keeps the entry for its first record and is flagged as held more
        // than once.
        if (MemberTable::Slot* s = memberTable->find(member))
            s->links |= MemberTable::HeldTwice;
        else
            memberTable->insertNew(member, links);
    }
    return memberTable;
}

void List_any::tableAdd(id member, MemberLinks* links) {
    if (!member) return;
    if (MemberTable::Slot* s = memberTable->find(member)) {
        s->links |= MemberTable::HeldTwice;
        return;
    }
    // The table doubles before an insert would leave it more than half full. With capacity 16 and
    // 8 entries in use, 9 * 2 > 16, so it grows to 32.
    if ((memberTable->used + 1) * 2 > memberTable->capacity)
        memberTable = regrown(getZone(), memberTable, memberTable->capacity * 2);
    memberTable->insertNew(member, links);
}

void List_any::tableRemove(id member, MemberLinks* links) {
    if (!member) return;
    MemberTable::Slot* s = memberTable->find(member);
    if (!s) return;
    if (!(s->links & MemberTable::HeldTwice)) {
        memberTable->erase(s);
        return;
    }
    // Held more than once: the table keeps another of its records, and
    // whether there are more.
    MemberLinks* other = nullptr;
    bool more = false;
    MemberLinks* at = firstLink;
    // The walk stops once a second record besides the one leaving is found. For a member held at
    // records r1, r2 and r3, removing r1 points the slot at r2 and keeps the flag.
    for (uint32_t n = count; n && !more; --n, at = at->next) {
        if (at == links || memberOf(at) != member) continue;
        more = other != nullptr;
        if (!other) other = at;
    }
    if (!other) {
        memberTable->erase(s);
        return;
    }
    s->links = reinterpret_cast<uintptr_t>(other) | (more ? MemberTable::HeldTwice : 0);
}

void List_any::freeMemberTable() {
    if (!memberTable) return;
    getZone()->freeBlock_blockSize(memberTable, MemberTable::bytesFor(memberTable->capacity));
    memberTable = nullptr;
}

// ---- Using ---------------------------------------------------------------------------

void List_any::addFirst(id anObject) {
    // linkBefore places the new record last in the circle; making it firstLink turns it into the
    // first.
    MemberLinks* links = newLinks(anObject);
    linkBefore(links, firstLink);
    firstLink = links;
}

void List_any::addLast(id anObject) {
    linkBefore(newLinks(anObject), firstLink);
}

id List_any::removeFirst() {
    if (!firstLink) RAISE(NoMembers, nullptr);
    MemberLinks* links = firstLink;
    // The member is read before unlink, and the record is freed only after unlink has used its
    // links.
    id member = memberOf(links);
    unlink(links);
    freeLinks(links);
    return member;
}

id List_any::removeLast() {
    if (!firstLink) RAISE(NoMembers, nullptr);
    MemberLinks* links = firstLink->prev;
    id member = memberOf(links);
    unlink(links);
    freeLinks(links);
    return member;
}

Class* List_any::indexClass() {
    return memberLinked() ? ListIndex_mlinks::classRecord() : ListIndex_linked::classRecord();
}

id List_any::begin(id aZone) {
    return _createIndex__forIndexSubclass(aZone, indexClass());
}

id List_any::_createIndex__forIndexSubclass(id aZone, Class* indexClass) {
    auto* index = static_cast<ListIndex_any*>(allocIn(aZone, indexClass));
    index->startOn(this);
    return index;
}

// The index class is not used: a permuted index comes from beginPermuted.
id List_any::_createPermutedIndex__forIndexSubclass(id aZone, Class*) {
    return beginPermuted(aZone);
}

id List_any::createIndex_fromMember(id aZone, id anObject) {
    if (!memberLinked())
        RAISE(SourceMessage, "> createIndex:fromMember: requires IndexFromMemberLoc value\n");
    // The index stands on the member's own links: text may name any object.
    if (textCallDepth && !contains(anObject))
        RAISE(InvalidArgument, "> createIndex:fromMember: %s is not a member of this list\n",
              anObject ? anObject->name() : "nil");
    auto* index = static_cast<ListIndex_any*>(allocIn(aZone, ListIndex_mlinks::classRecord()));
    index->setTraversed(this);
    index->link = linksInMember(anObject, getIndexFromMemberLoc());
    // The index's position is unknown without a walk, so it is marked Unrecorded.
    index->position = ListIndex_any::Unrecorded;
    return index;
}

id List_any::copy(id aZone) {
    // A member-linked list's members carry its links already, so every copy
    // keeps its own records.
    auto* copy = static_cast<List_any*>(allocIn(aZone, List_linked::classRecord()->handle()));
    copy->zbits |= ZoneBitAllocations;
    forEachMember([&](id member) { copy->addLast(member); });
    return copy;
}

id List_any::atOffset(int offset) {
    return memberOf(linksAtOffset(offset));
}

id List_any::atOffset_put(int offset, id anObject) {
    // The check runs before the list is touched, so a rejected object leaves the list unchanged.
    checkLinksOf(anObject);
    MemberLinks* links = linksAtOffset(offset);
    id old = memberOf(links);
    replaceMember(links, anObject);
    return old;
}

id List_any::getFirst() {
    // An empty list raises OffsetOutOfRange here, while removeFirst and removeLast raise
    // NoMembers.
    if (!firstLink) RAISE(OffsetOutOfRange, nullptr);
    return memberOf(firstLink);
}

id List_any::getLast() {
    if (!firstLink) RAISE(OffsetOutOfRange, nullptr);
    return memberOf(firstLink->prev);
}

bool List_any::contains(id anObject) {
    // The table answers only for non-nil objects; nil is always found by a walk.
    if (anObject && memberTable) return memberTable->find(anObject) != nullptr;
    MemberLinks* links = firstLink;
    for (uint32_t n = count; n; --n, links = links->next)
        if (memberOf(links) == anObject) return true;
    return false;
}

id List_any::remove(id anObject) {
    // Found through the table in constant time; a member held more than
    // once (or nil) is walked to, so that its first place goes.
    if (anObject && !memberTable && count > TableFrom) makeMemberTable();
    MemberLinks* links = nullptr;
    if (anObject && memberTable) {
        MemberTable::Slot* s = memberTable->find(anObject);
        // An object missing from the table is not in the list, so nil is answered without a walk.
        if (!s) return nullptr;
        if (!(s->links & MemberTable::HeldTwice)) links = reinterpret_cast<MemberLinks*>(s->links);
    }
    if (!links) {
        links = firstLink;
        uint32_t n = count;
        for (; n && memberOf(links) != anObject; --n)
            links = links->next;
        // Having walked all count records without a match, the method answers nil.
        if (!n) return nullptr;
    }
    unlink(links);
    freeLinks(links);
    return anObject;
}

void List_any::removeAll() {
    // Freeing the table first spares each removeFirst the work of updating it.
    freeMemberTable();
    while (firstLink)
        removeFirst();
}

void List_any::deleteAll() {
    // The members are collected before the list empties and dropped only after it is empty.
    std::vector<id> members = membersToDelete();
    removeAll();
    dropDeleted(members);
}

void List_any::describe(id outputStream) {
    Collection_any::describe(outputStream);
    if (memberLinked()) {
        char line[64];
        std::snprintf(line, sizeof line, "> internal links at offset: %d\n",
                      getIndexFromMemberLoc());
        catC(outputStream, line);
    }
}

void List_any::ownCopiedParts() {
    Collection_any::ownCopiedParts();
    // After a copy, the table and records still belong to the source: the pointers are cleared,
    // not freed, and the records are rebuilt below.
    memberTable = nullptr;
    // While creating, the first link holds the initial value, not records.
    if (isa->info & ClassIsCreatingPhase) return;
    MemberLinks* links = firstLink;
    const uint32_t n = count;
    firstLink = nullptr;
    count = 0;
    unlinkCount = 0;
    // A member-linked copy is allowed only when empty, since its members' links already serve the
    // source list.
    if (memberLinked()) {
        if (n)
            RAISE(InvalidArgument,
                  "> a list whose links live in its members cannot be copied with its "
                  "members: they keep one list's links\n");
        return;
    }
    for (uint32_t i = 0; i < n; ++i, links = links->next)
        addLast(memberOf(links));
}

void List_any::mapAllocations(MapAllocations* record) {
    record->zone = getZone();
    if (memberTable) {
        mapBlock(record, memberTable, MemberTable::bytesFor(memberTable->capacity));
        // Clearing the table pointer keeps it from being used once it has been handed over.
        memberTable = nullptr;
    }
    if (memberLinked()) return;
    MemberLinks* links = firstLink;
    for (uint32_t n = count; n; --n) {
        // next is read before the record is handed over, so the walk never reads a record after
        // that.
        MemberLinks* next = links->next;
        mapBlock(record, links, sizeof(LinkedRecord));
        links = next;
    }
}

} // namespace cohort

namespace cohort {

void List_any::lispOut(id outputStream, Sel memberMessage) {
    lispOutCollection(outputStream, memberMessage, [&] {
        // The offset is written only for member-linked lists; lispInCreate reads it back as
        // index-from-member-loc.
        if (!memberLinked()) return;
        char text[48];
        std::snprintf(text, sizeof text, " #:index-from-member-loc %d", getIndexFromMemberLoc());
        catC(outputStream, text);
    });
}

void List_any::lispOutDeep(id outputStream) {
    lispOut(outputStream, MSG("lispOutDeep:"));
}
void List_any::lispOutShallow(id outputStream) {
    lispOut(outputStream, MSG("lispOutShallow:"));
}

id List_any::lispInCreate(id pairList) {
    walkArchiveItems(pairList, [&](Index_any* index, id item) {
        // Items that are not keywords are skipped; keywords the list does not handle go to
        // lispInOtherKeyword.
        if (!keywordp(item)) return;
        const char* name = static_cast<ArchiverKeyword_c*>(item)->getKeywordName();
        if (std::strcmp(name, "index-from-member-loc") == 0) {
            setIndexFromMemberLoc(lispInInteger(index));
        } else if (std::strcmp(name, "initial-value-set") == 0) {
            id value = index->next();
            if (!value) archiveError("missing value");
            // The value is built as an object in the list's zone and becomes the initial value
            // that createEnd adds.
            setInitialValue(cohort::lispIn(getZone(), value));
        } else {
            lispInOtherKeyword(index, item);
        }
    });
    return this;
}

namespace {

// Whether `object` declares a member-link record at `offset` from its start:
// a member-linked list stores its links there.
bool hasLinksAt(id object, int offset) {
    // The search covers the class and each superclass, matching an ivar by the MemberLinks type
    // code and the exact offset.
    for (const Class* c = object->getClass(); c; c = c->superclass)
        for (const Ivar& v : c->ivarList)
            if (v.type == MemberLinks::cohortTypeCode && static_cast<long>(v.offset) == offset)
                return true;
    return false;
}

} // namespace

void List_any::checkLinksOf(id anObject) {
    // Nil always passes, as do lists whose links are not member-linked.
    if (anObject && memberLinked() && !hasLinksAt(anObject, getIndexFromMemberLoc()))
        RAISE(InvalidArgument, "> %s has no member links at offset %d for this list\n",
              anObject->name(), getIndexFromMemberLoc());
}

void List_any::addFirstByName(id anObject) {
    checkLinksOf(anObject);
    addFirst(anObject);
}

void List_any::addLastByName(id anObject) {
    checkLinksOf(anObject);
    addLast(anObject);
}

void List_any::lispIn(id pairList) {
    walkArchiveItems(pairList, [&](Index_any* index, id item) {
        if (keywordp(item)) {
            // A keyword and the value after it are skipped; each other item is built and appended
            // in order.
            index->next();
            return;
        }
        id member = cohort::lispIn(getZone(), item);
        // Text may name any class: links go only where a member keeps them.
        if (memberLinked() && !hasLinksAt(member, getIndexFromMemberLoc()))
            archiveError("> %s has no member links at offset %d for this list\n", member->name(),
                         getIndexFromMemberLoc());
        addLast(member);
    });
}

// ---- Zone populations --------------------------------------------------------------------

namespace {

id makePopulationList(id componentZone, int memberLocation) {
    // A population list is member-linked, with its links at memberLocation in each member.
    auto* list = cohort::createBegin<List_any>(componentZone);
    list->setIndexFromMemberLoc(memberLocation);
    return list->createEnd();
}

// Installed when the library is loaded: the bootstrap completes its zones
// later, at the first module registration.
const PopulationListOps populationListOps = {
    &makePopulationList,
    [](id list, PopulationLinks* links) {
        auto* l = static_cast<List_any*>(list);
        // Linking before the head appends the new member at the end.
        l->linkBefore(links, l->firstLink);
    },
    [](id list, PopulationLinks* links) { static_cast<List_any*>(list)->unlink(links); },
    [](id list) { return static_cast<List_any*>(list)->count; },
    [](id list) { return static_cast<List_any*>(list)->firstLink; },
};
// The comma expression makes the installation run during static initialisation.
[[maybe_unused]] const bool populationListInstalled =
    (installPopulationList(populationListOps), true);

} // namespace

} // namespace cohort
