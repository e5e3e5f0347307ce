// Base object behaviour: drop notifications, display names, descriptions,
// debugging routines and decoding object names.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "TestSupport.h"
#include "collections/CollectionsModule.h"

using namespace cohort;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A minimal CreateDrop subclass with an empty class description, used as the ordinary object in
// these tests.
class Plain : public CreateDrop {
    COHORT_CLASS(Plain, CreateDrop)
    int value = 0;
};
COHORT_DEFINE_CLASS(Plain) {}

// The class name is longer than 64 characters; describeID output checks that only its first 64
// characters are printed.
class AVeryLongClassNameThatGoesOnAndOnBeyondTheSixtyFourCharacterLimitOfDescriptions
    : public CreateDrop {
    COHORT_CLASS(AVeryLongClassNameThatGoesOnAndOnBeyondTheSixtyFourCharacterLimitOfDescriptions,
                 CreateDrop)
};
COHORT_DEFINE_CLASS(
    AVeryLongClassNameThatGoesOnAndOnBeyondTheSixtyFourCharacterLimitOfDescriptions) {}

// Each recorded notification appends its argument here; SetUp clears the list before every test.
std::vector<std::string> calls;

// A drop-notification callback; the test requires its second id to be null and treats the argument
// as a C string label.
void record(id, id unused, void* argument) {
    EXPECT_EQ(unused, nullptr);
    calls.push_back(static_cast<const char*>(argument));
}

class ObjectTest : public ::testing::Test {
  protected:
    // Each test gets a fresh zone, so block and allocation counts reflect only that test's
    // objects.
    void SetUp() override {
        test::ensureFoundation();
        zone = create<Zone_c>(globalZone);
        sink = create<test::TextSink>(globalZone);
        calls.clear();
    }
    void TearDown() override {
        sink->drop();
        zone->drop();
    }
    // The sink is cleared first so the returned text holds only this object's description line.
    std::string describeID(Object_s* o) {
        sink->text.clear();
        o->describeID(sink);
        return sink->text;
    }
    // Formats a pointer with %p so expected strings can embed addresses in the same form the
    // reports use.
    static std::string address(const void* p) {
        char text[32];
        std::snprintf(text, sizeof text, "%p", p);
        return text;
    }

    Zone_c* zone = nullptr;
    test::TextSink* sink = nullptr;
};

// Three notifications are added and the middle one is removed; dropping the object must call the
// two that remain, newest first, and each only once.
TEST_F(ObjectTest, NotificationsRunNewestFirstAndOnce) {
    auto* p = create<Plain>(zone);
    // The count is taken after the object exists, so the comparison at the end checks that the
    // reference records themselves were released.
    uint32_t blocks = zone->blockCount;
    p->addRef_withArgument(&record, const_cast<char*>("first"));
    RefRecord* removed = p->addRef_withArgument(&record, const_cast<char*>("removed"));
    p->addRef_withArgument(&record, const_cast<char*>("second"));
    EXPECT_TRUE(p->zbits & ZoneBitReferences);
    EXPECT_EQ(p->getZone(), zone); // read through the reference list
    p->removeRef(removed);
    p->drop();
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(zone->blockCount, blocks);
}

// A null function with a block as its argument registers that block to be freed when the object is
// dropped, and nothing is called for it.
TEST_F(ObjectTest, BlocksRegisteredForReleaseAreFreedAtDrop) {
    auto* p = create<Plain>(zone);
    uint32_t blocks = zone->blockCount;
    for (uintptr_t key : {3, 9, 5}) {
        auto* block = static_cast<uintptr_t*>(zone->allocBlock(2 * sizeof(uintptr_t)));
        // The block's first word holds its own byte size and its second holds a distinct key, so
        // the three blocks differ.
        block[0] = 2 * sizeof(uintptr_t);
        block[1] = key;
        p->addRef_withArgument(nullptr, block);
    }
    p->addRef_withArgument(&record, const_cast<char*>("told"));
    p->drop();
    // Only the real callback is called; the three registered blocks are freed without any call.
    EXPECT_EQ(calls, std::vector<std::string>{"told"});
    EXPECT_EQ(zone->blockCount, blocks);
    // After the drop no block bytes remain in the zone, so every registered block was given back.
    EXPECT_EQ(zone->blockTotal, 0u);
}

TEST_F(ObjectTest, RemovingReferencesThatAreNotThere) {
    auto* p = create<Plain>(zone);
    // removeRef on an object that has no references at all dies with InvalidOperation.
    EXPECT_DEATH(p->removeRef(nullptr),
                 "InvalidOperation\n.*\n> object from which reference to be removed does not "
                 "have any references");
    p->addRef_withArgument(&record, const_cast<char*>("kept"));
    RefRecord stranger{};
    // A record that was never added to this object's list is refused with InvalidArgument.
    EXPECT_DEATH(p->removeRef(&stranger), "InvalidArgument\n.*\n> removeRef: ");
    p->drop();
}

TEST_F(ObjectTest, DisplayNames) {
    auto* p = create<Plain>(zone);
    EXPECT_EQ(p->getDisplayName(), nullptr);
    // Display names are kept in internalZone; the count taken here shows that the entry is removed
    // together with the object.
    uint32_t names = internalZone->allocCount;
    p->setDisplayName("scout");
    p->setDisplayName("other"); // the first name stays
    EXPECT_STREQ(p->getDisplayName(), "scout");
    // describeID appends the display name after the class name.
    EXPECT_EQ(describeID(p), address(p) + ": Plain, display name: scout\n");
    p->drop();
    EXPECT_EQ(internalZone->allocCount, names); // the entry went with the object

    auto* q = create<Plain>(zone);
    // Setting a null name makes getDisplayName answer a generated text made from the address and
    // class name.
    q->setDisplayName(nullptr);
    EXPECT_EQ(std::string(q->getDisplayName()), address(q) + ": Plain");
    q->drop();
}

TEST_F(ObjectTest, NamesComparisonsAndDescriptions) {
    auto* a = create<Plain>(zone);
    auto* b = create<Plain>(zone);
    EXPECT_EQ(a->compare(a), 0);
    // compare orders objects by address and answers -1 or 1, never another magnitude.
    EXPECT_EQ(a->compare(b), a < b ? -1 : 1);
    EXPECT_EQ(b->compare(a), a < b ? 1 : -1);
    EXPECT_STREQ(a->getIdName(), "Plain");
    // Object names take the form class@address, and a null object is named "nil".
    EXPECT_EQ(std::string(a->getObjectName()), "Plain@" + address(a));
    EXPECT_STREQ(getObjectName(nullptr), "nil");
    auto* longName = create<
        AVeryLongClassNameThatGoesOnAndOnBeyondTheSixtyFourCharacterLimitOfDescriptions>(zone);
    // The long class name is cut to exactly its first 64 characters, ending in "Limi".
    EXPECT_EQ(describeID(longName),
              address(longName) +
                  ": AVeryLongClassNameThatGoesOnAndOnBeyondTheSixtyFourCharacterLimi\n");
    a->drop();
    b->drop();
    longName->drop();
}

TEST_F(ObjectTest, DebuggingRoutinesAndTheirComplaints) {
    auto* p = create<Plain>(zone);
    Class* cls = Plain::classRecord();
    // Each case runs one debugging routine against null, the class record or the object, and gives
    // the exact stderr it must write.
    struct Case {
        void (*run)(Plain*, Class*);
        std::string expected;
    } cases[] = {
        {[](Plain*, Class*) { xprint(nullptr); }, "xprint: object is nil\n"},
        {[](Plain*, Class*) { xprintid(nullptr); }, "xprintid: object is nil\n"},
        {[](Plain*, Class*) { xfprint(nullptr); }, "xfprint: object is nil\n"},
        {[](Plain*, Class*) { xfprintid(nullptr); }, "xfprintid: object is nil\n"},
        {[](Plain*, Class*) { xsetname(nullptr, "x"); }, "xsetname: object is nil\n"},
        {[](Plain*, Class* c) { xsetname(c, "x"); },
         "xsetname: object " + address(cls) + "does not respond to setDisplayName:\n"},
        {[](Plain* o, Class*) { xprint(o); }, address(p) + ": Plain\n"},
        {[](Plain* o, Class*) { xfprint(o); },
         "xfprint: object does not respond to describeForEach:\n> object is: " + address(p) +
             ": Plain\n"},
        {[](Plain* o, Class*) { xfprintid(o); },
         "xfprintid: object does not respond to describeForEachID:\n> object is: " +
             address(p) + ": Plain\n"},
        {[](Plain*, Class*) { xexec(nullptr, "xprint"); }, "object is nil"},
        {[](Plain* o, Class*) { xexec(o, "neverInternedAnywhere"); },
         "message \"neverInternedAnywhere\" is not defined\n"},
        {[](Plain* o, Class*) { xexec(o, "customizeBegin:"); },
         "Object " + address(p) + ": Plain does not respond to message customizeBegin:\n"},
        {[](Plain* o, Class*) { xexec(o, "xprintid"); }, address(p) + ": Plain\n"},
        {[](Plain*, Class*) { xfexec(nullptr, "xprint"); }, "object is nil"},
        {[](Plain* o, Class*) { xfexec(o, "xprint"); },
         "object " + address(p) +
             ": Plain does not respond to begin:\n(begin: is required by xfexec to enumerate "
             "the members of a collection)\n"},
    };
    // Each run is captured on its own so that the messages of different routines do not mix.
    for (const Case& c : cases) {
        CaptureStderr();
        c.run(p, cls);
        EXPECT_EQ(GetCapturedStderr(), c.expected);
    }
    p->drop();
}

TEST_F(ObjectTest, XfexecSendsToEveryMemberOfACollection) {
    // xfexec on an empty collection only reports that it has no members.
    id list = createWith(List, zone);
    CaptureStderr();
    xfexec(list, "xprintid");
    EXPECT_EQ(GetCapturedStderr(), "collection has no members\n");
    auto* a = create<Plain>(zone);
    auto* b = create<Plain>(zone);
    list->perform_with(MSG("addLast:"), a);
    list->perform_with(MSG("addLast:"), b);
    CaptureStderr();
    xfexec(list, "xprintid");
    // The message is sent to each member in list order, a before b.
    EXPECT_EQ(GetCapturedStderr(), address(a) + ": Plain\n" + address(b) + ": Plain\n");
}

// Names produced by getObjectName must decode back to the same object for plain objects, zones
// nested at any depth, the predefined zones and a class record.
TEST_F(ObjectTest, ObjectFromNameDecodesOnlyLiveObjects) {
    auto* p = create<Plain>(zone);
    Zone_c* inner = create<Zone_c>(zone);
    auto* deep = create<Plain>(inner);
    for (id o : std::initializer_list<id>{p, zone, inner, deep, globalZone, scratchZone,
                                          Plain::classRecord()}) {
        std::string name = getObjectName(o);
        EXPECT_EQ(objectFromName(name.c_str()), o) << name;
    }
    // Each of the three null spellings decodes to no object.
    for (const char* nil : {"nil", "Nil", "0x0"}) EXPECT_EQ(objectFromName(nil), nullptr);
    // Objects made in component zones are alive too.
    id scratchList = createWith(List, scratchZone);
    EXPECT_EQ(objectFromName(getObjectName(scratchList)), scratchList);
    static_cast<Object_s*>(scratchList)->drop();
    // A bare class name with no address decodes to that class's record.
    EXPECT_EQ(objectFromName("Plain"), Plain::classRecord());
    setClassLookupFallback(&typeOrCreatedClassNamed); // as start-up does
    // With the fallback installed, the type name Zone also decodes.
    EXPECT_EQ(objectFromName("Zone"), Zone);

    std::string dropped = getObjectName(deep);
    deep->drop();
    // The name of a dropped object is refused with InvalidArgument, quoting the text given.
    EXPECT_DEATH(objectFromName(dropped.c_str()),
                 "InvalidArgument\n.*\n> objectFromName: \"Plain@0x[0-9a-f]+\" does not name "
                 "a live object\n");
    // An address that was never handed out is likewise not a live object.
    EXPECT_DEATH(objectFromName("Plain@0x12345678"), "does not name a live object");
    EXPECT_DEATH(objectFromName("NoSuchThing"),
                 "> objectFromName: \"NoSuchThing\" names no object or class\n");
    // A name that has an @ but no known class before it names nothing.
    EXPECT_DEATH(objectFromName("x@0"), "names no object or class");
    p->drop();
}

// A name is an address: an object made later where a named one was dropped
// (a part of another, never named to text) does not answer to it, until it
// is named itself.
TEST_F(ObjectTest, ANameStandsOnlyForTheObjectItWasGivenFor) {
    auto* first = create<Plain>(zone);
    std::string name = getObjectName(first);
    first->drop();
    // The zone reuses freed blocks: one of the next objects takes the address
    // (not in sanitized builds, which give every block back at once).
    std::vector<Plain*> made;
    Plain* later = nullptr;
    // At most 256 objects are made while searching for one placed at the dropped object's address.
    while (!later && made.size() < 256) {
        made.push_back(create<Plain>(zone));
        if (static_cast<void*>(made.back()) == static_cast<void*>(first)) later = made.back();
    }
    if (!later) {
        for (Plain* p : made) p->drop();
        GTEST_SKIP() << "no block was reused in this build";
    }
    bool recognized = true;
    // The second argument reports whether the text was recognized; a reused address whose object
    // was never named answers null and sets it false.
    EXPECT_EQ(objectFromNameOrNull(name.c_str(), &recognized), nullptr);
    EXPECT_FALSE(recognized);
    // Naming the later object gives the same text as before, because both class and address match.
    EXPECT_EQ(getObjectName(later), name);
    // Once named, the same text resolves to the later object.
    EXPECT_EQ(objectFromNameOrNull(name.c_str()), later);
    for (Plain* p : made) p->drop();
}

TEST_F(ObjectTest, ADroppedZoneTakesTheNamesOfAllItsObjectsAlong) {
    Zone_c* inner = create<Zone_c>(zone);
    // The set covers two plain objects, a bare ivars component and the zone itself, all belonging
    // to inner.
    id objects[] = {create<Plain>(inner), create<Plain>(inner),
                    inner->allocIVarsComponent(Plain::classRecord()), inner};
    std::vector<std::string> names;
    for (id o : objects) names.push_back(getObjectName(o));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(objectFromNameOrNull(names[i].c_str()), objects[i]) << names[i];
    // The component is freed explicitly before the zone is dropped.
    inner->freeIVarsComponent(objects[2]);
    inner->drop();
    // After the zone is dropped, none of the names it covered resolve, and none are recognized.
    for (const std::string& name : names) {
        bool recognized = true;
        EXPECT_EQ(objectFromNameOrNull(name.c_str(), &recognized), nullptr) << name;
        EXPECT_FALSE(recognized) << name;
    }
    // Class records of every kind are live objects.
    Class* made = createClass("PlainMadeAtRunTime", Plain::classRecord());
    // A class made at run time, a metaclass and a creation class all decode from their names.
    for (Class* c : {made, Plain::classRecord()->meta(), creationClass(Zone_c::classRecord())})
        EXPECT_EQ(objectFromNameOrNull(getObjectName(c)), c) << c->name;
}

} // namespace
