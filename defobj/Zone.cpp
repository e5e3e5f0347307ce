#include "defobj/Zone.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "defobj/ClassBuilder.h"
#include "defobj/LiveObjects.h"
#include "defobj/Module.h"
#include "defobj/Symbol.h"

namespace cohort {

namespace {
// Copied in whole, so that making an object loads its call directly.
constinit PopulationListOps populationList{};
} // namespace

void installPopulationList(const PopulationListOps& ops) {
    populationList = ops;
}

COHORT_DEFINE_CLASS(Zone_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.creating();
    c.method<&Zone_c::setPageSize>("setPageSize:");
    c.method<&Zone_c::createEnd>("createEnd");
    c.using_();
    c.method<&Zone_c::getPageSize>("getPageSize");
    c.method<&Zone_c::getComponentZone>("getComponentZone");
    // The population is the zone's own: text that changed it would corrupt it.
    c.method<&Zone_c::getPopulation>("getPopulation").internal();
    c.method<&Zone_c::allocIVars>("allocIVars:").internal();
    c.method<&Zone_c::copyIVars>("copyIVars:").internal();
    c.method<&Zone_c::freeIVars>("freeIVars:").internal();
    c.method<&Zone_c::allocIVarsComponent>("allocIVarsComponent:").internal();
    c.method<&Zone_c::copyIVarsComponent>("copyIVarsComponent:").internal();
    c.method<&Zone_c::freeIVarsComponent>("freeIVarsComponent:").internal();
    c.method<&Zone_c::alloc>("alloc:").internal();
    c.method<&Zone_c::free>("free:");
    c.method<&Zone_c::allocBlock>("allocBlock:").internal();
    c.method<&Zone_c::freeBlock_blockSize>("freeBlock:blockSize:");
    c.method<&Zone_c::describe>("describe:");
    c.method<&Zone_c::describeForEach>("describeForEach:");
    c.method<&Zone_c::describeForEachID>("describeForEachID:");
    c.method<&Zone_c::mapAllocations>("mapAllocations:");
    c.ivar<&Zone_c::componentZone>("componentZone");
    c.ivar<&Zone_c::population>("population");
    c.ivar<&Zone_c::populationTotal>("populationTotal");
    c.ivar<&Zone_c::objectCount>("objectCount");
    c.ivar<&Zone_c::objectTotal>("objectTotal");
    c.ivar<&Zone_c::blockCount>("blockCount");
    c.ivar<&Zone_c::blockTotal>("blockTotal");
    c.ivar<&Zone_c::allocCount>("allocCount");
    c.ivar<&Zone_c::allocTotal>("allocTotal");
    c.ivar<&Zone_c::internalAllocations>("internalAllocations");
}

Class* componentZoneClass;

COHORT_DEFINE_CLASS(ComponentZone_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    componentZoneClass = c.record();
    c.usingOnly();
    c.method<&ComponentZone_c::allocIVars>("allocIVars:").internal();
    c.method<&ComponentZone_c::copyIVars>("copyIVars:").internal();
    c.method<&ComponentZone_c::getComponentZone>("getComponentZone");
    c.ivar<&ComponentZone_c::baseZone>("baseZone");
    c.ivar<&ComponentZone_c::componentZone>("componentZone");
}

// ---- System allocation ----------------------------------------------------------

// No single block is larger: bigger requests come from absurd counts (text
// asking for 2^31 members), not from models.
constexpr size_t MaxBlockSize = size_t{1} << 30;

namespace {
[[noreturn, gnu::cold]] void refuseBlockSize(size_t count, size_t size) {
    RAISE(InvalidAllocSize,
          "> request for %zu blocks of %zu bytes exceeds the limit of %zu bytes\n", count, size,
          MaxBlockSize);
    std::abort();
}
} // namespace

namespace {
// Relaxed loads and stores: counting must not weigh on what it counts, and a
// count lost to a race between threads harms nothing.
std::atomic<uint64_t> allocations{0};
inline void countAllocation() {
    allocations.store(allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
} // namespace

uint64_t allocationsMade() {
    return allocations.load(std::memory_order_relaxed);
}

// The checks multiply, never divide: every zone object comes this way.
void* xmalloc(size_t size) {
    countAllocation();
    if (size > MaxBlockSize) [[unlikely]]
        refuseBlockSize(1, size);
    void* block = std::malloc(size ? size : 1);
    if (!block) std::abort();
    return block;
}

void* xcalloc(size_t count, size_t size) {
    size_t total;
    if (__builtin_mul_overflow(count, size, &total) || total > MaxBlockSize) [[unlikely]]
        refuseBlockSize(count, size);
    countAllocation();
    void* block = std::calloc(count ? count : 1, size ? size : 1);
    if (!block) std::abort();
    return block;
}

void xfree(void* block) {
    std::free(block);
}

// The system allocator hands out blocks aligned for any object (16 bytes
// here), so the double-word alignment every zone block needs always holds.
static_assert(alignof(std::max_align_t) >= 8);

Zone_c* (*zoneStandIn)(id object);

Zone_c* checkedZone(id zone) {
    if (!zone) RAISE(InvalidArgument, "> no zone given (the zone argument is nil)\n");
    if (zone->isa->compiledClass() != Zone_c::classRecord() &&
        !zone->isa->isSubclassOf(Zone_c::classRecord())) {
        if (Zone_c* standIn = zoneStandIn ? zoneStandIn(zone) : nullptr) return standIn;
        RAISE(InvalidArgument, "> %s@%p given where a zone is needed\n", zone->isa->name,
              static_cast<void*>(zone));
    }
    return static_cast<Zone_c*>(zone);
}

Zone_c* fullZoneOf(id zone) {
    if (zone && isComponentZone(zone)) return static_cast<ComponentZone_c*>(zone)->baseZone;
    return checkedZone(zone);
}

bool isZonePopulation(id object) {
    // The list is a component allocation of its zone: its zone word names
    // the full zone, not the component zone it was made through.
    auto* member = dynamic_cast<Object_s*>(object);
    if (!member || !(member->zbits & ZoneBitComponent)) return false;
    Zone_c* zone = member->getZone();
    return zone && zone->getPopulation() == object;
}

id allocIn(id zone, Class* aClass) {
    if (zone && isComponentZone(zone))
        return static_cast<ComponentZone_c*>(zone)->allocIVars(aClass);
    return checkedZone(zone)->allocIVars(aClass);
}

id copyIn(id zone, id object) {
    if (zone && isComponentZone(zone))
        return static_cast<ComponentZone_c*>(zone)->copyIVars(object);
    return checkedZone(zone)->copyIVars(object);
}

namespace {

size_t instanceSizeOf(id object) {
    return static_cast<size_t>(object->isa->instanceSize);
}

// Makes a C++ object of aClass in zeroed memory.
id constructIn(void* memory, Class* aClass) {
    if (aClass->construct) aClass->construct(memory);
    // The copy is of the source's class, whatever the copy constructor
    // left in isa (the zones the bootstrap makes rely on this).
    auto* object = static_cast<Object*>(memory);
    object->isa = aClass;
    return object;
}

void destroy(id object) {
    object->~Object();
}

// Refused before anything is made: a byte copy of a member that owns memory
// (a unique_ptr) would leave both objects owning it.
void checkCopyable(id object) {
    if (!object->isa->copyConstruct)
        RAISE(CreateUsage, "> class %s cannot be copied: a member of its objects cannot be\n",
              object->isa->name);
}

// The C++ object by its copy constructor (a text or a vector member gets
// its own copy); variables a class made at run time adds after it, byte for
// byte.
id copyInto(void* memory, id source, size_t size) {
    Class* aClass = source->isa;
    aClass->copyConstruct(memory, source);
    auto made = static_cast<size_t>(aClass->constructedSize);
    if (size > made)
        std::memcpy(static_cast<char*>(memory) + made,
                    reinterpret_cast<const char*>(static_cast<Object*>(source)) + made, size - made);
    return static_cast<Object*>(memory);
}

} // namespace

// ---- Creating ---------------------------------------------------------------------

void Zone_c::setPageSize(int pageSize) {
    RAISE(NotImplemented,
          "> PageSize option not yet implemented.\n"
          "> Page size must be a power of two, at least 256, and no greater than\n"
          "> the page size of the zone owner.  Page size requested was: %d.\n",
          pageSize);
}

id Zone_c::createEnd() {
    if (isCustomizing()) {
        // Every zone made from the customization is a copy of this prototype
        // that completes itself.
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    zbits |= ZoneBitAllocations;
    CreateDrop_s::createEnd();
    componentZone = static_cast<ComponentZone_c*>(
        allocIVarsComponent(ComponentZone_c::classRecord()->handle()));
    componentZone->baseZone = this;
    componentZone->componentZone = componentZone;
    // The population links live in the two words before each member.
    if (populationList.make)
        population =
            populationList.make(componentZone, -static_cast<int>(sizeof(PopulationLinks)));
    populationTotal = objectCount = objectTotal = 0;
    return this;
}

// ---- Object blocks --------------------------------------------------------------------

namespace {

// Blocks of dropped objects, kept by size for the next objects of that size:
// models make and drop agents all the time, and a block taken back here costs
// less than the system allocator's round trip. A few per size, so that little
// memory is held back. Sanitized builds give every block back at once, so that
// a read of a dropped object is still caught.
#ifdef __SANITIZE_ADDRESS__
constexpr bool KeepObjectBlocks = false;
#else
constexpr bool KeepObjectBlocks = true;
#endif

class ObjectBlocks {
  public:
    void* take(size_t size) {
        size_t c = classOf(size);
        if (!KeepObjectBlocks || c >= Classes) return xmalloc(size);
        if (Free* f = heads_[c]) {
            countAllocation();
            heads_[c] = f->next;
            --counts_[c];
            return f;
        }
        return xmalloc(blockOf(c)); // the whole class: any block of it serves
    }
    void give(void* block, size_t size) {
        size_t c = classOf(size);
        if (!KeepObjectBlocks || c >= Classes || counts_[c] == Kept) {
            xfree(block);
            return;
        }
        auto* f = static_cast<Free*>(block);
        f->next = heads_[c];
        heads_[c] = f;
        ++counts_[c];
    }

  private:
    struct Free {
        Free* next;
    };
    static constexpr size_t Step = 16, Classes = 33, Kept = 64;
    // By the system allocator's own steps: blocks of 8 bytes less than a
    // multiple of 16 (its size word makes up the rest), so that a block
    // taken for a class costs what one of the object's own size would.
    static size_t classOf(size_t size) { return (size + 8 + Step - 1) / Step; }
    static size_t blockOf(size_t c) { return c * Step - 8; }

    Free* heads_[Classes] = {};
    uint8_t counts_[Classes] = {};
};

constinit ObjectBlocks objectBlocks;

} // namespace

// ---- Population objects ---------------------------------------------------------------

id Zone_c::newPopulationObject(Class* aClass, const void* source) {
    size_t size = static_cast<size_t>(aClass->instanceSize);
    auto* links = static_cast<PopulationLinks*>(objectBlocks.take(sizeof(PopulationLinks) + size));
    void* memory = links + 1;
    // Only a completed zone keeps a population (the bootstrap zone never is).
    if (population) {
        // The object's own links go in last, as addLast: would put them.
        populationList.linkLast(population, links);
        populationTotal += static_cast<uint32_t>(size);
    } else {
        links->next = links->prev = nullptr;
    }
    noteLiveObject(memory);
    if (source) return copyInto(memory, static_cast<id>(const_cast<void*>(source)), size);
    std::memset(memory, 0, size);
    return constructIn(memory, aClass);
}

id Zone_c::allocIVars(Class* aClass) {
    auto* object = static_cast<Object_s*>(newPopulationObject(aClass, nullptr));
    object->zbits = reinterpret_cast<uintptr_t>(this);
    return object;
}

id Zone_c::copyIVars(id anObject) {
    checkCopyable(anObject);
    auto* object = static_cast<Object_s*>(newPopulationObject(anObject->isa, anObject));
    uintptr_t kept = static_cast<Object_s*>(anObject)->zbits & ZoneBitAllocations;
    object->zbits = reinterpret_cast<uintptr_t>(this) | kept;
    return object;
}

void Zone_c::freeIVars(id anObject) {
    auto* object = static_cast<Object_s*>(anObject);
    if (object->zbits & ZoneBitComponent)
        RAISE(InvalidOperation,
              "> object being freed by freeIVars: (%0#8lx: %s)\n"
              "> was allocated for restricted internal use by\n"
              "> allocIVarsComponent: or copyIVarsComponent:,\n"
              "> and may only be freed by freeIVarsComponent:\n",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(anObject)),
              anObject->isa->name);
    size_t size = instanceSizeOf(anObject);
    PopulationLinks* links = linksBefore(anObject);
    // Straight through the object's own links, as an index made on it would.
    if (links->next) {
        populationList.unlink(population, links);
        populationTotal -= static_cast<uint32_t>(size);
    }
    noteFreedObject(anObject);
    destroy(anObject);
    std::memset(links, 0xFF, sizeof(PopulationLinks) + size);
    objectBlocks.give(links, sizeof(PopulationLinks) + size);
}

// ---- Component objects -------------------------------------------------------------

id Zone_c::allocIVarsComponent(Class* aClass) {
    size_t size = static_cast<size_t>(aClass->instanceSize);
    void* memory = std::memset(objectBlocks.take(size), 0, size);
    noteLiveObject(memory);
    ++objectCount;
    objectTotal += static_cast<uint32_t>(size);
    auto* object = static_cast<Object_s*>(constructIn(memory, aClass));
    object->zbits = reinterpret_cast<uintptr_t>(this) | ZoneBitComponent;
    return object;
}

id Zone_c::copyIVarsComponent(id anObject) {
    checkCopyable(anObject);
    size_t size = instanceSizeOf(anObject);
    void* memory = objectBlocks.take(size);
    copyInto(memory, anObject, size);
    noteLiveObject(memory);
    ++objectCount;
    objectTotal += static_cast<uint32_t>(size);
    auto* object = static_cast<Object_s*>(static_cast<Object*>(memory));
    uintptr_t kept = static_cast<Object_s*>(anObject)->zbits & ZoneBitAllocations;
    object->zbits = reinterpret_cast<uintptr_t>(this) | ZoneBitComponent | kept;
    return object;
}

void Zone_c::freeIVarsComponent(id anObject) {
    auto* object = static_cast<Object_s*>(anObject);
    if (!(object->zbits & ZoneBitComponent))
        RAISE(InvalidOperation,
              "> object being freed by freeIVarsComponent: (%0#8lx: %s)\n"
              "> was not allocated by allocIVarsComponent:\n"
              "> or copyIVarsComponent:\n",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(anObject)),
              anObject->isa->name);
    size_t size = instanceSizeOf(anObject);
    --objectCount;
    objectTotal -= static_cast<uint32_t>(size);
    destroy(anObject);
    noteFreedObject(anObject);
    std::memset(static_cast<void*>(anObject), 0xFF, size);
    objectBlocks.give(anObject, size);
}

// ---- Blocks ---------------------------------------------------------------------------

namespace {
// alloc: blocks keep their size in one word in front of the caller's bytes.
using SizeWord = uint64_t;
} // namespace

void* Zone_c::alloc(size_t size) {
    if (size == 0) RAISE(InvalidAllocSize, nullptr);
    auto* word = static_cast<SizeWord*>(xmalloc(sizeof(SizeWord) + size));
    *word = size;
    ++allocCount;
    allocTotal += static_cast<uint32_t>(size);
    std::memset(word + 1, 0xAA, size);
    return word + 1;
}

void Zone_c::free(void* block) {
    SizeWord* word = static_cast<SizeWord*>(block) - 1;
    --allocCount;
    allocTotal -= static_cast<uint32_t>(*word);
    xfree(word);
}

struct Zone_c::OwnedBlocks {
    std::unordered_map<void*, size_t> sizes;
};

void* Zone_c::allocPartBlock(size_t size) {
    if (size == 0) RAISE(InvalidAllocSize, nullptr);
    void* block = xmalloc(size);
    ++blockCount;
    blockTotal += static_cast<uint32_t>(size);
    std::memset(block, 0xAA, size);
    return block;
}

void Zone_c::freePartBlock(void* block, size_t size) {
    --blockCount;
    blockTotal -= static_cast<uint32_t>(size);
    std::memset(block, 0xFF, size);
    xfree(block);
}

void* Zone_c::allocBlock(size_t size) {
    void* block = allocPartBlock(size);
    if (!ownedBlocks) ownedBlocks = new OwnedBlocks;
    ownedBlocks->sizes.emplace(block, size);
    return block;
}

void Zone_c::freeBlock_blockSize(void* block, size_t size) {
    // A block of the zone's record is released at its own size (a wrong size
    // given back must not write past it); a part block as given.
    if (ownedBlocks) {
        auto found = ownedBlocks->sizes.find(block);
        if (found != ownedBlocks->sizes.end()) {
            size = found->second;
            ownedBlocks->sizes.erase(found);
        }
    }
    freePartBlock(block, size);
}

// After the zone's objects have gone (they free their own blocks as they go).
void Zone_c::releaseOwnedBlocks() {
    if (!ownedBlocks) return;
    OwnedBlocks* owned = ownedBlocks;
    ownedBlocks = nullptr;
    for (auto [block, size] : owned->sizes)
        freePartBlock(block, size);
    delete owned;
}

uint32_t Zone_c::getPopulationCount() const {
    return population ? populationList.count(population) : 0;
}

PopulationLinks* Zone_c::firstPopulationLinks() const {
    return population ? populationList.first(population) : nullptr;
}

// ---- Descriptions and drop ------------------------------------------------------------

void Zone_c::describe(id outputStream) {
    describeObjectLine(this, outputStream);
    char text[512];
    std::snprintf(text, sizeof text,
                  "> number of objects in population: %u\n"
                  "> total size of objects in population: %u\n",
                  getPopulationCount(), populationTotal);
    catC(outputStream, text);
    std::snprintf(text, sizeof text,
                  "> number of internal objects: %3u  total size: %u\n"
                  "> number of internal blocks:  %3u  total size: %u\n"
                  "> number of alloc blocks:  %5u  total size: %u\n",
                  objectCount, objectTotal, blockCount, blockTotal, allocCount, allocTotal);
    catC(outputStream, text);
}

void Zone_c::describeForEach(id outputStream) {
    forEachInPopulation([&](id o) { describeMember(o, outputStream); });
}

void Zone_c::describeForEachID(id outputStream) {
    forEachInPopulation([&](id o) { static_cast<Object_s*>(o)->describeID(outputStream); });
}

const char* Zone_c::dropRefusal() const {
    PopulationLinks* links = firstPopulationLinks();
    for (uint32_t n = getPopulationCount(); n; --n, links = links->next)
        if (auto* member = dynamic_cast<Object_s*>(objectAfter(links)))
            if (const char* why = member->dropRefusal()) return why;
    return nullptr;
}

void Zone_c::drop() {
    if (const char* why = dropRefusal())
        RAISE(SourceMessage,
              "> cannot drop a zone whose objects cannot all be dropped now:\n"
              "> cannot drop %s\n",
              why);
    CreateDrop_s::drop();
}

void Zone_c::mapAllocations(MapAllocations* record) {
    record->zone = this;
    record->descriptor = t_PopulationObject;
    // Dropping a member may drop others of this zone too, so no saved next
    // link is trusted: each turn starts after the last member left in place.
    PopulationLinks* kept = nullptr;
    for (;;) {
        PopulationLinks* first = firstPopulationLinks();
        PopulationLinks* links = kept ? kept->next : first;
        if (!links || (kept && links == first)) break;
        mapObject(record, objectAfter(links));
        if ((kept ? kept->next : firstPopulationLinks()) == links) kept = links;
    }
    if (componentZone) mapComponent(record, componentZone);
    if (population) mapComponent(record, population);
    releaseOwnedBlocks();
}

} // namespace cohort
