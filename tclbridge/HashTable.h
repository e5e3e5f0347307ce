// HashTable: a hash table keyed by strings, objects or integers, as the
// interpreter wrappers use it for their registry of named objects.
//
// The first character of the key description chooses hashing and equality:
// "@" or "#" objects, "*" or "%" strings (compared by their characters), "^"
// pointers, anything else integers. Keys and values are stored as given: the
// table copies nothing but its two descriptions.
//
// A root object on the general heap: alloc, init..., free.
#pragma once

#include "defobj/Object.h"

namespace cohort {

struct HashEntry;

// Where an iteration stands (initState, nextState:key:value:).
struct HashState {
    unsigned bucket = 0;
    HashEntry* entry = nullptr;
};

class HashTable : public Object {
    COHORT_CLASS(HashTable, Object)

    unsigned count_ = 0; // ivar "count"
    char* keyDesc = nullptr;
    char* valueDesc = nullptr;
    unsigned _nbBuckets = 0;
    HashEntry** _buckets = nullptr;

    static constexpr unsigned DefaultCapacity = 32;

    // alloc + initKeyDesc:valueDesc:capacity:
    static HashTable* make(const char* keyDesc, const char* valueDesc,
                           unsigned capacity = DefaultCapacity);
    static id newKeyDesc_valueDesc_capacity(Class* self, const char* keyDesc,
                                            const char* valueDesc, unsigned capacity);
    static id newKeyDesc(Class* self, const char* keyDesc);

    id init() override;
    id initKeyDesc(const char* keyDesc);
    id initKeyDesc_valueDesc(const char* keyDesc, const char* valueDesc);
    id initKeyDesc_valueDesc_capacity(const char* keyDesc, const char* valueDesc,
                                      unsigned capacity);

    unsigned count() const { return count_; }
    bool isKey(const void* key) const;
    void* valueForKey(const void* key) const;
    // Replaces any entry with an equal key; answers its value or null.
    void* insertKey_value(const void* key, void* value);
    void* removeKey(const void* key);

    HashState initState() const;
    // Stores the next entry's key and value and answers true, or answers
    // false when no entry is left.
    bool nextState_key_value(HashState* state, const void** key, void** value) const;

    id empty();
    id freeObjects();
    id shallowCopy() override;
    id deepen() override;
    id makeObjectsPerform(Sel message);
    id makeObjectsPerform_with(Sel message, id argument);
    id free() override;

  private:
    unsigned bucketOf(const void* key) const;
    bool equalKeys(const void* a, const void* b) const;
    bool objectValues() const { return valueDesc && valueDesc[0] == '@'; }
    void grow();
};

} // namespace cohort
