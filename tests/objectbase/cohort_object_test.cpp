// The model object base class and the start-up of probing.
#include <cstdlib>
#include <cstring>

#include "ProbeTestSupport.h"
#include "simtools/toolkitInit.h"

using namespace cohort;
using namespace cohort::test;

namespace {

class Named : public CohortObject {
    COHORT_CLASS(Named, CohortObject)
    int x = 0;
    void step() {}
    const char* getInstanceName() override { return "Named one"; }
};
COHORT_DEFINE_CLASS(Named) {
    c.method<&Named::step>("step");
    c.ivar<&Named::x>("x");
}

using CohortObjectTest = ProbeTest;

TEST_F(CohortObjectTest, NamesAreTheClassNameUnlessOverridden) {
    auto* plain = make<CohortObject>();
    EXPECT_STREQ(plain->getInstanceName(), "CohortObject");
    EXPECT_STREQ(plain->getIdName(), "CohortObject");
    auto* named = make<Named>();
    EXPECT_STREQ(named->getIdName(), "Named one");
    EXPECT_STREQ(reinterpret_cast<const char*>(named->perform(MSG("getIdName"))), "Named one");

    // What probes show for an object variable holding it.
    auto* s = make<Specimen>();
    s->object = named;
    char buffer[probeBufferSize];
    EXPECT_STREQ(s->getProbeForVariable("object")->probeAsString_Buffer(s, buffer), "Named one");
}

TEST_F(CohortObjectTest, ProbeMapsComeFromTheLibrary) {
    auto* named = make<Named>();
    ProbeMap* map = named->getProbeMap();
    EXPECT_EQ(map, probeLibrary->getProbeMapFor(Named::classRecord()));
    EXPECT_EQ(named->getProbeMap(), map);
    EXPECT_EQ(named->getProbeForVariable("x"), map->getProbeForVariable("x"));
    EXPECT_EQ(named->getProbeForMessage("step"), map->getProbeForMessage("step"));

    ProbeMap* complete = named->getCompleteProbeMap();
    ProbeMap* another = named->getCompleteProbeMap();
    EXPECT_NE(complete, another);
    EXPECT_EQ(complete->getClass(), CompleteProbeMap::classRecord());
    EXPECT_NE(complete->getProbeForMessage("getProbeMap"), nullptr);
    complete->drop();
    another->drop();
}

TEST_F(CohortObjectTest, TheProbeHookIsASubclassResponsibility) {
    auto* plain = make<CohortObject>();
    const char* report = "subclass should override "
                         "eventOccurredOn:via:withProbeType:on:ofType:withData:";
    EXPECT_DEATH(plain->eventOccurredOn_via_withProbeType_on_ofType_withData(
                     nullptr, nullptr, "VarProbe", "x", "i", "1"),
                 report);
    // It answers the hook, so it is accepted as a target, and the first
    // notification reports it.
    auto* named = make<Named>();
    auto* p = static_cast<VarProbe*>(named->getProbeForVariable("x")->clone(zone));
    p->setObjectToNotify(plain);
    EXPECT_DEATH(p->setData_ToString(named, "3"), report);
}

// Starts the toolkit, calls probingInit again, and exits with 0 when both
// left the symbols and the library as they should.
[[noreturn]] void startUpAndCheckProbing() {
    bool fresh = !probeLibrary && !DefaultString && !CharString && !IntString;
    const char* argv[] = {"test_objectbase"};
    setenv("COHORT_INHIBIT_ARCHIVER_LOAD", "1", 1); // no archive file of the user's
    toolkitInitBatch(1, argv);
    ProbeLibrary* made = probeLibrary;
    Symbol_c* symbols[] = {DefaultString, CharString, IntString};
    probingInit(); // a second call changes nothing
    bool same = made == probeLibrary && symbols[0] == DefaultString &&
                symbols[1] == CharString && symbols[2] == IntString;
    bool named = made && !std::strcmp(DefaultString->getName(), "DefaultString") &&
                 !std::strcmp(CharString->getName(), "CharString") &&
                 !std::strcmp(IntString->getName(), "IntString");
    bool placed = made && made->getZone() == globalZone && DefaultString->getZone() == globalZone;
    std::exit(fresh && same && named && placed ? 0 : 1);
}

TEST(ProbingStartUp, StartUpMakesTheSymbolsAndTheLibraryOnce) {
    // In a fresh process, so that nothing has started probing before.
    std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startUpAndCheckProbing(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
