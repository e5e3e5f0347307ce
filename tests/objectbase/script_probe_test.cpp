// Probes reached from a Tcl script through the object message bridge.
#include <tcl.h>

#include "ProbeTestSupport.h"
#include "tclbridge/TclInterp.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// Each test gets a new interpreter, made after the base setup and freed before the base teardown,
// so probes made by scripts live in the fixture's zone.
class ScriptProbeTest : public ProbeTest {
  protected:
    void SetUp() override {
        ProbeTest::SetUp();
        const char* argv[] = {"test_objectbase"};
        tcl = TclInterp::make();
        tcl->initWithArgc_argv(1, argv);
    }
    void TearDown() override {
        tcl->free();
        ProbeTest::TearDown();
    }
    // Fails the test on any non-OK result, showing the script and the interpreter's message, but
    // returns the result text either way.
    std::string run(const std::string& script) {
        EXPECT_EQ(Tcl_Eval(tcl->interp(), script.c_str()), TCL_OK)
            << script << ": " << Tcl_GetStringResult(tcl->interp());
        return Tcl_GetStringResult(tcl->interp());
    }

    TclInterp* tcl = nullptr;
};

TEST_F(ScriptProbeTest, AScriptReadsAndSetsAVariableFromText) {
    auto* agent = make<Specimen>();
    agent->i = 5;
    // Makes "agent" a command name, so scripts can send messages to the Specimen.
    tcl->registerObject_withName(agent, "agent");

    // Keeps the probe in the Tcl variable p; each "$p ..." then sends a message to that probe.
    run("set p [agent getProbeForVariable: i]");
    EXPECT_EQ(run("$p getProbedType"), "i");
    EXPECT_EQ(run("$p probeAsInt: agent"), "5");
    // The store answers "1" for success; the failed store below answers "0" and leaves i
    // unchanged.
    EXPECT_EQ(run("$p setData:ToString: agent 17"), "1");
    EXPECT_EQ(agent->i, 17);
    EXPECT_EQ(run("$p probeAsInt: agent"), "17");

    // Text that does not scan stores nothing and says so.
    std::string err = stderrOf([&] { EXPECT_EQ(run("$p setData:ToString: agent x"), "0"); });
    EXPECT_TRUE(has(err, "Error scanning for value in string x\n"));
    EXPECT_EQ(agent->i, 17);

    // The probe is used straight from the nested command, without keeping it in a variable.
    run("[agent getProbeForVariable: d] setData:ToString: agent 2.5");
    EXPECT_EQ(agent->d, 2.5);
    EXPECT_EQ(run("[agent getProbeForVariable: d] probeAsDouble: agent"), "2.5");
}

} // namespace
