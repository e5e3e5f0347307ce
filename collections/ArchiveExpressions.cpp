/*
 * Implements the archive reader's keyword, value, array and pair objects. It registers their
 * methods and instance variables as read-only, builds each object in a given zone, and reports
 * owned storage to a mapAllocations: walk. A keyword owns a string that is made on the first
 * setKeywordName. An array owns a dims block and a zeroed data block, filled from a nested list of
 * values in row-major order. Each mapAllocations: reports the owned parts and then clears the
 * pointers to them.
 */
#include "collections/ArchiveExpressions.h"

#include <cstring>
#include <vector>

#include "collections/CollectionsModule.h"
#include "collections/List.h"
#include "collections/String.h"
#include "collections/TypePredicates.h"
#include "defobj/ArchiveError.h"

namespace cohort {

COHORT_DEFINE_CLASS(ArchiverKeyword_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.using_();
    c.method<&ArchiverKeyword_c::getKeywordName>("getKeywordName");
    c.method<&ArchiverKeyword_c::mapAllocations>("mapAllocations:");
    c.ivar<&ArchiverKeyword_c::keywordName>("keywordName");
}

COHORT_DEFINE_CLASS(ArchiverValue_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.using_();
    c.method<&ArchiverValue_c::getValueType>("getValueType");
    c.method<&ArchiverValue_c::getInteger>("getInteger");
    c.method<&ArchiverValue_c::getDouble>("getDouble");
    c.method<&ArchiverValue_c::getFloat>("getFloat");
    c.method<&ArchiverValue_c::getChar>("getChar");
    c.method<&ArchiverValue_c::getBoolean>("getBoolean");
    c.method<&ArchiverValue_c::getObject>("getObject");
    c.ivar<&ArchiverValue_c::type>("type");
    c.ivar<&ArchiverValue_c::value>("value");
}

COHORT_DEFINE_CLASS(ArchiverArray_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.using_();
    c.method<&ArchiverArray_c::getRank>("getRank");
    c.method<&ArchiverArray_c::getElementSize>("getElementSize");
    c.method<&ArchiverArray_c::getElementCount>("getElementCount");
    c.method<&ArchiverArray_c::getElementType>("getElementType");
    c.method<&ArchiverArray_c::mapAllocations>("mapAllocations:");
    c.ivar<&ArchiverArray_c::rank>("rank");
    c.ivar<&ArchiverArray_c::elementSize>("elementSize");
    c.ivar<&ArchiverArray_c::elementCount>("elementCount");
}

COHORT_DEFINE_CLASS(ArchiverPair_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.using_();
    c.method<&ArchiverPair_c::getCar>("getCar");
    c.method<&ArchiverPair_c::getCdr>("getCdr");
    c.ivar<&ArchiverPair_c::car>("car");
    c.ivar<&ArchiverPair_c::cdr>("cdr");
}

namespace {

// Reports an owned object to a mapAllocations: walk as it was allocated.
void mapOwned(MapAllocations* record, id object) {
    // A component is mapped as a component; any other owned object is reported as a population
    // object.
    if (static_cast<Object_s*>(object)->zbits & ZoneBitComponent) {
        mapComponent(record, object);
    } else {
        record->descriptor = t_PopulationObject;
        mapObject(record, object);
    }
}

} // namespace

// ---- Keyword ----------------------------------------------------------------------

void ArchiverKeyword_c::setKeywordName(const char* aName) {
    // A nil name raises before anything changes. The string is made only once, with the
    // allocations bit set; later calls overwrite its text.
    if (!aName) RAISE(InvalidArgument, "> argument is nil\n");
    if (!keywordName) {
        keywordName = CreateDrop_s::create(static_cast<Class*>(String), getZone());
        zbits |= ZoneBitAllocations;
    }
    static_cast<String_c*>(keywordName)->setC(aName);
}

const char* ArchiverKeyword_c::getKeywordName() const {
    return keywordName ? static_cast<String_c*>(keywordName)->getC() : "";
}

void ArchiverKeyword_c::mapAllocations(MapAllocations* record) {
    if (!keywordName) return;
    // The field is cleared before the string is reported, so the keyword no longer refers to it
    // afterwards.
    id name = keywordName;
    keywordName = nullptr;
    mapOwned(record, name);
}

// ---- Value --------------------------------------------------------------------------

ArchiverValue_c* ArchiverValue_c::make(id aZone, char type) {
    auto* value =
        static_cast<ArchiverValue_c*>(CreateDrop_s::create(creationClass(classRecord()), aZone));
    value->type = type;
    return value;
}

// Each stored type is converted to a double: for example, type 'i' holding 3 gives 3.0, and 'C'
// gives the character's code. Type '@' and any unknown type give 0.
double ArchiverValue_c::getDouble() const {
    switch (type) {
    case 'd':
        return value.d;
    case 'f':
        return value.f;
    case 'C':
        return value.ch;
    case 'i':
        return static_cast<double>(value.i);
    default:
        return 0;
    }
}

// ---- Array --------------------------------------------------------------------------

namespace {

// Writes leaves in the order they are visited, at next * elementSize in the data block. `next`
// counts the elements stored so far.
struct ArrayFill {
    ArchiverArray_c* array;
    unsigned next = 0;

    void store(ArchiverValue_c* leaf) {
        // make checks only that there are not fewer leaves than the dimensions give, so extra
        // leaves are caught here. For example, ((1 2 3) (4 5 6 7)) gives dims 2 x 3, and its
        // seventh leaf raises.
        if (next >= array->elementCount)
            archiveError("> array has more elements than its dimensions (%u)\n",
                         array->elementCount);
        char* at = static_cast<char*>(array->data) + size_t{next} * array->elementSize;
        switch (array->elementType) {
        case 'i': {
            int v = leaf->getInteger();
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case 'f': {
            float v = leaf->getFloat();
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case 'd': {
            double v = leaf->getDouble();
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case 'C': {
            // A 'C' leaf gives its character; any other leaf gives its integer, truncated to one
            // byte.
            auto v = static_cast<unsigned char>(leaf->getValueType() == 'C' ? leaf->getChar()
                                                                            : leaf->getInteger());
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case '@':
            break; // nil: already zero
        default:
            archiveError("Unknown element type");
        }
        ++next;
    }

    // At depth rank the item must be a value. Above that depth it must be a list, whose members
    // are visited in order, which gives row-major layout.
    void fill(id item, unsigned level) {
        if (level == array->rank) {
            if (!valuep(item)) archiveError("Array element not a number");
            store(static_cast<ArchiverValue_c*>(item));
            return;
        }
        if (!listp(item)) archiveError("Array element not a number");
        static_cast<List_any*>(item)->forEachMember([&](id member) { fill(member, level + 1); });
    }
};

// The number of items at the depth of the elements: no more can be stored,
// so no text can ask for a larger block than it fills.
uint64_t countLeaves(id item, unsigned level, unsigned rank) {
    // A non-list found above depth rank counts as one leaf, so that fill, not this count, reports
    // it.
    if (level == rank || !listp(item)) return 1;
    uint64_t n = 0;
    static_cast<List_any*>(item)->forEachMember(
        [&](id member) { n += countLeaves(member, level + 1, rank); });
    return n;
}

} // namespace

ArchiverArray_c* ArchiverArray_c::make(id aZone, id nestedList) {
    // The shape is read by following each first member down until a non-list or an empty list is
    // reached. For example, ((1 2 3) (4 5 6)) gives shape {2, 3}, a total of 6, and `first` as the
    // value 1.
    if (!listp(nestedList)) archiveError("> array dimensions must be given as a list\n");
    std::vector<unsigned> shape;
    id first = nestedList;
    uint64_t total = 1;
    while (listp(first)) {
        auto* list = static_cast<List_any*>(first);
        shape.push_back(list->count);
        total *= list->count;
        // The product is checked after every dimension, so elementCount always fits in an
        // unsigned.
        if (total > UINT32_MAX) archiveError("> array dimensions do not match its elements\n");
        // An empty list ends the shape with a total of 0. The array then gets no data block and
        // keeps type 'i' and size 4.
        if (list->count == 0) break;
        first = list->getFirst();
    }
    // This catches too few leaves, a total above the count. Too many leaves are caught by
    // ArrayFill::store.
    if (total > 0 && total > countLeaves(nestedList, 0, static_cast<unsigned>(shape.size())))
        archiveError("> array dimensions do not match its elements\n");
    char elementType = 'i';
    unsigned size = 4;
    if (total > 0) {
        if (!valuep(first)) archiveError("Array element not numeric");
        // The element type comes from the first leaf alone; store converts every later leaf to it.
        // For the example above this is 'i', size 4, so the data block is 24 bytes.
        elementType = static_cast<ArchiverValue_c*>(first)->getValueType();
        switch (elementType) {
        case 'i':
        case 'f':
            size = 4;
            break;
        case '@':
            size = sizeof(id);
            break;
        case 'C':
            size = 1;
            break;
        case 'd':
            size = 8;
            break;
        default:
            archiveError("Unknown number type");
        }
    }
    auto* array =
        static_cast<ArchiverArray_c*>(CreateDrop_s::create(creationClass(classRecord()), aZone));
    Zone_c* zone = array->getZone();
    array->rank = static_cast<unsigned>(shape.size());
    array->elementType = elementType;
    array->elementSize = size;
    array->elementCount = static_cast<unsigned>(total); // bounded by the members read
    array->zbits |= ZoneBitAllocations;
    // The dims block has one entry per level of the shape, and the shape always has at least one.
    array->dims = static_cast<unsigned*>(zone->allocBlock(shape.size() * sizeof(unsigned)));
    std::memcpy(array->dims, shape.data(), shape.size() * sizeof(unsigned));
    if (total > 0) {
        // The block is zeroed first, so '@' elements, which store writes nothing for, stay nil.
        array->data = zone->allocBlock(total * size);
        std::memset(array->data, 0, total * size);
        ArrayFill{array}.fill(nestedList, 0);
    }
    return array;
}

void ArchiverArray_c::mapAllocations(MapAllocations* record) {
    // Both blocks are reported with the sizes they were allocated with, and then forgotten.
    record->zone = getZone();
    if (dims) mapBlock(record, dims, rank * sizeof(unsigned));
    if (data) mapBlock(record, data, size_t{elementCount} * elementSize);
    dims = nullptr;
    data = nullptr;
}

// ---- Pair ---------------------------------------------------------------------------

ArchiverPair_c* ArchiverPair_c::make(id aZone, id first, id second) {
    // Both parts are stored as given, nil included, without a copy.
    auto* pair =
        static_cast<ArchiverPair_c*>(CreateDrop_s::create(creationClass(classRecord()), aZone));
    pair->car = first;
    pair->cdr = second;
    return pair;
}

} // namespace cohort
