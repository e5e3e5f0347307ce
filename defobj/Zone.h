// Zones: the allocators every object and internal block comes from.
//
// A population object is preceded by two link words: the links of its zone's
// population, a member-linked list whose member location is that header, so
// adding and removing need no allocation or search.
#pragma once

#include "defobj/Create.h"

namespace cohort {

class ComponentZone_c;

// The two link words in front of every population object.
struct PopulationLinks {
    PopulationLinks* next;
    PopulationLinks* prev;
    static constexpr const char* cohortTypeCode = "{?=\"memberData\"[2^v]}";
};

// The population list is a collection, a layer above zones: the collections
// install what zones do with it when the library is loaded, before the
// bootstrap completes the first zone. Made and dropped objects go in and out
// through `linkLast` and `unlink` (one call each, as a direct call to the
// list was); a zone completed with nothing installed keeps no population.
struct PopulationListOps {
    id (*make)(id componentZone, int memberLocation); // a member-linked list
    void (*linkLast)(id list, PopulationLinks* links);
    void (*unlink)(id list, PopulationLinks* links);
    uint32_t (*count)(id list);
    PopulationLinks* (*first)(id list);
};
void installPopulationList(const PopulationListOps& ops);

class Zone_c : public CreateDrop_s {
    COHORT_CLASS(Zone_c, CreateDrop_s)

    ComponentZone_c* componentZone = nullptr;
    id population = nullptr; // a member-linked list (List_mlinks) in the component zone
    uint32_t populationTotal = 0;
    uint32_t objectCount = 0, objectTotal = 0;
    uint32_t blockCount = 0, blockTotal = 0;
    uint32_t allocCount = 0, allocTotal = 0;
    id internalAllocations = nullptr;
    // Not reflected: the blocks allocBlock: handed out and freeBlock: has not
    // taken back (address to size), freed with the zone.
    struct OwnedBlocks;
    OwnedBlocks* ownedBlocks = nullptr;

    // Creating phase.
    void setPageSize(int pageSize);
    id createEnd() override;

    // Using phase.
    int getPageSize() const { return 0; }
    ComponentZone_c* getComponentZone() const { return componentZone; }
    id getPopulation() const { return population; }
    uint32_t getPopulationCount() const;

    virtual id allocIVars(Class* aClass);
    virtual id copyIVars(id anObject);
    void freeIVars(id anObject);
    id allocIVarsComponent(Class* aClass);
    id copyIVarsComponent(id anObject);
    void freeIVarsComponent(id anObject);
    void* alloc(size_t size);
    void free(void* block);
    // A block that goes with the zone: freeBlock:blockSize: takes it back
    // before, and dropping the zone frees every one still out.
    void* allocBlock(size_t size);
    void freeBlock_blockSize(void* block, size_t size);
    // Blocks the toolkit's own objects keep and always free themselves (list
    // records, map entries, walk orders): counted as allocBlock: counts, not
    // kept in the zone's record, so the hot paths stay a malloc and a free.
    // Never give one of them to freeBlock:blockSize: of another zone.
    void* allocPartBlock(size_t size);
    void freePartBlock(void* block, size_t size);

    void describe(id outputStream) override;
    void describeForEach(id outputStream);
    void describeForEachID(id outputStream);
    void mapAllocations(MapAllocations* record) override;
    // A copy starts with no blocks of its own.
    void ownCopiedParts() override { ownedBlocks = nullptr; }
    // The first refusal of an object in the zone (or in a zone inside it).
    const char* dropRefusal() const override;
    // Refuses before anything goes when an object in it would refuse its
    // drop: a refusal halfway would leave the zone half dropped.
    void drop() override;

    // Calls f(object) for each population object, in population order; the
    // current object may be removed during the call.
    template <class F>
    void forEachInPopulation(F&& f) {
        PopulationLinks* links = firstPopulationLinks();
        for (uint32_t n = getPopulationCount(); n; --n) {
            PopulationLinks* next = links->next;
            f(objectAfter(links));
            links = next;
        }
    }
    // The header of the first population object, or null.
    PopulationLinks* firstPopulationLinks() const;

    static id objectAfter(PopulationLinks* links) {
        return reinterpret_cast<id>(reinterpret_cast<char*>(links) + sizeof(PopulationLinks));
    }
    static PopulationLinks* linksBefore(id object) {
        return reinterpret_cast<PopulationLinks*>(reinterpret_cast<char*>(object) -
                                                  sizeof(PopulationLinks));
    }

  private:
    id newPopulationObject(Class* aClass, const void* source);
    void* systemBlock(size_t size);
    void releaseOwnedBlocks();
};

class ComponentZone_c : public CreateDrop_s {
    COHORT_CLASS(ComponentZone_c, CreateDrop_s)

    Zone_c* baseZone = nullptr;
    ComponentZone_c* componentZone = nullptr;

    id allocIVars(Class* aClass) { return baseZone->allocIVarsComponent(aClass); }
    // Only a zone makes its component zone.
    const char* unusableReason() const override {
        return baseZone ? Superclass::unusableReason() : "belongs to no zone";
    }
    id copyIVars(id anObject) { return baseZone->copyIVarsComponent(anObject); }
    ComponentZone_c* getComponentZone() { return this; }
};

// Allocation from the system; ends the program when memory runs out. A
// request above 1 GiB in one block raises InvalidAllocSize.
void* xmalloc(size_t size);
void* xcalloc(size_t count, size_t size);
void xfree(void* block);

// Blocks handed out so far: from the system, and dropped objects' blocks
// taken again. It only grows; a hot path shows that it allocates nothing by
// leaving it unchanged, in any build.
uint64_t allocationsMade();

// Whether `zone` is a component zone rather than a full zone (an exact class
// test: it is on the path of every creation).
extern Class* componentZoneClass; // ComponentZone_c's record, once registered
inline bool isComponentZone(id zone) { return zone->isa == componentZoneClass; }

// createBegin:/create: in a full zone, straight to its allocator: the path
// every model object is made on.
template <class C>
C* createBegin(Zone_c* aZone) {
    Class* c = creationClass(C::classRecord());
    // A class with its own createBegin (or an ancestor's below CreateDrop_s)
    // is begun through it, as createBegin: sent to the class would.
    if (&C::createBegin != &CreateDrop_s::createBegin)
        return static_cast<C*>(C::createBegin(c, aZone));
    if (c->info & ClassIsPhase && !(c->info & ClassIsCreatingPhase)) [[unlikely]]
        return static_cast<C*>(CreateDrop_s::createBegin(c, aZone));
    return static_cast<C*>(aZone->allocIVars(c));
}
template <class C>
C* create(Zone_c* aZone) {
    return createEnd(createBegin<C>(aZone));
}

// The zone of an object's storage for allocIVars: either kind of zone.
// Objects made through a component zone are component allocations.
id allocIn(id zone, Class* aClass);

// copyIVars: of either kind of zone (the same checks as allocIn).
id copyIn(id zone, id object);

// `zone` as a full zone; nil or any other object raises InvalidArgument
// (zones reach creation messages from scripts too).
Zone_c* checkedZone(id zone);

// Objects that stand in for a zone where one is needed: a model container
// answers its internal zone (the scheduling module sets this; null, or an
// answer of null, means the object is no zone).
extern Zone_c* (*zoneStandIn)(id object);

// The full zone behind a zone argument: a component zone's base zone.
Zone_c* fullZoneOf(id zone);

// Whether `object` is the population list a zone keeps of its objects.
bool isZonePopulation(id object);

} // namespace cohort
