// Zones: populations, component objects, blocks, statistics and drop.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <cstring>
#include <vector>

#include "TestSupport.h"
#include "collections/Array.h"
#include "defobj/LiveObjects.h"
#include "defobj/TextCall.h"

using namespace cohort;

namespace {

int destroyed = 0;

// Twelve bytes of fields after the object header.
class Pebble : public CreateDrop {
    COHORT_CLASS(Pebble, CreateDrop)

    int a = 0, b = 0, c = 0;
    ~Pebble() override { ++destroyed; }
};
COHORT_DEFINE_CLASS(Pebble) {}

// Drops the object it owns when it is dropped itself.
class Owner : public CreateDrop {
    COHORT_CLASS(Owner, CreateDrop)
    Object_s* partner = nullptr;
    void drop() override {
        if (partner) partner->drop();
        CreateDrop::drop();
    }
};
COHORT_DEFINE_CLASS(Owner) {}

// Refuses its drop while `busy` (as an action plan does while an activity
// uses it).
class Busy : public CreateDrop {
    COHORT_CLASS(Busy, CreateDrop)
    bool busy = true;
    const char* dropRefusal() const override { return busy ? "a busy object" : nullptr; }
    void drop() override {
        if (const char* why = dropRefusal()) RAISE(SourceMessage, "> cannot drop %s\n", why);
        CreateDrop::drop();
    }
};
COHORT_DEFINE_CLASS(Busy) {}

class ZoneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureFoundation();
        zone = create<Zone_c>(globalZone);
        sink = create<test::TextSink>(globalZone);
        destroyed = 0;
    }
    void TearDown() override { sink->drop(); }

    std::string describe(id object) {
        sink->text.clear();
        static_cast<Object_s*>(object)->describe(sink);
        return sink->text;
    }
    std::string populationLines(Zone_c* z) {
        std::string d = describe(z);
        return d.substr(d.find("> number of objects"));
    }

    Zone_c* zone = nullptr;
    test::TextSink* sink = nullptr;
};

TEST_F(ZoneTest, DescribeCountsThePopulation) {
    EXPECT_EQ(populationLines(zone).find("> number of objects in population: 0\n"
                                         "> total size of objects in population: 0\n"),
              0u);
    for (int i = 0; i < 3; ++i) create<Pebble>(zone);
    size_t size = static_cast<size_t>(Pebble::classRecord()->instanceSize);
    std::string expected = "> number of objects in population: 3\n"
                           "> total size of objects in population: " +
                           std::to_string(3 * size) + "\n";
    EXPECT_EQ(populationLines(zone).substr(0, expected.size()), expected);
    // The object line comes first.
    EXPECT_EQ(describe(zone).find(": Zone_c\n"), 14u);
    zone->drop();
}

TEST_F(ZoneTest, StatisticsOfComponentsAndBlocks) {
    id component = zone->allocIVarsComponent(Pebble::classRecord());
    void* block = zone->allocBlock(10);
    void* allocated = zone->alloc(5);
    size_t size = static_cast<size_t>(Pebble::classRecord()->instanceSize);
    char line[200];
    std::snprintf(line, sizeof line,
                  "> number of internal objects: %3u  total size: %zu\n"
                  "> number of internal blocks:  %3u  total size: 10\n"
                  "> number of alloc blocks:  %5u  total size: 5\n",
                  1u, size, 1u, 1u);
    EXPECT_NE(describe(zone).find(line), std::string::npos) << describe(zone);
    EXPECT_EQ(static_cast<unsigned char*>(block)[9], 0xAA);
    EXPECT_EQ(static_cast<unsigned char*>(allocated)[4], 0xAA);
    zone->freeBlock_blockSize(block, 10);
    zone->free(allocated);
    zone->freeIVarsComponent(component);
    EXPECT_EQ(zone->blockCount + zone->allocCount + zone->blockTotal + zone->allocTotal, 0u);
    // A fresh zone counts no internal objects: its own component zone and
    // population list are made before the counts start.
    EXPECT_EQ(zone->objectCount, 0u);
    zone->drop();
}

TEST_F(ZoneTest, ComponentObjectsStayOutOfThePopulation) {
    auto* kept = create<Pebble>(zone);
    id component = zone->getComponentZone()->allocIVars(Pebble::classRecord());
    EXPECT_EQ(static_cast<Object_s*>(component)->zbits,
              reinterpret_cast<uintptr_t>(zone) | ZoneBitComponent);
    EXPECT_EQ(static_cast<Object_s*>(component)->getZone(), zone);
    sink->text.clear();
    zone->describeForEach(sink);
    EXPECT_NE(sink->text.find(kept->getObjectName() + std::strlen("Pebble@")), std::string::npos);
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(component));
    EXPECT_EQ(sink->text.find(address), std::string::npos);
    static_cast<Object_s*>(component)->drop();
    zone->drop();
}

TEST_F(ZoneTest, DroppingAZoneDropsEachObjectOnce) {
    for (int i = 0; i < 5; ++i) create<Pebble>(zone);
    zone->drop();
    EXPECT_EQ(destroyed, 5);
}

TEST_F(ZoneTest, DroppingAZoneCopesWithMembersThatDropOthers) {
    for (int i = 0; i < 3; ++i) {
        auto* owner = create<Owner>(zone);
        owner->partner = create<Pebble>(zone); // right after its owner
        create<Pebble>(zone);
    }
    auto* last = create<Owner>(zone);
    last->partner = create<Owner>(zone); // and an owner owning an owner
    zone->drop();
    EXPECT_EQ(destroyed, 6);
}

// An object that would refuse halfway through must not leave the zone (or
// the zone around it) half dropped: the drop is refused before anything
// goes, and a script's catch sees the object's reason.
TEST_F(ZoneTest, AZoneWithAnObjectThatRefusesItsDropRefusesBeforeDroppingAnything) {
    auto* inner = create<Zone_c>(zone);
    id before = create<Pebble>(zone);
    id nested = create<Pebble>(inner);
    auto* busy = create<Busy>(inner);
    id after = create<Pebble>(zone);
    for (Zone_c* z : {zone, inner}) {
        std::string report;
        EXPECT_FALSE(callFromText([&] { z->drop(); }, &report));
        EXPECT_NE(report.find("> cannot drop a busy object"), std::string::npos) << report;
        for (id member : {before, nested, static_cast<id>(busy), after, static_cast<id>(inner)})
            EXPECT_TRUE(isLiveObject(member));
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_DEATH(zone->drop(), "> cannot drop a zone whose objects cannot all be dropped now");
    busy->busy = false;
    zone->drop();
    EXPECT_EQ(destroyed, 3);
    EXPECT_FALSE(isLiveObject(nested));
}

TEST_F(ZoneTest, CopiesKeepOnlyTheAllocationsBit) {
    auto* p = create<Pebble>(zone);
    p->a = 7;
    p->zbits |= ZoneBitAllocations | ZoneBitReferences;
    auto* copy = static_cast<Pebble*>(globalZone->copyIVars(p));
    EXPECT_EQ(copy->a, 7);
    EXPECT_EQ(copy->zbits, reinterpret_cast<uintptr_t>(globalZone) | ZoneBitAllocations);
    p->zbits &= ~static_cast<uintptr_t>(ZoneBitReferences);
    copy->zbits &= ~static_cast<uintptr_t>(ZoneBitAllocations);
    copy->drop();
    auto* component = static_cast<Pebble*>(zone->copyIVarsComponent(p));
    EXPECT_EQ(component->zbits,
              reinterpret_cast<uintptr_t>(zone) | ZoneBitComponent | ZoneBitAllocations);
    component->zbits &= ~static_cast<uintptr_t>(ZoneBitAllocations);
    component->drop();
    p->zbits &= ~static_cast<uintptr_t>(ZoneBitAllocations);
    zone->drop();
}

// Blocks asked of a zone go with it: those still out when it is dropped
// are freed then (the leak checker sees the rest), those given back before
// and those its objects free as they go are freed once.
TEST_F(ZoneTest, DroppingAZoneFreesItsBlocks) {
    Zone_c* inner = createWith(Zone, zone);
    std::vector<void*> blocks;
    for (size_t size : std::vector<size_t>{1, 24, 4096, 1 << 20})
        blocks.push_back(inner->allocBlock(size));
    inner->freeBlock_blockSize(blocks[1], 24);
    // A block given back at a size larger than it is writes no further.
    inner->freeBlock_blockSize(blocks[0], 64);
    blocks.push_back(inner->allocBlock(48)); // still out at the drop
    EXPECT_EQ(inner->blockCount, 3u);
    EXPECT_EQ(inner->blockTotal, 4096u + (1u << 20) + 48u);
    // An object of the zone that frees its own block at its drop.
    id array = Array_c::create_setCount(static_cast<Class*>(Array), inner, 100);
    EXPECT_GE(inner->blockCount, 4u);
    zone->drop(); // drops `inner` with it
#if defined(__SANITIZE_ADDRESS__)
    for (void* block : blocks)
        EXPECT_TRUE(__asan_address_is_poisoned(block)) << block;
#endif
    EXPECT_FALSE(isLiveObject(array));
}

TEST_F(ZoneTest, MisuseIsReported) {
    EXPECT_DEATH(zone->alloc(0), "event raised for error: InvalidAllocSize\n.*\n"
                                 "> Requested allocation size must be at least one byte.\n");
    EXPECT_DEATH(zone->allocBlock(0), "InvalidAllocSize");
    id component = zone->allocIVarsComponent(Pebble::classRecord());
    EXPECT_DEATH(zone->freeIVars(component),
                 "InvalidOperation\n.*\n> object being freed by freeIVars: \\(0x[0-9a-f]+: "
                 "Pebble\\)\n> was allocated for restricted internal use by\n");
    auto* p = create<Pebble>(zone);
    EXPECT_DEATH(zone->freeIVarsComponent(p),
                 "> object being freed by freeIVarsComponent: \\(0x[0-9a-f]+: Pebble\\)\n"
                 "> was not allocated by allocIVarsComponent:\n> or copyIVarsComponent:\n");
    EXPECT_DEATH(p->dropAllocations(true),
                 "object was allocated as a free-standing object but dropAllocations: requested "
                 "drop as a component allocation\n");
    EXPECT_DEATH(static_cast<Object_s*>(component)->dropAllocations(false),
                 "object was allocated as a component allocation but dropAllocations: requested "
                 "drop as a free-standing object\n");
    EXPECT_DEATH(createWith(Zone, nullptr),
                 "InvalidArgument\n.*\n> no zone given \\(the zone argument is nil\\)\n");
    auto* notAZone = create<Pebble>(zone);
    EXPECT_DEATH(createWith(Zone, notAZone),
                 "> Pebble@0x[0-9a-f]+ given where a zone is needed\n");
    notAZone->drop();
    auto* begun = static_cast<Zone_c*>(Zone->perform_with(MSG("createBegin:"), globalZone));
    EXPECT_DEATH(begun->setPageSize(100),
                 "NotImplemented\n.*\n> PageSize option not yet implemented.\n.*\n.*"
                 "Page size requested was: 100.\n");
    static_cast<Object_s*>(component)->drop();
    zone->drop();
}

TEST_F(ZoneTest, StartUpZones) {
    EXPECT_STREQ(globalZone->isa->name, "Zone_c");
    EXPECT_STREQ(scratchZone->isa->name, "ComponentZone_c");
    EXPECT_EQ(scratchZone->getComponentZone(), scratchZone);
    EXPECT_EQ(bootstrapZone->getComponentZone(), nullptr);
    EXPECT_EQ(globalZone->getZone(), bootstrapZone);
    auto* scratch = static_cast<Pebble*>(scratchZone->allocIVars(Pebble::classRecord()));
    EXPECT_TRUE(scratch->zbits & ZoneBitComponent);
    scratch->drop();
    zone->drop();
}

} // namespace

// Serials tell successive objects at one address apart, and stay with their
// addresses as the table grows and is swept.
TEST(AddressSetTest, AReusedAddressGetsANewSerialThatSurvivesRehashing) {
    static AddressSet set; // reachable to the end, as the real set is
    const uintptr_t a = 0x10000;
    set.insert(a);
    uint64_t first = set.serialOf(a);
    EXPECT_NE(first, 0u);
    set.erase(a);
    EXPECT_EQ(set.serialOf(a), 0u);
    set.insert(a);
    uint64_t second = set.serialOf(a);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    std::vector<uint64_t> serials;
    for (uintptr_t i = 1; i <= 5000; ++i) {
        set.insert(a + 16 * i);
        serials.push_back(set.serialOf(a + 16 * i));
        if (i % 3 == 0) set.erase(a + 16 * i);
    }
    EXPECT_EQ(set.serialOf(a), second);
    for (uintptr_t i = 1; i <= 5000; ++i)
        EXPECT_EQ(set.serialOf(a + 16 * i), i % 3 == 0 ? 0u : serials[i - 1]) << i;
}

// The map of live objects: exact addresses only, a serial given when first
// asked for and never again at that address, and the recent makes known.
TEST(LiveMapTest, AddressesSerialsAndRecentMakes) {
    static LiveMap map; // reachable to the end, as the real map is
    const uintptr_t a = 0x7f0012340010, far = uintptr_t{1} << 50;
    uint64_t made = map.made();
    map.insert(a);
    map.insert(far);
    for (uintptr_t at : {a, far}) {
        EXPECT_TRUE(map.contains(at));
        // Inside the object, or beside it, names nothing.
        for (uintptr_t off : {uintptr_t{1}, uintptr_t{8}, uintptr_t{16}})
            EXPECT_FALSE(map.contains(at + off)) << off;
    }
    EXPECT_FALSE(map.contains(a - 8));
    EXPECT_EQ(map.givenSerialOf(a), 0u); // nobody asked yet
    uint64_t first = map.serialOf(a);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(map.serialOf(a), first);
    EXPECT_EQ(map.givenSerialOf(a), first);
    EXPECT_TRUE(map.madeSince(a, made));
    EXPECT_FALSE(map.madeSince(a, map.made()));

    uint64_t freed = map.erasures();
    map.erase(a);
    EXPECT_EQ(map.erasures(), freed + 1);
    EXPECT_FALSE(map.contains(a));
    EXPECT_EQ(map.serialOf(a), 0u);
    EXPECT_FALSE(map.madeSince(a, made));
    map.insert(a);
    uint64_t second = map.serialOf(a);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_NE(map.serialOf(far), 0u);
    map.erase(far);
    EXPECT_FALSE(map.contains(far));

    // Only the most recent makes are remembered: an old one is not new.
    uint64_t before = map.made();
    for (uintptr_t i = 1; i <= 1000; ++i) map.insert(a + 16 * i);
    EXPECT_TRUE(map.madeSince(a + 16 * 1000, before));
    EXPECT_FALSE(map.madeSince(a + 16, before));
    EXPECT_EQ(map.serialOf(a), second);
}
