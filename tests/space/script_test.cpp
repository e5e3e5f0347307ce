// Lattices as scripts and probes reach them: by name, with numbers that may
// lie anywhere, and with size variables a probe may have edited.
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "TestSupport.h"
#include "objectbase/objectbase.h"
#include "space/space.h"
#include "tclbridge/TclBridge.h"
#include "tclbridge/TclInterp.h"

using namespace cohort;

namespace {

class LatticeScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureFoundation();
        const char* argv[] = {"test_space"};
        tcl = TclInterp::make();
        tcl->initWithArgc_argv(1, argv);
        tcl->registerObject_withName(globalZone, "globalZone");
    }
    void TearDown() override { tcl->free(); }

    std::string run(const std::string& script) {
        int code = Tcl_Eval(tcl->interp(), script.c_str());
        EXPECT_EQ(code, TCL_OK) << script << ": " << Tcl_GetStringResult(tcl->interp());
        return Tcl_GetStringResult(tcl->interp());
    }

    // A call from text with a bad argument is refused with `pattern` in its
    // report: by ending the program, or as a Tcl error where calls from text
    // unwind their errors. Either way it does nothing to the lattice.
    void expectRefused(const std::string& script, const std::string& pattern) {
        EXPECT_EXIT(
            {
                int code = Tcl_Eval(tcl->interp(), script.c_str());
                std::fprintf(stderr, "%s\n", Tcl_GetStringResult(tcl->interp()));
                std::_Exit(code == TCL_ERROR ? 3 : 0);
            },
            refused, pattern)
            << script;
    }
    static bool refused(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

    TclInterp* tcl = nullptr;
};

TEST_F(LatticeScriptTest, ScriptsMakeAndUseLatticesWithCheckedCoordinates) {
    run("set g [Grid2d createBegin: globalZone]; $g setSizeX: 4 Y: 3; set g [$g createEnd]");
    EXPECT_EQ(run("$g getSizeX"), "4");
    run("$g putValue: -9 atX: 3 Y: 2");
    EXPECT_EQ(run("$g getValueAtX: 3 Y: 2"), "-9");
    run("$g putObject: $g atX: 0 Y: 0");
    EXPECT_EQ(run("$g getObjectAtX: 0 Y: 0"), run("set g"));
    // A number read as an object is never handed out.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("$g getObjectAtX: 3 Y: 2"), "nil");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("holds no live object"),
              std::string::npos);
    for (const char* call : {"$g getValueAtX: 4 Y: 0", "$g putValue: 1 atX: 0 Y: 3",
                             "$g putObject: $g atX: 99999999999 Y: 0", "$g getObjectAtX: 0 Y: -1"})
        expectRefused(call, "outside the lattice of 4 x 3 cells");
    expectRefused("$g setSizeX: 8 Y: 8", "You cannot reset the grid size after creation.");
    // Nil clears a cell, one or all.
    run("$g putObject: nil atX: 0 Y: 0");
    EXPECT_EQ(run("$g getObjectAtX: 0 Y: 0"), "nil");
    run("$g setOverwriteWarnings: 0; $g fillWithObject: $g; $g fastFillWithObject: nil");
    EXPECT_EQ(run("$g getObjectAtX: 1 Y: 1"), "nil");
    run("$g drop");
}

TEST_F(LatticeScriptTest, ProbesSeeTheSizeButCannotWidenTheCells) {
    auto* d = createBegin<Discrete2d>(globalZone);
    d->setSizeX_Y(3, 2);
    createEnd(d);
    VarProbe* xsize = d->getProbeForVariable("xsize");
    ASSERT_NE(xsize, nullptr);
    char text[32];
    EXPECT_STREQ(xsize->probeAsString(d, text, sizeof text), "3");
    xsize->setData_ToString(d, "100000");
    EXPECT_EQ(d->getSizeX(), 3u);
    MessageProbe* get = d->getProbeForMessage("getValueAtX:Y:");
    ASSERT_NE(get, nullptr);
    get->setArg_ToString(0, "50000");
    get->setArg_ToString(1, "1");
    // Refused by ending the program or, where probes unwind errors, with a
    // result of no value.
    EXPECT_EXIT(std::_Exit(get->dynamicCallOn(d).type == 'v' ? 3 : 0), refused,
                "outside the lattice of 3 x 2 cells");
    get->setArg_ToString(0, "2");
    d->putValue_atX_Y(12, 2, 1);
    EXPECT_EQ(get->dynamicCallOn(d).asInteger(), 12);
    d->drop();
}

} // namespace
