// Probe maps and the library: the order of every kind of map, adding and
// dropping probes and maps with their warnings, maps from lists of names,
// notification targets, and the library's cache.
#include <set>
#include <sstream>

#include "ProbeTestSupport.h"

using namespace cohort;
using namespace cohort::test;

namespace {

class Base : public CohortObject {
    COHORT_CLASS(Base, CohortObject)
    int a = 0;
    int b = 0;
    void m1() {}
    virtual int m2() { return 1; }
};
// Registers the methods before the variables and m1 before m2, yet a plain map lists "a b m2 m1".
// The maps set their own order: variables come before methods, and methods do not follow the order
// they were registered in.
COHORT_DEFINE_CLASS(Base) {
    c.method<&Base::m1>("m1");
    c.method<&Base::m2>("m2");
    c.ivar<&Base::a>("a");
    c.ivar<&Base::b>("b");
}

// The plain map for Derived holds only "c m2 m3:", so a plain map covers only what a class
// registers itself. Registering m2 again here makes the override Derived's own entry.
class Derived : public Base {
    COHORT_CLASS(Derived, Base)
    double c = 0;
    int m2() override { return 2; }
    void m3(int) {}
};
COHORT_DEFINE_CLASS(Derived) {
    c.method<&Derived::m3>("m3:");
    c.method<&Derived::m2>("m2");
    c.ivar<&Derived::c>("c");
}

// Shares the variable name "a" with Base but is outside its hierarchy, so its probes and maps must
// be refused by maps of Derived.
class Unrelated : public CohortObject {
    COHORT_CLASS(Unrelated, CohortObject)
    int a = 0;
    int x = 0;
    int y = 0;
    void step() {}
    void stop() {}
};
COHORT_DEFINE_CLASS(Unrelated) {
    c.method<&Unrelated::step>("step");
    c.method<&Unrelated::stop>("stop");
    c.ivar<&Unrelated::a>("a");
    c.ivar<&Unrelated::x>("x");
    c.ivar<&Unrelated::y>("y");
}

// Enough variables for the name table to rebalance several times.
class Wide : public CohortObject {
    // Its 24 entries are enough to make lookups and duplicate checks run over many positions, not
    // just a short list.
    COHORT_CLASS(Wide, CohortObject)
    int v[24] = {};
};
// Registering the array gives one entry spanning all 24 ints. The body replaces that entry with 24
// int entries at consecutive offsets, so with 4-byte ints v3 sits at base + 12.
COHORT_DEFINE_CLASS(Wide) {
    // One name per element: v0 ... v23.
    c.ivar<&Wide::v>("v");
    auto& ivars = c.record()->ivarList;
    // Read before pop_back, which discards the whole-array entry whose offset is the first
    // element's.
    size_t base = ivars.back().offset;
    ivars.pop_back();
    for (size_t i = 0; i < 24; ++i)
        ivars.push_back(Ivar{"v" + std::to_string(i), "i", base + sizeof(int) * i});
}

class ProbeMapTest : public ProbeTest {
  protected:
    // Runs the two-phase creation: createBegin, set the class, then createEnd. createEnd returns
    // the base type, hence the cast back to M; with a null class it yields nullptr.
    template <class M>
    M* makeMap(Class* aClass) {
        auto* m = createBegin<M>(zone);
        m->setProbedClass(aClass);
        return static_cast<M*>(m->createEnd());
    }
    // The names that belong to the test classes (complete maps also hold
    // the root classes' methods).
    static std::string ownNames(ProbeMap* map) {
        // Keeps namesOf's order while skipping root-class entries, so callers can check the
        // relative order of the test classes' names; returns "" when none match.
        static const std::set<std::string> own{"a", "b", "c", "m1", "m2", "m3:"};
        std::istringstream words(namesOf(map));
        std::string out;
        for (std::string w; words >> w;)
            if (own.count(w)) out += (out.empty() ? "" : " ") + w;
        return out;
    }
};

TEST_F(ProbeMapTest, EachKindFillsInItsOrder) {
    ProbeMap* plain = makeMap<ProbeMap>(Base::classRecord());
    // m2 comes before m1 even though m1 was registered first; four entries means two variables
    // plus two methods.
    EXPECT_EQ(namesOf(plain), "a b m2 m1");
    EXPECT_EQ(plain->getNumEntries(), 4);

    // Holds only the variables, as the CompleteVarMap below does for the whole hierarchy, root
    // first.
    EXPECT_EQ(namesOf(makeMap<DefaultProbeMap>(Base::classRecord())), "a b");
    EXPECT_EQ(namesOf(makeMap<ProbeMap>(Derived::classRecord())), "c m2 m3:");
    EXPECT_EQ(namesOf(makeMap<CompleteVarMap>(Derived::classRecord())), "a b c");
    // Both kinds start with no entries; callers fill them with addProbe or addProbeMap.
    EXPECT_EQ(namesOf(makeMap<CustomProbeMap>(Derived::classRecord())), "");
    EXPECT_EQ(namesOf(makeMap<EmptyProbeMap>(Derived::classRecord())), "");

    // Root first, variables before methods; the overridden m2 once.
    ProbeMap* complete = makeMap<CompleteProbeMap>(Derived::classRecord());
    // Within the complete map Base's methods show as "m1 m2", which is the reverse of the plain
    // map's order.
    EXPECT_EQ(ownNames(complete), "a b m1 m2 c m3:");
    // Padding with spaces lets find and rfind match whole names only, so " m2 " cannot hit part of
    // a longer name.
    std::string all = " " + namesOf(complete) + " ";
    // The first and last matches are at the same place, so m2 appears exactly once; ownNames above
    // already showed it is present.
    EXPECT_EQ(all.find(" m2 "), all.rfind(" m2 "));
    EXPECT_NE(all.find(" getProbeMap "), std::string::npos); // CohortObject's
    EXPECT_LT(all.find(" getProbeMap "), all.find(" a "));
    // Each variable probe keeps the class that declares the variable, not the class the map was
    // built for.
    EXPECT_EQ(complete->getProbeForVariable("a")->getProbedClass(), Base::classRecord());
    EXPECT_EQ(complete->getProbeForVariable("c")->getProbedClass(), Derived::classRecord());
    MessageProbe* m2 = complete->getProbeForMessage("m2");
    EXPECT_EQ(m2->getProbedClass(), Derived::classRecord());
    auto* d = make<Derived>();
    // The probe for the override belongs to Derived, and calling it on a Derived returns 2, the
    // override's value rather than Base's 1.
    EXPECT_EQ(m2->dynamicCallOn(d).v.i, 2);
}

TEST_F(ProbeMapTest, NamesAreFoundAndRefusedWhateverTheirPosition) {
    ProbeMap* wide = makeMap<ProbeMap>(Wide::classRecord());
    ASSERT_EQ(wide->getNumEntries(), 24);
    EmptyProbeMap* copy = makeMap<EmptyProbeMap>(Wide::classRecord());
    // Copies all 24 probes in the wide map's order, which the next check compares name by name.
    copy->addProbeMap(wide);
    EXPECT_EQ(namesOf(copy), namesOf(wide));
    for (int i = 0; i < 24; ++i) {
        std::string name = "v" + std::to_string(i);
        SCOPED_TRACE(name);
        VarProbe* p = wide->getProbeForVariable(name.c_str());
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->getProbedVariable(), name.c_str());
        // Every one of the 24 names is already in copy, so each add must warn, whether the name
        // sits first, in the middle or last.
        std::string err = stderrOf([&] { copy->addProbe(p); });
        EXPECT_TRUE(has(err, "addProbe: There was already a probe for " + name + "!!!\n"));
    }
    // None of the duplicate adds changed the count.
    EXPECT_EQ(copy->getNumEntries(), 24);
    copy->dropProbeForVariable("v0");
    copy->dropProbeForVariable("v13");
    EXPECT_EQ(copy->getNumEntries(), 22);
    // After two entries go, a later name is still found and still reaches the same variable
    // offset.
    EXPECT_EQ(copy->getProbeForVariable("v14")->getDataOffset(),
              wide->getProbeForVariable("v14")->getDataOffset());
}

TEST_F(ProbeMapTest, AddingAndDroppingWithTheirWarnings) {
    EmptyProbeMap* map = makeMap<EmptyProbeMap>(Derived::classRecord());
    ProbeMap* base = makeMap<ProbeMap>(Base::classRecord());
    ProbeMap* unrelated = makeMap<ProbeMap>(Unrelated::classRecord());

    // addProbe appends, so the map lists names in the order they were added.
    map->addProbe(base->getProbeForVariable("a"));
    // A probe of Derived's own variable is accepted, just like one from its superclass Base.
    map->addProbe(makeMap<ProbeMap>(Derived::classRecord())->getProbeForVariable("c"));
    EXPECT_EQ(namesOf(map), "a c");
    std::string err = stderrOf([&] {
        map->addProbe(base->getProbeForVariable("a"));
        // Both the single probe and the whole map from Unrelated are refused, with different
        // messages.
        map->addProbe(unrelated->getProbeForVariable("x"));
        map->addProbeMap(unrelated);
    });
    EXPECT_TRUE(has(err, "addProbe: There was already a probe for a!!!\n"));
    EXPECT_TRUE(has(err, "Probe not added to ProbeMap because Unrelated is not a superclass of "
                         "Derived\n"));
    EXPECT_TRUE(has(err, "ProbeMap not added because Unrelated is not a superclass of Derived\n"));
    // None of the three calls in the block changed the map.
    EXPECT_EQ(namesOf(map), "a c");

    // A superclass's map adds what is new and reports the rest.
    err = stderrOf([&] { map->addProbeMap(base); });
    EXPECT_TRUE(has(err, "addProbe: There was already a probe for a!!!\n"));
    // New names are appended in base's order; "a" is skipped because the map already holds it.
    EXPECT_EQ(namesOf(map), "a c b m2 m1");
    EXPECT_EQ(map->getNumEntries(), 5);

    err = stderrOf([&] {
        // Names of messages are not found by variable lookup, and each miss prints a warning.
        EXPECT_EQ(map->getProbeForVariable("m1"), nullptr); // a message, not a variable
        EXPECT_EQ(map->getProbeForMessage("zz"), nullptr);
    });
    EXPECT_TRUE(has(err, "The variable m1 was not found\n"));
    EXPECT_TRUE(has(err, "The message zz was not found\n"));

    map->dropProbeForVariable("m1"); // not a variable: stays
    // A message is dropped only by dropping a message, and a name the map lacks is ignored without
    // a check on its output.
    map->dropProbeForMessage("m1");
    map->dropProbeForVariable("nothing");
    EXPECT_EQ(namesOf(map), "a c b m2");
    // Removes every name base holds, including "a", even though "a" was added on its own before
    // the map was merged in.
    map->dropProbeMap(base);
    EXPECT_EQ(namesOf(map), "c");
    EXPECT_EQ(map->getNumEntries(), 1);
    // Dropping the map from itself empties it.
    map->dropProbeMap(map);
    EXPECT_EQ(map->getNumEntries(), 0);

    // The map's probes are shared: dropping names leaves them intact.
    EXPECT_STREQ(base->getProbeForVariable("a")->getProbedVariable(), "a");
}

TEST_F(ProbeMapTest, CustomMapsFromListsOfNames) {
    // Names before ":" are variables and names after it are messages; nullptr ends the list. The
    // marker itself never becomes an entry.
    auto* map = CustomProbeMap::create_forClass_withIdentifiers(zone, Unrelated::classRecord(), "x",
                                                                "y", ":", "step", nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(namesOf(map), "x y step");
    // The library's probes, shared.
    EXPECT_EQ(map->getProbeForVariable("x"),
              probeLibrary->getProbeForVariable_inClass("x", Unrelated::classRecord()));
    // The map shares the library's probes, so this reports the library's probe for step, which
    // does not hide its result.
    EXPECT_FALSE(map->getProbeForMessage("step")->getHideResult());

    // By message, with the list as an array; the marker alone ends variables.
    const char* names[] = {"a", ":", nullptr};
    // Sent to the EmptyProbeMap class record, so the map it builds is an EmptyProbeMap; the name
    // array travels as one word.
    auto* byMessage = static_cast<ProbeMap*>(EmptyProbeMap::classRecord()->perform_with_with_with(
        MSG("create:forClass:withIdentifiers:"), zone, Unrelated::classRecord(), toWord(names)));
    EXPECT_EQ(byMessage->getClass(), EmptyProbeMap::classRecord());
    EXPECT_EQ(namesOf(byMessage), "a");

    std::string err = stderrOf([&] {
        // Without a ":" every name is read as a variable. "stop" is a method, so it is not found
        // and is left out, and the missing marker is reported as well.
        auto* unmarked = CustomProbeMap::create_forClass_withIdentifiers(
            zone, Unrelated::classRecord(), "x", "stop", nullptr);
        EXPECT_EQ(namesOf(unmarked), "x");
    });
    EXPECT_TRUE(has(err, "The variable stop was not found\n"));
    EXPECT_TRUE(has(err, "no \":\" marker"));
}

TEST_F(ProbeMapTest, CreationAndClones) {
    // With no class, createEnd returns nullptr and warns; the Custom kind behaves the same.
    std::string err = stderrOf([&] { EXPECT_EQ(makeMap<ProbeMap>(nullptr), nullptr); });
    EXPECT_TRUE(has(err, "ProbeMap object was not properly initialized\n"));
    err = stderrOf([&] { EXPECT_EQ(makeMap<CustomProbeMap>(nullptr), nullptr); });
    EXPECT_TRUE(has(err, "ProbeMap object was not properly initialized\n"));

    auto* m = createBegin<ProbeMap>(zone);
    m->setProbedClass(Base::classRecord());
    // A second class is refused, and the first one stays in effect after createEnd.
    err = stderrOf([&] { m->setProbedClass(Derived::classRecord()); });
    EXPECT_TRUE(has(err, "It is an error to reset the class\n"));
    ProbeMap* map = createEnd(m);
    EXPECT_EQ(map->getProbedClass(), Base::classRecord());

    // The clone keeps the class, the probed class and the names.
    auto* copy = static_cast<ProbeMap*>(map->clone(zone));
    EXPECT_EQ(copy->getClass(), ProbeMap::classRecord());
    EXPECT_EQ(copy->getProbedClass(), Base::classRecord());
    EXPECT_EQ(namesOf(copy), "a b m2 m1");
    // The clone shares the original's probes rather than making new ones.
    EXPECT_EQ(copy->getProbeForVariable("a"), map->getProbeForVariable("a"));
    copy->dropProbeForVariable("a");
    // Dropping from the clone leaves the original with all four entries.
    EXPECT_EQ(map->getNumEntries(), 4);
}

TEST_F(ProbeMapTest, MapTargetsFoldInTheLibrarysAndReachNewProbes) {
    Listener* libraryTarget = listener(1);
    Listener* mine = listener(2);
    // The library's target is set before any map is made, because a plain map takes it when it is
    // created.
    probeLibrary->setObjectToNotify(libraryTarget);

    // A plain map takes the library's target; the other kinds do not.
    ProbeMap* plain = makeMap<ProbeMap>(Base::classRecord());
    EXPECT_EQ(plain->getObjectToNotify(), libraryTarget);
    // Each probe in the plain map gets the library's target too.
    EXPECT_EQ(plain->getProbeForVariable("a")->getObjectToNotify(), libraryTarget);
    // Other kinds of map start without a target.
    EXPECT_EQ(makeMap<DefaultProbeMap>(Base::classRecord())->getObjectToNotify(), nullptr);

    EmptyProbeMap* custom = makeMap<EmptyProbeMap>(Base::classRecord());
    // Setting the target on a map folds in the library's target first; the second call adds
    // nothing, so the count is 2.
    custom->setObjectToNotify(mine);
    custom->setObjectToNotify(mine);
    auto* targets = static_cast<List_any*>(custom->getObjectToNotify());
    ASSERT_TRUE(targets->respondsTo(MSG("forEach:")));
    EXPECT_EQ(targets->getCount(), 2u);
    EXPECT_EQ(targets->getFirst(), libraryTarget);

    // A probe added later gets both; the map's list stays the map's own.
    VarProbe* b = makeMap<DefaultProbeMap>(Base::classRecord())->getProbeForVariable("b");
    custom->addProbe(b);
    auto* base = make<Base>();
    // A store through b reaches listener 1 and then listener 2, in the order of the map's list.
    b->setData_ToString(base, "3");
    ASSERT_EQ(heard().size(), 2u);
    EXPECT_EQ(heard()[0].listener, 1);
    EXPECT_EQ(heard()[1].listener, 2);
    EXPECT_NE(b->getObjectToNotify(), custom->getObjectToNotify());

    probeLibrary->setObjectToNotify(nullptr);
    // The library takes one object with the hook, not a collection.
    const char* report = "Object 0x[0-9a-f]+ of class [A-Za-z_]+ does not implement standard "
                         "probe hook";
    // Neither a list nor a zone has the hook, so giving either one to the library or to a map ends
    // the program with this report.
    EXPECT_DEATH(probeLibrary->setObjectToNotify(list()), report);
    EXPECT_DEATH(custom->setObjectToNotify(zone), report);
}

// A target dropped before the probe, the map or the library that holds it
// leaves them (they notify the others and never reach it), and a holder
// dropped first leaves its targets nothing to call.
TEST_F(ProbeMapTest, DroppedTargetsLeaveTheirHolders) {
    // A zone of its own, so that dropping it frees only gone and leaves the fixture's objects
    // alone.
    auto* elsewhere = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    auto* gone = create<Listener>(elsewhere);
    gone->label = 1;
    Listener* stays = listener(2);
    probeLibrary->setObjectToNotify(gone);
    EmptyProbeMap* custom = makeMap<EmptyProbeMap>(Base::classRecord());
    custom->setObjectToNotify(stays);
    VarProbe* b = varProbe(Base::classRecord(), "b");
    // b holds two targets in a list, while lone below holds gone directly.
    b->setObjectToNotify(gone);
    b->setObjectToNotify(stays);
    VarProbe* lone = varProbe(Base::classRecord(), "a");
    lone->setObjectToNotify(gone);
    // Dropping the zone drops gone, which takes it out of the library, out of custom's folded-in
    // list and out of both probes.
    elsewhere->drop();

    EXPECT_EQ(probeLibrary->getObjectToNotify(), nullptr);
    // Only stays is left in custom's list, since gone came in through the library.
    EXPECT_EQ(static_cast<List_any*>(custom->getObjectToNotify())->getCount(), 1u);
    EXPECT_EQ(lone->getObjectToNotify(), nullptr);
    auto* base = make<Base>();
    b->setData_ToString(base, "3");
    lone->setData_ToString(base, "4");
    // b's store reached stays alone, and lone's store reached no one.
    ASSERT_EQ(heard().size(), 1u);
    EXPECT_EQ(heard()[0].listener, 2);

    // Holders dropped first: the target's later drop calls none of them.
    Listener* last = listener(3);
    // last is held by both p and the library, but both let go of it before it is dropped.
    VarProbe* p = varProbe(Base::classRecord(), "a");
    p->setObjectToNotify(last);
    probeLibrary->setObjectToNotify(last);
    probeLibrary->setObjectToNotify(nullptr);
    p->drop();
    // Passes only if dropping last does not call into the freed probe or into the library's old
    // hold on it.
    last->drop();
}

TEST_F(ProbeMapTest, TheLibraryCachesOneMapPerClass) {
    // A library of the test's own, so the global cache stays as it is.
    auto* library = create<ProbeLibrary>(zone);
    // A new library starts with both precisions at 6.
    EXPECT_EQ(library->getDisplayPrecision(), 6);
    EXPECT_EQ(library->getSavedPrecision(), 6);
    EXPECT_FALSE(library->isProbeMapDefinedFor(Base::classRecord()));
    // The first request builds the map and caches it; later requests for the class return the same
    // pointer.
    ProbeMap* first = library->getProbeMapFor(Base::classRecord());
    EXPECT_TRUE(library->isProbeMapDefinedFor(Base::classRecord()));
    EXPECT_EQ(library->getProbeMapFor(Base::classRecord()), first);
    // The map is made in the library's own zone.
    EXPECT_EQ(first->getZone(), zone);
    // Per-class probe lookups answer from the cached map.
    EXPECT_EQ(library->getProbeForVariable_inClass("b", Base::classRecord()),
              first->getProbeForVariable("b"));
    EXPECT_EQ(library->getProbeForMessage_inClass("m1", Base::classRecord()),
              first->getProbeForMessage("m1"));

    ProbeMap* complete = library->getCompleteProbeMapFor(Base::classRecord());
    ProbeMap* again = library->getCompleteProbeMapFor(Base::classRecord());
    // Complete maps are not cached, so each call builds a new one, and the caller drops both
    // below.
    EXPECT_NE(complete, again);
    EXPECT_EQ(complete->getClass(), CompleteProbeMap::classRecord());
    EXPECT_EQ(library->getCompleteVarMapFor(Derived::classRecord())->getClass(),
              CompleteVarMap::classRecord());
    complete->drop();
    again->drop();

    // A program chooses what displays show for a class.
    EmptyProbeMap* chosen = makeMap<EmptyProbeMap>(Base::classRecord());
    chosen->addProbe(first->getProbeForVariable("b"));
    // Replaces the cached map, so later requests return the chosen map with its single "b".
    library->setProbeMap_For(chosen, Base::classRecord());
    EXPECT_EQ(library->getProbeMapFor(Base::classRecord()), chosen);
    EXPECT_EQ(namesOf(library->getProbeMapFor(Base::classRecord())), "b");
}

// Anyone may drop a map the library caches (a script can): the library then
// forgets it, for every class it served, instead of answering freed memory;
// and a library dropped first leaves its maps nothing to call.
TEST_F(ProbeMapTest, ADroppedMapLeavesTheLibrarysCache) {
    auto* library = create<ProbeLibrary>(zone);
    // A separate zone, so that dropping it frees shared.
    auto* other = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    ProbeMap* cached = library->getProbeMapFor(Base::classRecord());
    auto* begun = createBegin<EmptyProbeMap>(other);
    begun->setProbedClass(Base::classRecord());
    auto* shared = static_cast<EmptyProbeMap*>(begun->createEnd());
    // One map is cached for two classes, and neither class is Base, the map's own probed class.
    library->setProbeMap_For(shared, Derived::classRecord());
    library->setProbeMap_For(shared, Wide::classRecord());
    // cached is dropped directly, and shared goes when its zone is dropped.
    cached->drop();
    other->drop();
    for (Class* c : {Base::classRecord(), Derived::classRecord(), Wide::classRecord()}) {
        EXPECT_FALSE(library->isProbeMapDefinedFor(c)) << c->name;
        // Each class lost its entry, so the library builds a live map that probes the class asked
        // for.
        ProbeMap* fresh = library->getProbeMapFor(c);
        EXPECT_TRUE(isLiveObject(fresh));
        EXPECT_EQ(fresh->getProbedClass(), c);
    }

    ProbeMap* outliving = makeMap<EmptyProbeMap>(Base::classRecord());
    library->setProbeMap_For(outliving, Unrelated::classRecord());
    // The library goes before a map it caches, so the map's later drop must not reach back into
    // the library.
    library->drop();
    outliving->drop();
}

} // namespace
