/*
 * Keeps a map's entries twice: in a search tree under root ordered by the compare function, and in
 * a member-linked list whose links start each entry, kept in the same key order so walks and
 * indexes are list walks. Keys are compared by one of four named functions or, with none, by
 * sending compare: to the entry's key; removeDroppedKeys clears such keys once freed. A key is
 * unlinked from the list before releaseEntry takes it from the tree. The archive form lists (cons
 * key member) pairs and names the function, which lispInCreate sets before lispIn reads keys.
 */
#include "collections/Map.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "collections/ArchiveExpressions.h"
#include "collections/CollectionsModule.h"
#include "collections/EntryPool.h"
#include "collections/LispIn.h"
#include "collections/List.h"
#include "collections/ListIndex.h"
#include "collections/MapIndex.h"
#include "collections/String.h"
#include "collections/TypePredicates.h"
#include "defobj/ArchiveError.h"
#include "defobj/LispOut.h"
#include "defobj/LiveObjects.h"
#include "defobj/OwnedParts.h"
#include "defobj/TextCall.h"

namespace cohort {

COHORT_DEFINE_CLASS(Map_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.creating();
    c.method<&Map_c::setCompareFunction>("setCompareFunction:");
    c.method<&Map_c::lispInCreate>("lispInCreate:");
    c.using_();
    c.method<&Map_c::getCompareFunction>("getCompareFunction");
    c.method<&Map_c::at>("at:");
    c.method<&Map_c::at_insert>("at:insert:");
    c.method<&Map_c::at_replace>("at:replace:");
    c.method<&Map_c::at_memberSlot>("at:memberSlot:");
    c.method<&Map_c::at_keySlot_memberSlot>("at:keySlot:memberSlot:");
    c.method<&Map_c::removeKey>("removeKey:");
    c.method<&Map_c::_createIndex__forIndexSubclass>("_createIndex_:forIndexSubclass:");
    c.method<&Map_c::_createPermutedIndex__forIndexSubclass>(
        "_createPermutedIndex_:forIndexSubclass:");
    c.method<&Map_c::createIndex_fromMember>("createIndex:fromMember:");
    c.method<&Map_c::allSameKeyClass>("allSameKeyClass");
    c.method<&Map_c::allStringKeys>("allStringKeys");
    c.method<&Map_c::mapAllocations>("mapAllocations:");
    c.method<&Map_c::lispOutDeep>("lispOutDeep:");
    c.method<&Map_c::lispOutShallow>("lispOutShallow:");
    c.method<&Map_c::lispIn>("lispIn:");
    c.ivar<&Map_c::list>("list");
    c.ivar<&Map_c::compareFunc>("compareFunc");
}

// ---- Compare functions --------------------------------------------------------------

const char* Map_c::textRefusal(Sel message) const {
    // Only a map whose keys are private and walkable is limited; any other answers no refusal.
    if (!privateKeys() || !walkableKeys) return nullptr;
    // Read-only: walked and counted, never given a key (text cannot make
    // one of the owner's kind) nor changed under its owner.
    if (message == MSG("begin:") || message == MSG("getCount") || message == MSG("getFirst") ||
        message == MSG("getLast"))
        return nullptr;
    return "is read-only for text (its owner keeps its keys): walk it with begin:";
}

namespace {

template <class T> int threeWay(T a, T b) {
    // The difference of two comparisons gives -1, 0 or 1 without the overflow a subtraction of the
    // values could have.
    return (a > b) - (a < b);
}
// Integer keys are the low 32 bits of the word, so both integer functions order only those bits,
// signed or not.
uint32_t asUnsigned(id word) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(word));
}
int32_t asSigned(id word) {
    return static_cast<int32_t>(asUnsigned(word));
}

struct NamedCompare {
    const char* name;
    MapCompareFunction function;
};
// The names under which an archive form records a compare function; compareFunctionName and
// setCompareFunctionByName look them up both ways.
const NamedCompare namedCompares[] = {
    {"compare-ids", &compareIDs},
    {"compare-integers", &compareIntegers},
    {"compare-unsigned-integers", &compareUnsignedIntegers},
    {"compare-c-strings", &compareCStrings},
};

} // namespace

int compareIDs(id a, id b) {
    return threeWay(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b));
}
int compareIntegers(id a, id b) {
    return threeWay(asSigned(a), asSigned(b));
}
int compareUnsignedIntegers(id a, id b) {
    return threeWay(asUnsigned(a), asUnsigned(b));
}
int compareCStrings(id a, id b) {
    return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

const char* compareFunctionName(MapCompareFunction function) {
    for (const NamedCompare& n : namedCompares)
        if (n.function == function) return n.name;
    // Also reached by a null function, which no name stands for; lispOut then writes no
    // compare-function attribute.
    return nullptr;
}

void setCompareFunctionByName(id aMap, const char* name) {
    for (const NamedCompare& n : namedCompares) {
        if (std::strcmp(n.name, name) == 0) {
            // Sent by message rather than stored, so it passes through setCompareFunction: like
            // any other setting.
            aMap->perform_with(MSG("setCompareFunction:"), toWord(n.function));
            return;
        }
    }
    RAISE(InvalidArgument, "Unknown compare function: %s", name);
}

// ---- Searching ------------------------------------------------------------------------

namespace {

// Where a key is, or where it would go: the entry with an equal key, else the
// node to hang a new one from and the entry it would come before.
struct Place {
    MapEntry* entry = nullptr;
    MapEntry* parent = nullptr;
    MapEntry* successor = nullptr;
    bool left = false;
};

// A node whose key is greater sends the search left and becomes the successor so far, so the last
// such node holds the least key above the given one. E.g. with 20 at the root and 30 as its right
// child, 25 goes right at 20, then left at 30: parent 30, left true, successor 30.
template <class Compare> inline Place descend(MapEntry* node, id key, Compare compare) {
    Place place;
    while (node) {
        int c = compare(node->key, key);
        if (c == 0) {
            place.entry = node;
            return place;
        }
        place.parent = node;
        place.left = c > 0;
        if (c > 0) {
            place.successor = node;
            node = node->left;
        } else {
            node = node->right;
        }
    }
    return place;
}

// The named functions are compared inline; others through their pointer.
Place locate(Map_c* map, id key) {
    // compareCStrings has no inline case and runs through its pointer like any other function;
    // with no function each step sends compare: through compareKeys.
    MapCompareFunction f = map->compareFunc;
    if (f == &compareUnsignedIntegers)
        return descend(map->root, key,
                       [](id a, id b) { return threeWay(asUnsigned(a), asUnsigned(b)); });
    if (f == &compareIntegers)
        return descend(map->root, key,
                       [](id a, id b) { return threeWay(asSigned(a), asSigned(b)); });
    if (f == &compareIDs) return descend(map->root, key, &compareIDs);
    if (f) return descend(map->root, key, f);
    return descend(map->root, key, [map](id a, id b) { return map->compareKeys(a, b); });
}

} // namespace

int Map_c::compareKeys(id entryKey, id givenKey) {
    if (compareFunc) return compareFunc(entryKey, givenKey);
    // Maps do not own their keys: a script may have dropped one, and asking
    // it to compare would read freed memory.
    if (textCallDepth && !isLiveObject(entryKey))
        RAISE(InvalidArgument, "> a key of this map was dropped while in the map\n");
    // compare: answers its integer in the id word; the entry's key is the receiver, so a positive
    // answer means it is greater, as descend reads it.
    id answer = entryKey->perform_with(MSG("compare:"), givenKey);
    return static_cast<int>(reinterpret_cast<intptr_t>(answer));
}

unsigned Map_c::removeDroppedKeys() {
    // Only keys compared by message are objects that could have gone.
    if (compareFunc || (bits & BitOwnedKeyTexts) || !list || !foreignKeys) return 0;
    // When zoneObjectsFreed answers what it did at the last check, the walk is skipped.
    if (keysCheckedAt == zoneObjectsFreed()) return 0;
    keysCheckedAt = zoneObjectsFreed();
    // Dropped keys are gathered during the walk and unlinked after it; meanwhile the walk sees
    // whether any remaining key is not part of the map, and if none is, foreignKeys is cleared and
    // later calls return at once.
    std::vector<MapEntry*> gone;
    bool foreign = false;
    entries()->forEachMember([&](id e) {
        auto* entry = reinterpret_cast<MapEntry*>(e);
        if (entry->key && !isLiveObject(entry->key))
            gone.push_back(entry);
        else if (!isPartOf(this, entry->key))
            foreign = true;
    });
    foreignKeys = foreign;
    for (MapEntry* entry : gone) {
        entries()->unlink(&entry->links);
        releaseEntry(entry);
    }
    return static_cast<unsigned>(gone.size());
}

MapEntry* Map_c::findEntry(id key) {
    return locate(this, key).entry;
}

MapEntry* Map_c::findOrInsert(id key, bool& inserted) {
    Place place = locate(this, key);
    inserted = !place.entry;
    if (place.entry) return place.entry;
    // A new entry takes the key as given and a nil member, which at_insert and
    // at_keySlot_memberSlot set afterwards.
    MapEntry* entry = takeEntry(getZone());
    entry->key = key;
    entry->member = nullptr;
    // A message-compared key not part of this map could be dropped while in it, which
    // removeDroppedKeys then looks for.
    if (!foreignKeys && !compareFunc && !isPartOf(this, key)) foreignKeys = true;
    mapTreeInsert(root, entry, place.parent, place.left);
    List_any* l = entries();
    // Linking before its successor keeps the list in key order. linkBefore on the first record
    // puts at the end, so when the successor was first the start moves to the new entry; with no
    // successor the key is the greatest and goes last.
    if (place.successor) {
        l->linkBefore(&entry->links, &place.successor->links);
        if (l->firstLink == &place.successor->links) l->firstLink = &entry->links;
    } else {
        l->linkBefore(&entry->links, l->firstLink);
    }
    ++count;
    return entry;
}

void Map_c::releaseEntry(MapEntry* entry) {
    // The caller has already unlinked the entry from the list; here it leaves the tree, its key
    // text is freed if the map owns key texts (strlen + 1 bytes, as lispIn allocated), and the
    // entry goes back through giveEntry.
    mapTreeErase(root, entry);
    if (bits & BitOwnedKeyTexts) {
        auto* text = reinterpret_cast<char*>(entry->key);
        getZone()->freeBlock_blockSize(text, std::strlen(text) + 1);
    }
    giveEntry(getZone(), entry);
    --count;
}

// ---- Creating ---------------------------------------------------------------------------

void Map_c::makeEntryList() {
    auto* l = cohort::createBegin<List_any>(componentZoneOf(getZone()));
    // Links at offset 0: each entry is itself the list's member and its address is its links, so
    // adding and removing allocate nothing.
    l->setIndexFromMemberLoc(0);
    list = l->createEnd();
}

id Map_c::createEnd() {
    if (isCustomizing()) {
        // Each creation copies this prototype and completes the copy.
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    makeEntryList();
    // Marks that the map has allocations of its own, which mapAllocations reports.
    zbits |= ZoneBitAllocations;
    return CreateDrop_s::createEnd();
}

// ---- Using ----------------------------------------------------------------------------

id Map_c::at(id key) {
    MapEntry* entry = findEntry(key);
    // A missing key and a key held with a nil member both answer nil.
    return entry ? entry->member : nullptr;
}

bool Map_c::at_insert(id key, id anObject) {
    bool inserted;
    MapEntry* entry = findOrInsert(key, inserted);
    // An existing key keeps its member, and the answer is false.
    if (inserted) entry->member = anObject;
    return inserted;
}

id Map_c::at_replace(id key, id anObject) {
    MapEntry* entry = findEntry(key);
    // A missing key is not added.
    if (!entry) return nullptr;
    id old = entry->member;
    entry->member = anObject;
    return old;
}

bool Map_c::at_memberSlot(id key, id** memberSlot) {
    return at_keySlot_memberSlot(key, nullptr, memberSlot);
}

bool Map_c::at_keySlot_memberSlot(id key, id** keySlot, id** memberSlot) {
    bool inserted;
    MapEntry* entry = findOrInsert(key, inserted);
    // The caller passes null or the address of an initial member.
    if (inserted && memberSlot && *memberSlot) entry->member = **memberSlot;
    // Afterwards the slot addresses the entry's member field, inserted or not, so the caller can
    // read or set it in place.
    if (memberSlot) *memberSlot = &entry->member;
    // The caller may put another key in the slot.
    if (keySlot) {
        *keySlot = &entry->key;
        // A key written through the slot is unknown to the map, so it counts as possibly foreign
        // for removeDroppedKeys.
        foreignKeys = true;
    }
    return inserted;
}

id Map_c::removeKey(id key) {
    MapEntry* entry = findEntry(key);
    if (!entry) return nullptr;
    id member = entry->member;
    // Unlinked first, as releaseEntry expects; a missing key answers nil.
    entries()->unlink(&entry->links);
    releaseEntry(entry);
    return member;
}

id Map_c::begin(id aZone) {
    return _createIndex__forIndexSubclass(aZone, MapIndex_c::classRecord());
}

id Map_c::_createIndex__forIndexSubclass(id aZone, Class* indexClass) {
    auto* index = static_cast<MapIndex_c*>(allocIn(aZone, indexClass));
    index->setTraversed(this);
    // The map index wraps a list index made in the component zone of aZone, and is marked as
    // having allocations of its own.
    index->listIndex = entries()->begin(componentZoneOf(aZone));
    index->zbits |= ZoneBitAllocations;
    return index;
}

id Map_c::_createPermutedIndex__forIndexSubclass(id aZone, Class* indexClass) {
    auto* index = static_cast<MapIndex_c*>(allocIn(aZone, indexClass));
    index->setTraversed(this);
    index->listIndex = entries()->beginPermuted(componentZoneOf(aZone));
    index->zbits |= ZoneBitAllocations;
    return index;
}

id Map_c::createIndex_fromMember(id aZone, id anObject) {
    List_any* l = entries();
    MemberLinks* links = l->firstLink;
    // A linear walk matching members, not keys: the first entry holding anObject wins, and no
    // match answers nil.
    for (uint32_t offset = 0; offset < l->count; ++offset, links = links->next) {
        if (reinterpret_cast<MapEntry*>(links)->member != anObject) continue;
        auto* index = static_cast<MapIndex_c*>(begin(aZone));
        auto* at = static_cast<ListIndex_any*>(index->listIndex);
        // The list index is placed directly on the entry with its offset known: offset 0 gives
        // position 1.
        at->link = links;
        at->position = static_cast<int32_t>(offset) + 1;
        return index;
    }
    return nullptr;
}

id Map_c::copy(id aZone) {
    auto* copy = static_cast<Map_c*>(allocIn(aZone, isa));
    copy->compareFunc = compareFunc;
    // The copy gets its own entry list and entries, holding the same key and member words as this
    // map.
    copy->makeEntryList();
    copy->zbits |= ZoneBitAllocations;
    entries()->forEachMember([&](id e) {
        auto* entry = reinterpret_cast<MapEntry*>(e);
        bool inserted;
        copy->findOrInsert(entry->key, inserted)->member = entry->member;
    });
    return copy;
}

bool Map_c::allSameKeyClass() {
    // Integer and string keys are words without a class: nothing to differ.
    if (!objectKeys()) return true;
    List_any* l = entries();
    if (!l->firstLink) return true;
    // A key dropped while in the map has no class to read.
    auto classOf = [](id key) -> Class* { return key && isLiveObject(key) ? key->isa : nullptr; };
    id first = reinterpret_cast<MapEntry*>(l->firstLink)->key;
    Class* kind = classOf(first);
    // True so far when the first key is nil or has a readable class; every key must then be nil or
    // live and share that class. E.g. keys [nil, nil] give true, [A, nil] false since nil reads as
    // no class, and any dropped key gives false.
    bool same = !first || kind;
    l->forEachMember([&](id e) {
        id key = reinterpret_cast<MapEntry*>(e)->key;
        same = same && (!key || classOf(key)) && classOf(key) == kind;
    });
    return same;
}

bool Map_c::allStringKeys() {
    List_any* l = entries();
    // Maps of word keys and empty maps answer false, unlike allSameKeyClass; otherwise one class
    // for all keys and a string first key suffice.
    if (!objectKeys() || !l->firstLink) return false;
    return allSameKeyClass() && stringp(reinterpret_cast<MapEntry*>(l->firstLink)->key);
}

bool Map_c::allSameClass() {
    // Keys compared by a function are words and do not count; keys compared by message must share
    // a class as well.
    return Collection_any::allSameClass() && (compareFunc || allSameKeyClass());
}

void Map_c::mapAllocations(MapAllocations* record) {
    List_any* l = entries();
    // A map whose entry list has not been made has nothing to report.
    if (!l) return;
    record->zone = getZone();
    MemberLinks* links = l->firstLink;
    for (uint32_t n = l->count; n; --n) {
        MemberLinks* next = links->next;
        // Each entry is one block of sizeof(MapEntry) in the map's zone, after its key text when
        // the map owns key texts; the list itself is reported last as a component.
        if (bits & BitOwnedKeyTexts) {
            auto* text = reinterpret_cast<char*>(reinterpret_cast<MapEntry*>(links)->key);
            mapBlock(record, text, std::strlen(text) + 1);
        }
        mapBlock(record, links, sizeof(MapEntry));
        links = next;
    }
    mapComponent(record, l);
}

// ---- Archive form ---------------------------------------------------------------------

void Map_c::lispOut(id outputStream, Sel memberMessage) {
    const char* functionName = compareFunctionName(compareFunc);
    // Raised before anything is written: a function without a name could not be read back.
    if (compareFunc && !functionName) RAISE(InvalidArgument, "Unknown compare function");
    ArchiveWriteGuard guard(this);
    catC(outputStream, "(make-instance '");
    catC(outputStream, getTypeName());
    entries()->forEachMember([&](id e) {
        auto* entry = reinterpret_cast<MapEntry*>(e);
        catC(outputStream, " (cons ");
        char number[16];
        // Object keys write their own form; compare-c-strings keys are written quoted,
        // compareIntegers keys as signed numbers and any other function's keys as unsigned ones,
        // and 16 bytes hold any 32-bit number with its sign.
        if (objectKeys()) {
            entry->key->perform_with(memberMessage, outputStream);
        } else if (compareFunc == &compareCStrings) {
            lispOutQuoted(outputStream, reinterpret_cast<const char*>(entry->key));
        } else if (compareFunc == &compareIntegers) {
            std::snprintf(number, sizeof number, "%d", asSigned(entry->key));
            catC(outputStream, number);
        } else {
            std::snprintf(number, sizeof number, "%u", asUnsigned(entry->key));
            catC(outputStream, number);
        }
        catC(outputStream, " ");
        // A nil member is written as nil.
        if (entry->member)
            entry->member->perform_with(memberMessage, outputStream);
        else
            catC(outputStream, "nil");
        catC(outputStream, ")");
    });
    _lispOutAttr_(outputStream);
    // The compare function comes after the attributes, as the keyword pair that lispInCreate
    // reads.
    if (functionName) {
        catC(outputStream, " #:compare-function #:");
        catC(outputStream, functionName);
    }
    catC(outputStream, ")");
}

void Map_c::lispOutDeep(id outputStream) {
    lispOut(outputStream, MSG("lispOutDeep:"));
}
void Map_c::lispOutShallow(id outputStream) {
    lispOut(outputStream, MSG("lispOutShallow:"));
}

id Map_c::lispInCreate(id pairList) {
    // Only keyword items count while creating; the compare function is set here so that lispIn,
    // later, reads keys the way that function needs.
    walkArchiveItems(pairList, [&](Index_any* index, id item) {
        if (!keywordp(item)) return;
        if (std::strcmp(static_cast<ArchiverKeyword_c*>(item)->getKeywordName(),
                        "compare-function") == 0)
            setCompareFunctionByName(this, lispInKeyword(index));
        else
            lispInOtherKeyword(index, item);
    });
    return this;
}

// Keys are read as the compare function takes them: integers under the
// integer functions, texts under compare-c-strings, objects otherwise; any
// other key would be compared as what it is not.
void Map_c::lispIn(id pairList) {
    walkArchiveItems(pairList, [&](Index_any* index, id item) {
        if (keywordp(item)) {
            // The keyword was taken while creating; next steps past its value so it is not read as
            // a pair.
            index->next();
            return;
        }
        if (!pairp(item)) archiveError("Expecting quoted dotted pair or cons expression");
        id car = static_cast<ArchiverPair_c*>(item)->getCar();
        id cdr = static_cast<ArchiverPair_c*>(item)->getCdr();
        bool integerKeys =
            compareFunc == &compareIntegers || compareFunc == &compareUnsignedIntegers;
        // The member first: nothing the map would own is made before it.
        id member = lispInMember(getZone(), cdr);
        id key;
        // A number key needs an integer compare function, and an integer compare function needs
        // number keys; both ways are checked.
        if (valuep(car)) {
            auto* value = static_cast<ArchiverValue_c*>(car);
            if (value->getValueType() != 'i') archiveError("ArchiverValue not integer");
            if (!integerKeys)
                archiveError("> integer key in a map without an integer compare function\n");
            key = asWord(value->getInteger());
        } else if (integerKeys) {
            archiveError("ArchiverValue not integer");
            return;
        } else if (stringp(car) && compareFunc == &compareCStrings) {
            // Under compare-c-strings a string becomes a text copied into the map's zone, strlen +
            // 1 bytes with its terminator, and the map is marked as owning key texts so
            // releaseEntry and mapAllocations free and report them.
            const char* text = static_cast<String_c*>(car)->getC();
            size_t n = std::strlen(text) + 1;
            auto* copy = static_cast<char*>(getZone()->allocBlock(n));
            std::memcpy(copy, text, n);
            key = asWord(copy);
            bits |= BitOwnedKeyTexts;
            zbits |= ZoneBitAllocations;
        } else if (compareFunc == &compareCStrings) {
            archiveError("> key of a compare-c-strings map not a string\n");
            return;
        } else if (stringp(car)) {
            // Other strings become String copies in the map's zone; any other key is built from
            // its form.
            key = static_cast<String_c*>(car)->copy(getZone());
        } else {
            key = cohort::lispIn(getZone(), car);
        }
        // When insertLoaded refuses the key, a text copied above is freed again; other keys are
        // left as made.
        if (!insertLoaded(key, member) && (bits & BitOwnedKeyTexts))
            getZone()->freeBlock_blockSize(key, std::strlen(reinterpret_cast<char*>(key)) + 1);
    });
}

} // namespace cohort
