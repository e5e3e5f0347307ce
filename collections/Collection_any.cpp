#include "collections/Collection_any.h"

#include <cstring>
#include <string>

#include "collections/ArchiveExpressions.h"
#include "collections/LispIn.h"
#include "collections/ListIndex.h"
#include "collections/TypePredicates.h"
#include "collections/WalkGuard.h"
#include "defobj/ArchiveError.h"

#include <cstdio>

#include "collections/CollectionsModule.h"
#include "defobj/LiveObjects.h"
#include "defobj/OwnedParts.h"
#include "defobj/PermanentObjects.h"
#include "defobj/SendSite.h"
#include "defobj/TextCall.h"

namespace cohort {

COHORT_DEFINE_CLASS(Collection_any) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.creating();
    c.method<&Collection_any::setReplaceOnly>("setReplaceOnly:");
    // Members must be built with links at that offset: C++ only.
    c.method<&Collection_any::setIndexFromMemberLoc>("setIndexFromMemberLoc:").internal();
    c.method<&Collection_any::setInitialValue>("setInitialValue:");
    c.using_();
    c.method<&Collection_any::getReplaceOnly>("getReplaceOnly");
    c.method<&Collection_any::getIndexFromMemberLoc>("getIndexFromMemberLoc");
    c.method<&Collection_any::getCount>("getCount");
    c.method<&Collection_any::getCount>("count");
    c.method<&Collection_any::begin>("begin:");
    c.method<&Collection_any::beginPermuted>("beginPermuted:");
    c.method<static_cast<id (Collection_any::*)(id)>(&Collection_any::copy)>("copy:");
    c.method<&Collection_any::atOffset>("atOffset:");
    c.method<&Collection_any::atOffset_put>("atOffset:put:").nilOk(1); // array slots hold nil
    c.method<&Collection_any::getFirst>("getFirst");
    c.method<&Collection_any::getFirst>("first");
    c.method<&Collection_any::getLast>("getLast");
    c.method<&Collection_any::getLast>("last");
    c.method<&Collection_any::contains>("contains:").nilOk();
    c.method<static_cast<id (Collection_any::*)(id)>(&Collection_any::remove)>("remove:").nilOk();
    c.method<&Collection_any::removeAll>("removeAll");
    c.method<&Collection_any::deleteAll>("deleteAll");
    c.method<&Collection_any::forEach>("forEach:");
    c.method<&Collection_any::forEach_>("forEach::");
    c.method<&Collection_any::forEach__>("forEach:::");
    c.method<&Collection_any::forEach___>("forEach::::");
    c.method<&Collection_any::allSameClass>("allSameClass");
    c.method<&Collection_any::describe>("describe:");
    c.method<&Collection_any::describeForEach>("describeForEach:");
    c.method<&Collection_any::describeForEachID>("describeForEachID:");
    c.method<&Collection_any::_lispOutAttr_>("_lispOutAttr_:");
    c.setting();
    c.method<&Collection_any::_lispInAttr_>("_lispInAttr_:");
    c.ivar<&Collection_any::count>("count");
    c.ivar<&Collection_any::bits>("bits");
}

id componentZoneOf(id aZone) {
    auto* full = dynamic_cast<Zone_c*>(aZone);
    // A model container stands for its own zone: its parts go there too, or
    // they would be its free-standing objects, dropped twice.
    if (!full && aZone && zoneStandIn) full = zoneStandIn(aZone);
    if (full)
        if (ComponentZone_c* component = full->getComponentZone()) return component;
    return aZone;
}

Zone_c* zoneOf(const Object_s* object) {
    return object->getZone();
}

// ---- Creating ---------------------------------------------------------------------

void Collection_any::setReplaceOnly(bool replaceOnly) {
    if (replaceOnly)
        bits |= BitReplaceOnly;
    else
        bits &= ~static_cast<uint32_t>(BitReplaceOnly);
}

void Collection_any::setIndexFromMemberLoc(int byteOffset) {
    if (byteOffset < MemberLocMin || byteOffset > MemberLocMax)
        RAISE(InvalidArgument,
              "> IndexFromMemberLoc must be within range of -2044 to +2048\n"
              "> value specified: %d\n",
              byteOffset);
    bits &= (1u << MemberLocShift) - 1;
    bits |= static_cast<uint32_t>(byteOffset - MemberLocMin) << MemberLocShift;
    bits |= BitIndexFromMemberLoc;
}

void Collection_any::setInitialValue(id) {
    RAISE(SubclassMustImplement, "setInitialValue: not implemented");
}

// ---- Using ----------------------------------------------------------------------

unsigned Collection_any::getCount() {
    return count;
}

id Collection_any::begin(id) {
    RAISE(SubclassMustImplement, "begin: not implemented");
    return nullptr;
}

id Collection_any::beginPermuted(id aZone) {
    // Permuted indexes live in their own file; reach them through their class.
    id indexClass = lookupClass("PermutedIndex_c");
    if (!indexClass)
        RAISE(NotImplemented, "> beginPermuted: no permuted index class is available\n");
    id index = indexClass->perform_with(MSG("createBegin:"), aZone);
    index->perform_with(MSG("setCollection:"), this);
    return index->perform(MSG("createEnd"));
}

id Collection_any::copy(id) {
    RAISE(SubclassMustImplement, "copy: not implemented");
    return nullptr;
}

Index_any* Collection_any::indexAtOffset(int offset) {
    if (offset < 0 || static_cast<unsigned>(offset) >= getCount()) RAISE(OffsetOutOfRange, nullptr);
    auto* index = static_cast<Index_any*>(begin(scratchZone));
    for (int i = 0; i <= offset; ++i)
        index->next();
    return index;
}

id Collection_any::atOffset(int offset) {
    Index_any* index = indexAtOffset(offset);
    id member = index->get();
    index->drop();
    return member;
}

id Collection_any::atOffset_put(int offset, id anObject) {
    Index_any* index = indexAtOffset(offset);
    id old = index->get();
    index->perform_with(MSG("replace:"), anObject);
    index->drop();
    return old;
}

id Collection_any::getFirst() {
    return atOffset(0);
}

id Collection_any::getLast() {
    return atOffset(static_cast<int>(getCount()) - 1);
}

bool Collection_any::contains(id anObject) {
    auto* index = static_cast<Index_any*>(begin(scratchZone));
    id member;
    while ((member = index->next()) && member != anObject) {
    }
    index->drop();
    return member && member == anObject;
}

id Collection_any::remove(id anObject) {
    auto* index = static_cast<Index_any*>(begin(scratchZone));
    id member;
    while ((member = index->next()) && member != anObject) {
    }
    id removed = member ? index->remove() : nullptr;
    index->drop();
    return removed;
}

void Collection_any::removeAll() {
    auto* index = static_cast<Index_any*>(begin(scratchZone));
    while (index->next())
        index->remove();
    index->drop();
}

std::vector<id> Collection_any::membersToDelete() {
    std::vector<id> members;
    auto* index = static_cast<Index_any*>(begin(scratchZone));
    for (id member; (member = index->next());)
        members.push_back(member);
    index->drop();
    for (id member : members) {
        // Itself, or a member dropped while still listed (dropDeleted skips it).
        if (member == this || !isLiveObject(member)) continue;
        auto* object = dynamic_cast<Object_s*>(member);
        const char* why = !object || isPermanent(member) ? "is kept for the whole run"
                          : isKeptPart(member)           ? "belongs to the object that made it"
                                                         : object->dropRefusal();
        if (why)
            RAISE(InvalidArgument, "> deleteAll: member %s cannot be dropped: %s\n", member->name(),
                  why);
    }
    return members;
}

void Collection_any::dropDeleted(const std::vector<id>& members) {
    // A drop may take other members with it, or this collection.
    for (id member : members)
        if (member != this && isLiveObject(member)) static_cast<Object_s*>(member)->drop();
}

void Collection_any::deleteAll() {
    std::vector<id> members = membersToDelete();
    auto* index = static_cast<Index_any*>(begin(scratchZone));
    while (index->next())
        index->remove();
    index->drop();
    dropDeleted(members);
}

namespace {

// A walk over a list, not from text, with its place in registers. The
// index is written only where an unlink during a send looks (its record:
// the guard steps it back) and read again only after a send that unlinked
// or freed something; until then the list, its records and its first link
// are as the last step left them. Its offset is left unrecorded, not
// counted per member. A nil member ends the walk, as index->next() does.
// Out of line and on its own cache lines, so that its speed does not move
// with the code around it.
template <class MemberOf, class Send>
[[gnu::noinline, gnu::aligned(64)]] void sendAlongList(ListIndex_any* index, Send send,
                                                       Collection_any* collection,
                                                       uint64_t identity, MemberOf memberOf) {
    List_any* list = index->list();
    uint64_t freed = zoneObjectsFreed();
    for (id member = index->next(); member; member = index->next()) {
        MemberLinks* link = index->link;
        index->position = ListIndex_any::Unrecorded;
        const uint32_t unlinks = list->unlinkCount;
        for (;;) {
            send(member);
            // Only a send that freed some object can have dropped the
            // collection (a zone object): a count compared, the lookup
            // only after frees.
            if (zoneObjectsFreed() != freed) [[unlikely]] {
                if (!isSameLiveObject(collection, identity)) return;
                freed = zoneObjectsFreed();
                break;
            }
            if (list->unlinkCount != unlinks) [[unlikely]]
                break;
            link = link->next;
            if (link == list->firstLink) return;
            index->link = link;
            member = memberOf(link);
            if (!member) [[unlikely]]
                return;
        }
    }
}

// One send per member through one call site: each class's method is found
// once, however the members' classes alternate. A member's method may take
// members out (the guarded walk steps back, as an action's walk does) or
// drop the collection itself: the walk ends there, reading nothing of it.
// From text every send is checked as the script's own would be, first for
// all members (nothing is sent when one would be refused), then again
// before each send (a member's method may change the others).
void sendToEach(Collection_any* collection, Sel message, unsigned given, id a, id b, id c) {
    SendSite site(message);
    uint64_t identity = liveIdentity(collection);
    const id args[3] = {a, b, c};
    // Asked once: the sends cannot be told to keep the global unchanged.
    const bool fromText = textCallDepth != 0;
    auto refuse = [](id member, const std::string& refused) {
        RAISE(InvalidArgument, "> forEach: %s: %s\n", member->name(), refused.c_str());
    };
    if (fromText) [[unlikely]] {
        // Raised after the walk, which must drop its index.
        std::string refused;
        id refusing = nullptr;
        collection->walkMembers([&](id member) {
            if (!refusing && member && isLiveObject(member)) {
                refused =
                    checkTextSend(member, site.methodFor(member), site.message(), args, given);
                if (!refused.empty()) refusing = member;
            }
        });
        if (refusing) refuse(refusing, refused);
    }
    // Ends the walk also when a send raises.
    struct Walk {
        WalkGuard guard;
        explicit Walk(Collection_any* collection) {
            guard.index = static_cast<Index_any*>(collection->begin(scratchZone));
            guard.collection = collection;
            guardWalk(&guard);
        }
        ~Walk() {
            releaseWalkGuard(&guard);
            guard.index->drop();
        }
    } walk(collection);
    // A list's walk steps inline; any other collection's by its index.
    auto* listWalk = dynamic_cast<ListIndex_any*>(walk.guard.index);
    if (listWalk && !fromText && identity) {
        List_any* list = listWalk->list();
        auto along = [&](auto send) {
            if (list->memberLinked()) {
                const int location = list->getIndexFromMemberLoc();
                auto memberOf = [location](MemberLinks* link) {
                    return memberAtLinks(link, location);
                };
                sendAlongList(listWalk, send, collection, identity, memberOf);
            } else {
                auto memberOf = [](MemberLinks* link) {
                    return reinterpret_cast<LinkedRecord*>(link)->member;
                };
                sendAlongList(listWalk, send, collection, identity, memberOf);
            }
        };
        // forEach: passes no arguments: none to load per member.
        if (given == 0)
            along([&site](id member) { site.send(member); });
        else
            along([&](id member) { site.send(member, a, b, c); });
        return;
    }
    const bool zoneObject = identity != 0;
    uint64_t freed = zoneObjectsFreed();
    for (id member; (member = walk.guard.index->next());) {
        if (!walk.guard.holds(member)) continue;
        if (fromText) [[unlikely]] {
            // Text may have dropped a member it left listed: it gets nothing.
            if (!isLiveObject(member)) continue;
            std::string refused =
                checkTextSend(member, site.methodFor(member), site.message(), args, given);
            if (!refused.empty()) refuse(member, refused);
        }
        site.send(member, a, b, c);
        if (!zoneObject || zoneObjectsFreed() != freed) [[unlikely]] {
            if (!isSameLiveObject(collection, identity)) break;
            freed = zoneObjectsFreed();
        }
    }
}

} // namespace

void Collection_any::forEach(Sel message) {
    sendToEach(this, message, 0, nullptr, nullptr, nullptr);
}
void Collection_any::forEach_(Sel message, id a) {
    sendToEach(this, message, 1, a, nullptr, nullptr);
}
void Collection_any::forEach__(Sel message, id a, id b) {
    sendToEach(this, message, 2, a, b, nullptr);
}
void Collection_any::forEach___(Sel message, id a, id b, id c) {
    sendToEach(this, message, 3, a, b, c);
}

bool Collection_any::allSameClass() {
    auto* index = static_cast<Index_any*>(begin(scratchZone));
    id first = index->next();
    // A member dropped while still listed (text can do it) has no class to
    // read: the members are not all of one.
    bool same = !first || isLiveObject(first);
    if (first)
        for (id member; same && (member = index->next());)
            same = isLiveObject(member) && member->isa == first->isa;
    index->drop();
    return same;
}

void Collection_any::describe(id outputStream) {
    Object_s::describe(outputStream);
    char line[64];
    std::snprintf(line, sizeof line, "> number of members: %d\n", static_cast<int>(getCount()));
    catC(outputStream, line);
}

void Collection_any::describeForEach(id outputStream) {
    walkMembers([&](id member) { describeMember(member, outputStream); });
}

void Collection_any::describeForEachID(id outputStream) {
    walkMembers([&](id member) { describeMember(member, outputStream, true); });
}

void Collection_any::_lispOutAttr_(id outputStream) {
    if (getReplaceOnly()) catC(outputStream, " #:replace-only #t");
}

bool Collection_any::_lispInAttr_(id index) {
    auto* walk = dynamic_cast<Index_any*>(index);
    if (!walk) RAISE(InvalidArgument, "> _lispInAttr_: needs an index\n");
    id keyword = walk->get();
    if (!keywordp(keyword) ||
        std::strcmp(static_cast<ArchiverKeyword_c*>(keyword)->getKeywordName(), "replace-only"))
        return false;
    setReplaceOnly(lispInBoolean(walk));
    return true;
}

void Collection_any::lispInOtherKeyword(Index_any* index, id keyword) {
    if (!_lispInAttr_(index))
        archiveError("unknown keyword `%s'",
                     static_cast<ArchiverKeyword_c*>(keyword)->getKeywordName());
}

id lispInMember(id aZone, id expression) {
    if (valuep(expression) && static_cast<ArchiverValue_c*>(expression)->getValueType() == '@')
        return nullptr;
    return lispIn(aZone, expression);
}

} // namespace cohort
