// Maps: members stored under keys, in ascending key order.
//
// Keys are single words: objects compared with compare: (or by address),
// 32-bit integers, or C strings, by the map's compare function. The entries
// form the map's internal list in key order, which the map's indexes walk,
// and a red-black tree over the same entries answers every search by key.
#pragma once

#include <type_traits>

#include "collections/Collection_any.h"
#include "collections/MapTree.h"

namespace cohort {

class List_any;

// Compares the key stored in an entry with the key being looked for:
// negative, zero or positive.
using MapCompareFunction = int (*)(id entryKey, id givenKey);

int compareIDs(id a, id b);              // "compare-ids": addresses, unsigned
int compareIntegers(id a, id b);         // "compare-integers": signed 32-bit
int compareUnsignedIntegers(id a, id b); // "compare-unsigned-integers": unsigned 32-bit
int compareCStrings(id a, id b);         // "compare-c-strings": strcmp

// The archive name of one of the four functions above, or null.
const char* compareFunctionName(MapCompareFunction function);
// setCompareFunction: with the function of that archive name; any other name
// raises InvalidArgument.
void setCompareFunctionByName(id aMap, const char* name);

// A key or member given as a word (an integer key, say).
template <class T> id asWord(T value) {
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<id>(const_cast<void*>(static_cast<const void*>(value)));
    else
        return reinterpret_cast<id>(static_cast<intptr_t>(value));
}

// The keys are texts the map copied from an archive and owns.
constexpr uint32_t BitOwnedKeyTexts = 0x100;

class Map_c : public Collection_any {
    COHORT_CLASS(Map_c, Collection_any)

    id list = nullptr; // the entries in key order, a member-linked list
    MapCompareFunction compareFunc = nullptr;
    MapEntry* root = nullptr; // the same entries as a balanced tree
    // zoneObjectsFreed() when removeDroppedKeys last looked: no key can
    // have gone until some object is freed.
    uint64_t keysCheckedAt = 0;
    // Whether a key may be someone else's object, which can go while in the
    // map: keys kept as the map's own parts (keepAsPartOf) go only when the
    // map's owner removes them, so a map holding only those needs no look.
    bool foreignKeys = false;

    // ---- Creating phase ----------------------------------------------------
    void setCompareFunction(MapCompareFunction function) { compareFunc = function; }
    // Archive input at creation: the compare function and the attributes.
    id lispInCreate(id pairList);
    id createEnd() override;

    // ---- Using phase -------------------------------------------------------
    MapCompareFunction getCompareFunction() const { return compareFunc; }
    // A compare function of its owner's own reads keys as its owner's kind:
    // an object text gave as a key would be misread.
    bool privateKeys() const {
        return compareFunc && compareFunc != compareIDs && compareFunc != compareIntegers &&
               compareFunc != compareUnsignedIntegers && compareFunc != compareCStrings;
    }
    // Set by an owner whose keys are live objects of the toolkit (a probe
    // map's names): text may then walk the map, read-only.
    bool walkableKeys = false;
    void setWalkableFromText() { walkableKeys = true; }
    const char* unusableReason() const override {
        if (privateKeys() && !walkableKeys)
            return "keeps keys of its owner's own kind: only its owner uses it";
        return Superclass::unusableReason();
    }
    const char* textRefusal(Sel message) const override;
    id at(id key);
    bool at_insert(id key, id anObject);
    id at_replace(id key, id anObject);
    bool at_memberSlot(id key, id** memberSlot);
    bool at_keySlot_memberSlot(id key, id** keySlot, id** memberSlot);
    id removeKey(id key);

    id begin(id aZone) override;
    id _createIndex__forIndexSubclass(id aZone, Class* indexClass);
    id _createPermutedIndex__forIndexSubclass(id aZone, Class* indexClass);
    id createIndex_fromMember(id aZone, id anObject);
    using Collection_any::copy;
    id copy(id aZone) override;

    bool allSameKeyClass();
    bool allStringKeys();
    bool allSameClass() override;

    void mapAllocations(MapAllocations* record) override;
    // Archive form: (cons key member) per entry, then the options.
    void lispOutDeep(id outputStream);
    void lispOutShallow(id outputStream);
    // Inserts the (key . member) pairs of an archive form.
    void lispIn(id pairList);
    // Adds an entry read from an archive, as at:insert: does for this kind
    // of map (a subclass that checks its members checks these too).
    virtual bool insertLoaded(id key, id anObject) { return at_insert(key, anObject); }

    // ---- For the indexes and subclasses ------------------------------------
    List_any* entries() const { return reinterpret_cast<List_any*>(list); }
    // The entry with a key equal to `key`, or null.
    MapEntry* findEntry(id key);
    // The entry with a key equal to `key`, inserted (with a null member)
    // when there is none; `inserted` tells which.
    MapEntry* findOrInsert(id key, bool& inserted);
    // Forgets an entry already taken out of the internal list.
    void releaseEntry(MapEntry* entry);
    // Whether keys are objects (no compare function, or compare-ids).
    bool objectKeys() const { return !compareFunc || compareFunc == compareIDs; }

    // The map's own comparison: its function, else compare: sent to the key.
    int compareKeys(id entryKey, id givenKey);
    // Takes out the entries whose key object was dropped while in the map
    // (a map that owns none of its keys may be left holding one), so that
    // it can be searched again; answers how many went.
    unsigned removeDroppedKeys();

  private:
    void makeEntryList();
    void lispOut(id outputStream, Sel memberMessage);
};

} // namespace cohort
