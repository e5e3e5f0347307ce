/*
 * Makes Gauge's methods reachable from scripts and gives each bridge test a fresh interpreter with
 * a Gauge already registered under the name "gauge". COHORT_DEFINE_CLASS lists every method under
 * the selector text a script writes. TclTest::SetUp builds the interpreter and registers the
 * Gauge, and TearDown releases both. run and fails evaluate a script and answer Tcl's result
 * string, and each one checks the completion code it expects.
 */
#include "TclTestSupport.h"

#include <cstring>

#include "tclbridge/TclBridge.h"

namespace cohort::test {

// A selector takes one argument per colon, so "setI:L:D:S:O:" takes five words and a selector with
// no colon takes none.
COHORT_DEFINE_CLASS(Gauge) {
    c.method<&Gauge::copyTextInto>("copyTextInto:");
    c.method<&Gauge::setChar>("setChar:");
    c.method<&Gauge::getChar>("getChar");
    c.method<&Gauge::setUChar>("setUChar:");
    c.method<&Gauge::getUChar>("getUChar");
    c.method<&Gauge::setFlag>("setFlag:");
    c.method<&Gauge::getFlag>("getFlag");
    c.method<&Gauge::setShort>("setShort:");
    c.method<&Gauge::getShort>("getShort");
    c.method<&Gauge::setUShort>("setUShort:");
    c.method<&Gauge::getUShort>("getUShort");
    c.method<&Gauge::setInt>("setInt:");
    c.method<&Gauge::getInt>("getInt");
    c.method<&Gauge::setUInt>("setUInt:");
    c.method<&Gauge::getUInt>("getUInt");
    c.method<&Gauge::setLong>("setLong:");
    c.method<&Gauge::getLong>("getLong");
    c.method<&Gauge::setULong>("setULong:");
    c.method<&Gauge::getULong>("getULong");
    c.method<&Gauge::setFloat>("setFloat:");
    c.method<&Gauge::getFloat>("getFloat");
    c.method<&Gauge::setDouble>("setDouble:");
    c.method<&Gauge::getDouble>("getDouble");
    c.method<&Gauge::setText>("setText:");
    c.method<&Gauge::getText>("getText");
    c.method<&Gauge::setObject>("setObject:");
    c.method<&Gauge::getObject>("getObject");
    c.method<&Gauge::setPointer>("setPointer:");
    c.method<&Gauge::getPointer>("getPointer");
    c.method<&Gauge::setI_L_D_S_O>("setI:L:D:S:O:");
    c.method<&Gauge::setWide>("setWide:");
    c.method<&Gauge::getWide>("getWide");
    c.method<&Gauge::setUWide>("setUWide:");
    c.method<&Gauge::getUWide>("getUWide");
    c.method<&Gauge::setKind>("setKind:");
    c.method<&Gauge::getKind>("getKind");
    c.method<&Gauge::setMessage>("setMessage:");
    c.method<&Gauge::getMessage>("getMessage");
}

void Gauge::setText(const char* v) {
    // At most 63 characters are copied and the last byte is never written, so text stays
    // terminated. A 100-character argument keeps only its first 63, and a null argument stores the
    // empty string.
    std::strncpy(text, v ? v : "", sizeof text - 1);
}

void Gauge::setI_L_D_S_O(int vi, long vl, double vd, const char* vs, id vo) {
    i = vi;
    l = vl;
    d = vd;
    // The string goes through setText, so the same 63-character limit and null handling apply
    // here.
    setText(vs);
    object = vo;
}

// The interpreter is given a one-element argv holding only a program name. The Gauge is registered
// after initWithArgc_argv, so every script in a test can address it as "gauge".
void TclTest::SetUp() {
    ensureFoundation();
    const char* argv[] = {"test_tclbridge"};
    tcl = TclInterp::make();
    tcl->initWithArgc_argv(1, argv);
    gauge = create<Gauge>(globalZone);
    tcl->registerObject_withName(gauge, "gauge");
}

// The interpreter is freed first, then the Gauge made in SetUp is dropped, so no test sees
// another's interpreter or Gauge.
void TclTest::TearDown() {
    tcl->free();
    gauge->drop();
}

// When code is null, any result other than TCL_OK fails the test and reports the script and Tcl's
// message. When code is given, the completion code is only stored. In both cases the answer is the
// interpreter's result string, which after an error is the error message.
std::string TclTest::run(const std::string& script, int* code) {
    int c = Tcl_Eval(tcl->interp(), script.c_str());
    if (code) *code = c;
    else EXPECT_EQ(c, TCL_OK) << script << ": " << Tcl_GetStringResult(tcl->interp());
    return Tcl_GetStringResult(tcl->interp());
}

// A code pointer is passed so that run does not expect TCL_OK; this function checks for TCL_ERROR
// instead and answers the error text.
std::string TclTest::fails(const std::string& script) {
    int code = TCL_OK;
    std::string result = run(script, &code);
    EXPECT_EQ(code, TCL_ERROR) << script;
    return result;
}

// The bridge's name is copied into a std::string, so the caller keeps it after the bridge's buffer
// changes.
std::string TclTest::nameOf(const Object* object) { return objectTclName(object); }

} // namespace cohort::test
