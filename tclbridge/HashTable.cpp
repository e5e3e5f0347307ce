/*
 * Implements a chained hash table whose first key-description character picks how keys are hashed
 * and compared, with helpers exposed as toolkit messages and instance variables. Every lookup,
 * insert and remove reaches its chain through bucketOf and walks it with equalKeys. The bucket
 * count stays a power of two from init onward, since grow only doubles it, so a mask can pick the
 * bucket. Init must run before any other method, because every method reads _buckets and keyDesc.
 * An iteration's HashState is valid only while the entry it holds stays in the table and the table
 * does not grow.
 */
#include "tclbridge/HashTable.h"

#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "defobj/ClassBuilder.h"
#include "defobj/Zone.h"

namespace cohort {

// One link of a bucket's singly linked chain; new entries are pushed at the chain's head.
struct HashEntry {
    const void* key;
    void* value;
    HashEntry* next;
};

// Registers each selector and instance variable with the class record; _buckets is not among the
// instance variables.
COHORT_DEFINE_CLASS(HashTable) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&HashTable::newKeyDesc_valueDesc_capacity>("newKeyDesc:valueDesc:capacity:");
    c.classMethod<&HashTable::newKeyDesc>("newKeyDesc:");
    c.method<&HashTable::init>("init");
    c.method<&HashTable::initKeyDesc>("initKeyDesc:");
    c.method<&HashTable::initKeyDesc_valueDesc>("initKeyDesc:valueDesc:");
    c.method<&HashTable::initKeyDesc_valueDesc_capacity>("initKeyDesc:valueDesc:capacity:");
    c.method<&HashTable::count>("count");
    c.method<&HashTable::isKey>("isKey:");
    c.method<&HashTable::valueForKey>("valueForKey:");
    c.method<&HashTable::insertKey_value>("insertKey:value:");
    c.method<&HashTable::removeKey>("removeKey:");
    c.method<&HashTable::empty>("empty");
    c.method<&HashTable::freeObjects>("freeObjects");
    c.method<&HashTable::shallowCopy>("shallowCopy");
    c.method<&HashTable::deepen>("deepen");
    c.method<&HashTable::makeObjectsPerform>("makeObjectsPerform:");
    c.method<&HashTable::makeObjectsPerform_with>("makeObjectsPerform:with:");
    c.method<&HashTable::free>("free");
    c.ivar<&HashTable::count_>("count");
    c.ivar<&HashTable::keyDesc>("keyDesc");
    c.ivar<&HashTable::valueDesc>("valueDesc");
    c.ivar<&HashTable::_nbBuckets>("_nbBuckets");
}

namespace {

char* copyText(const char* text) {
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(xmalloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// Doubles from 1 until n is reached, stopping at 2^31: 33 gives 64, 32 gives 32.
unsigned powerOfTwoAtLeast(unsigned n) {
    unsigned size = 1;
    while (size < n && size < (1u << 31))
        size <<= 1;
    return size;
}

} // namespace

// Allocates from this class's own record rather than a passed class, and answers the typed
// pointer.
HashTable* HashTable::make(const char* keyDesc, const char* valueDesc, unsigned capacity) {
    auto* table = static_cast<HashTable*>(Object::alloc(classRecord()));
    table->initKeyDesc_valueDesc_capacity(keyDesc, valueDesc, capacity);
    return table;
}

id HashTable::newKeyDesc_valueDesc_capacity(Class* self, const char* keyDesc, const char* valueDesc,
                                            unsigned capacity) {
    auto* table = static_cast<HashTable*>(Object::alloc(self));
    return table->initKeyDesc_valueDesc_capacity(keyDesc, valueDesc, capacity);
}

id HashTable::newKeyDesc(Class* self, const char* keyDesc) {
    return newKeyDesc_valueDesc_capacity(self, keyDesc, "@", DefaultCapacity);
}

id HashTable::init() {
    return initKeyDesc_valueDesc_capacity("@", "@", DefaultCapacity);
}

id HashTable::initKeyDesc(const char* keyDesc) {
    return initKeyDesc_valueDesc_capacity(keyDesc, "@", DefaultCapacity);
}

id HashTable::initKeyDesc_valueDesc(const char* keyDesc, const char* valueDesc) {
    return initKeyDesc_valueDesc_capacity(keyDesc, valueDesc, DefaultCapacity);
}

id HashTable::initKeyDesc_valueDesc_capacity(const char* keyDesc_, const char* valueDesc_,
                                             unsigned capacity) {
    if (!keyDesc_) error("in %s, NULL keyDesc\n", "initKeyDesc:valueDesc:capacity:");
    if (!valueDesc_) error("in %s, NULL valueDesc\n", "initKeyDesc:valueDesc:capacity:");
    // The buckets first: a capacity too large to allocate is refused with
    // the table as it was.
    unsigned size = powerOfTwoAtLeast(capacity ? capacity : DefaultCapacity);
    // The zeroed array makes every bucket an empty chain.
    auto* buckets = static_cast<HashEntry**>(xcalloc(size, sizeof(HashEntry*)));
    char* keys = copyText(keyDesc_);
    char* values = copyText(valueDesc_);
    // A second init starts over: what the first one made goes first.
    if (_buckets) empty();
    xfree(_buckets);
    xfree(keyDesc);
    xfree(valueDesc);
    keyDesc = keys;
    valueDesc = values;
    _nbBuckets = size;
    _buckets = buckets;
    count_ = 0;
    return this;
}

// Masking with _nbBuckets - 1 works only because the bucket count is a power of two.
unsigned HashTable::bucketOf(const void* key) const {
    uintptr_t h = 0;
    switch (keyDesc[0]) {
    case '@':
    case '#':
        // The address, as Object's hash answers it; the key is never read,
        // so a key that has gone away can still be looked up and removed.
        h = reinterpret_cast<uintptr_t>(key);
        break;
    // Each character is shifted by 0, 1, 2, 3, 0... bits and XORed in: "ab" gives 97 ^ (98 << 1) =
    // 165, which is bucket 5 of 32. A null string stays at 0, so it lands in bucket 0.
    case '*':
    case '%':
        if (key) {
            unsigned shift = 0;
            for (const char* p = static_cast<const char*>(key); *p; ++p) {
                h ^= static_cast<uintptr_t>(static_cast<unsigned char>(*p)) << shift;
                shift = (shift + 1) & 3;
            }
        }
        break;
    // Dropping two bits puts 0x1000 and 0x1004 in buckets 0 and 1 of 32, rather than 0 and 4.
    case '^':
        h = reinterpret_cast<uintptr_t>(key) >> 2;
        break;
    default:
        h = reinterpret_cast<uintptr_t>(key);
        break;
    }
    return static_cast<unsigned>(h & (_nbBuckets - 1));
}

// Identity decides for every kind; only string kinds go on to compare characters, and a null key
// equals only another null.
bool HashTable::equalKeys(const void* a, const void* b) const {
    if (a == b) return true;
    if ((keyDesc[0] == '*' || keyDesc[0] == '%') && a && b)
        return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
    return false;
}

bool HashTable::isKey(const void* key) const {
    for (HashEntry* e = _buckets[bucketOf(key)]; e; e = e->next)
        if (equalKeys(e->key, key)) return true;
    return false;
}

void* HashTable::valueForKey(const void* key) const {
    for (HashEntry* e = _buckets[bucketOf(key)]; e; e = e->next)
        if (equalKeys(e->key, key)) return e->value;
    return nullptr;
}

void* HashTable::insertKey_value(const void* key, void* value) {
    void* previous = nullptr;
    HashEntry** link = &_buckets[bucketOf(key)];
    for (HashEntry* e = *link; e; e = e->next)
        if (equalKeys(e->key, key)) {
            previous = e->value;
            // The new key pointer replaces the old one, so for string keys the table now holds the
            // caller's latest copy.
            e->key = key;
            e->value = value;
            return previous;
        }
    auto* entry = static_cast<HashEntry*>(xmalloc(sizeof(HashEntry)));
    *entry = HashEntry{key, value, *link};
    *link = entry;
    // Grows once entries outnumber buckets: with 32 buckets, the 33rd new entry makes 64.
    if (++count_ > _nbBuckets) grow();
    return nullptr;
}

void* HashTable::removeKey(const void* key) {
    for (HashEntry** link = &_buckets[bucketOf(key)]; *link; link = &(*link)->next)
        if (equalKeys((*link)->key, key)) {
            HashEntry* gone = *link;
            *link = gone->next;
            xfree(gone);
            --count_;
            break;
        }
    return nullptr;
}

void HashTable::grow() {
    HashEntry** old = _buckets;
    unsigned oldCount = _nbBuckets;
    _nbBuckets *= 2;
    // Entries are relinked rather than copied, so pointers to them stay valid; bucketOf reads the
    // new _nbBuckets.
    _buckets = static_cast<HashEntry**>(xcalloc(_nbBuckets, sizeof(HashEntry*)));
    for (unsigned b = 0; b < oldCount; ++b)
        for (HashEntry* e = old[b]; e;) {
            // The next link is saved first because pushing the entry into its new bucket
            // overwrites e->next.
            HashEntry* next = e->next;
            HashEntry** link = &_buckets[bucketOf(e->key)];
            e->next = *link;
            *link = e;
            e = next;
        }
    xfree(old);
}

HashState HashTable::initState() const {
    return HashState{0, nullptr};
}

bool HashTable::nextState_key_value(HashState* state, const void** key, void** value) const {
    // A null entry means the walk starts at the head of state->bucket. Once past the last bucket,
    // the entry stays null and the bucket stays out of range, so every later call also answers
    // false.
    HashEntry* e = state->entry ? state->entry->next : nullptr;
    if (!state->entry && state->bucket < _nbBuckets) e = _buckets[state->bucket];
    while (!e) {
        if (++state->bucket >= _nbBuckets) {
            state->entry = nullptr;
            return false;
        }
        e = _buckets[state->bucket];
    }
    state->entry = e;
    if (key) *key = e->key;
    if (value) *value = e->value;
    return true;
}

id HashTable::empty() {
    // Only entries are released; keys and values belong to the caller.
    for (unsigned b = 0; b < _nbBuckets; ++b) {
        for (HashEntry* e = _buckets[b]; e;) {
            HashEntry* next = e->next;
            xfree(e);
            e = next;
        }
        _buckets[b] = nullptr;
    }
    count_ = 0;
    return this;
}

id HashTable::freeObjects() {
    // Empty first and free each value once: values may repeat, or be this
    // table itself.
    std::vector<id> values;
    // Values are gathered only when the value description begins with "@"; otherwise this just
    // empties.
    if (objectValues())
        for (unsigned b = 0; b < _nbBuckets; ++b)
            for (HashEntry* e = _buckets[b]; e; e = e->next)
                if (e->value) values.push_back(static_cast<id>(e->value));
    empty();
    // Seeding with this keeps the table from freeing itself, and insert's result skips repeated
    // values.
    std::unordered_set<id> freed{this};
    for (id value : values)
        if (freed.insert(value).second) value->free();
    return this;
}

id HashTable::shallowCopy() {
    auto* copy = static_cast<HashTable*>(Object::alloc(isa));
    // Passing the current bucket count sizes the copy so that inserting never makes it grow. The
    // copy shares every key and value pointer.
    copy->initKeyDesc_valueDesc_capacity(keyDesc, valueDesc, _nbBuckets);
    for (unsigned b = 0; b < _nbBuckets; ++b)
        for (HashEntry* e = _buckets[b]; e; e = e->next)
            copy->insertKey_value(e->key, e->value);
    return copy;
}

id HashTable::deepen() {
    if (objectValues())
        for (unsigned b = 0; b < _nbBuckets; ++b)
            for (HashEntry* e = _buckets[b]; e; e = e->next)
                if (e->value) e->value = static_cast<id>(e->value)->deepCopy();
    return this;
}

id HashTable::makeObjectsPerform(Sel message) {
    for (unsigned b = 0; b < _nbBuckets; ++b)
        for (HashEntry* e = _buckets[b]; e; e = e->next)
            if (e->value) static_cast<id>(e->value)->perform(message);
    return this;
}

id HashTable::makeObjectsPerform_with(Sel message, id argument) {
    for (unsigned b = 0; b < _nbBuckets; ++b)
        for (HashEntry* e = _buckets[b]; e; e = e->next)
            if (e->value) static_cast<id>(e->value)->perform_with(message, argument);
    return this;
}

id HashTable::free() {
    // Entries go first while _buckets is still valid; the descriptions were copied at init, so
    // they are the table's to release.
    if (_buckets) empty();
    xfree(_buckets);
    xfree(keyDesc);
    xfree(valueDesc);
    // The fields are cleared so that nothing points to released memory before Object::free runs.
    _buckets = nullptr;
    keyDesc = valueDesc = nullptr;
    return Object::free();
}

} // namespace cohort
