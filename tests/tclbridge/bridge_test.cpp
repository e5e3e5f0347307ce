// The message bridge driven by Tcl scripts: conversions of every type code,
// keyword splitting, both name forms and `unknown`, class commands, the
// contents of a TclBridgeList, TclObject proxies and every error result.
#include <cstdint>

#include "TclTestSupport.h"
#include "collections/List.h"
#include "tclbridge/TclBridge.h"
#include "tclbridge/TclBridgeList.h"
#include "tclbridge/TclObject.h"

using namespace cohort;
using namespace cohort::test;

namespace {

using BridgeTest = TclTest;

// One conversion case: the setter is sent with the word as its only argument, then the getter's
// answer must match the text exactly.
struct Conversion {
    const char* setter;
    const char* word;
    const char* getter;
    const char* answer; // what the getter answers
};

// Each row passes through the script path both ways, so it checks the argument conversion and the
// result conversion together. The field checks after the loop confirm the stored C++ values and
// not just the round-trip text.
TEST_F(BridgeTest, ConvertsEveryArgumentAndResultTypeCode) {
    // Worked numbers for the narrowing rows: 300 - 256 = 44, 70000 - 65536 = 4464 and 65537 -
    // 65536 = 1. The first character of "xyz" is 'x', code 120. Later rows for the same setter
    // overwrite earlier ones, so the checks after the loop see only the last value.
    const Conversion table[] = {
        {"setChar:", "xyz", "getChar", "120"},           // c: the first character
        {"setUChar:", "300", "getUChar", "44"},          // C: low 8 bits
        {"setFlag:", "1", "getFlag", "1"},               // C from a bool
        {"setFlag:", "0", "getFlag", "0"},
        {"setShort:", "70000", "getShort", "4464"},      // s: low 16 bits
        {"setShort:", "-5", "getShort", "-5"},
        {"setUShort:", "65537", "getUShort", "1"},       // S: low 16 bits
        {"setInt:", "-42", "getInt", "-42"},
        {"setUInt:", "4000000000", "getUInt", "4000000000"},
        {"setLong:", "-9000000000", "getLong", "-9000000000"},
        {"setULong:", "18000000000000000000", "getULong", "18000000000000000000"},
        {"setFloat:", "0.5", "getFloat", "0.5"},
        {"setDouble:", "2.25", "getDouble", "2.25"},
        {"setDouble:", "1e-3", "getDouble", "0.001"},
        {"setText:", "{hello world}", "getText", "hello world"},
        {"setObject:", "nil", "getObject", "nil"},
        {"setWide:", "-9000000000000000000", "getWide", "-9000000000000000000"}, // q
        {"setUWide:", "18446744073709551615", "getUWide", "18446744073709551615"}, // Q
        {"setKind:", "Zone_c", "getKind", "Zone_c"},      // #: by name
        {"setKind:", "nil", "getKind", "nil"},
        {"setMessage:", "getInt", "getMessage", "getInt"}, // :
    };
    for (const Conversion& row : table) {
        SCOPED_TRACE(row.setter + std::string(" ") + row.word);
        // Every setter returns void, so the script's result must be empty.
        EXPECT_EQ(run(std::string("gauge ") + row.setter + " " + row.word), "");
        EXPECT_EQ(run(std::string("gauge ") + row.getter), row.answer);
    }
    // The stored selector equals the one MSG gives, so a message word resolves to the registered
    // selector itself.
    EXPECT_EQ(gauge->message, MSG("getInt"));
    EXPECT_EQ(gauge->uwide, ~0ull);
    EXPECT_EQ(gauge->c, 'x');
    EXPECT_EQ(gauge->l, -9000000000L);
    EXPECT_STREQ(gauge->text, "hello world");

    // Pointers: a script hands back only null or what the bridge gave it.
    EXPECT_EQ(fails("gauge setPointer: 0x1234abd"),
              "tclBridge: 0x1234abd is not a pointer this interpreter was given");
    // The pointer is set from C++, so the bridge hands it out through getPointer, and that same
    // text is then accepted as an argument. 0x1234abd, one higher and never handed out, was
    // refused above.
    gauge->pointer = reinterpret_cast<void*>(0x1234abc);
    EXPECT_EQ(run("set p [gauge getPointer]"), "0x1234abc");
    // "0x0" is always accepted and stores null.
    EXPECT_EQ(run("gauge setPointer: 0x0; gauge getPointer"), "0x0");
    // $p holds the text getPointer answered earlier, so this round trip passes through a script
    // variable.
    EXPECT_EQ(run("gauge setPointer: $p; gauge getPointer"), "0x1234abc");
}

// Every word form that names an object must land on the same pointer: the bridge's name, the plain
// object name, a registered name, a class name, and two spellings of null.
TEST_F(BridgeTest, ObjectArgumentsInEveryNameForm) {
    Gauge* other = create<Gauge>(globalZone);
    const std::string bridgeName = nameOf(other);
    const std::string plainName = getObjectName(other);
    // The two names must differ, or the first two rows would test a single form.
    ASSERT_NE(bridgeName, plainName);
    struct {
        std::string word;
        id expected;
    } table[] = {
        {bridgeName, other},
        {plainName, other},
        {"gauge", gauge}, // a registered name
        {"Zone_c", Zone_c::classRecord()},
        {"Nil", nullptr},
        {"0x0", nullptr},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.word);
        // The field is reset to a non-null value before each send, so a null row passes only if
        // the setter really stored null.
        gauge->object = gauge;
        run("gauge setObject: " + row.word);
        EXPECT_EQ(gauge->object, row.expected);
    }
    // Whatever name form goes in, the getter answers the bridge's form.
    EXPECT_EQ(run("gauge setObject: " + plainName + "; gauge getObject"), bridgeName);
    other->drop();
}

TEST_F(BridgeTest, ClassAndObjectResultsComeBackAsWordsThatFindThemAgain) {
    // A compiled class by its name; a phase class (a type's handle) and a
    // class made at run time by whatever word decodes to them again.
    Class* classes[] = {Gauge::classRecord(), creationClass(List_linked::classRecord()),
                        createClass("GaugeMadeAtRunTime", Gauge::classRecord())};
    // The getter's word is fed back to the setter after the field is cleared, so equality shows
    // that the word alone identifies the class. This holds for a compiled class, a creation-phase
    // class and a class made at run time.
    for (Class* c : classes) {
        SCOPED_TRACE(c->name);
        gauge->kind = c;
        std::string word = run("gauge getKind");
        gauge->kind = nullptr;
        run("gauge setKind: " + word);
        EXPECT_EQ(gauge->kind, c) << word;
    }
    gauge->kind = Gauge::classRecord();
    // A compiled class comes back as its plain name.
    EXPECT_EQ(run("gauge getKind"), "Gauge");
    // perform: answers a word: an object comes back by name.
    gauge->object = gauge;
    // perform: sends getObject and converts the object it answers into the bridge's name for
    // gauge.
    EXPECT_EQ(run("gauge perform: getObject"), nameOf(gauge));
}

TEST_F(BridgeTest, KeywordWordsBuildTheMessageAndTheOthersAreArguments) {
    // Words ending in a colon are joined into the selector setI:L:D:S:O:, and the words between
    // them become its five arguments in order. {a b} stays one word.
    run("gauge setI: 3 L: -4 D: 0.5 S: {a b} O: gauge");
    EXPECT_EQ(gauge->i, 3);
    EXPECT_EQ(gauge->l, -4);
    EXPECT_EQ(gauge->d, 0.5);
    EXPECT_STREQ(gauge->text, "a b");
    EXPECT_EQ(gauge->object, gauge);

    // A word ending in ":" is never an argument.
    testing::internal::CaptureStdout();
    // "a:" ends in a colon, so the selector becomes setText:a: with no arguments. The script gets
    // only a short error, while the full selector is printed on stdout.
    EXPECT_EQ(fails("gauge setText: a:"), "object does not respond to method");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Gauge does not respond to method setText:a:\n");

    // Words beyond the method's arguments are left alone (Tk appends some).
    run("gauge setInt: 5 6 7");
    // Only 5 reaches setInt:; 6 and 7 are dropped without an error.
    EXPECT_EQ(gauge->i, 5);
}

TEST_F(BridgeTest, AddressNamesGoThroughUnknownToTheBridge) {
    const std::string bridgeName = nameOf(gauge);
    const std::string plainName = getObjectName(gauge);
    // A name that is not a Tcl command reaches the bridge through Tcl's unknown handler. Both name
    // forms, a name produced by a nested command, and tclBridge_msg_send all reach the same
    // object.
    run(bridgeName + " setInt: 11");
    EXPECT_EQ(run(plainName + " getInt"), "11");
    EXPECT_EQ(run("gauge setObject: gauge; [gauge getObject] getInt"), "11");
    EXPECT_EQ(run("tclBridge_msg_send " + plainName + " getInt"), "11");

    // Any other unknown name still reaches Tcl's own handler.
    EXPECT_EQ(fails("no_such_command 1 2"), "invalid command name \"no_such_command\"");

    // The words of a name are data: nothing in them is evaluated again.
    EXPECT_EQ(fails("set n {x[set hacked 1]@0x10}; $n getInt"),
              "tclBridge: x[set hacked 1]@0x10 not recognized as an object");
    // The bracket text inside the name was never run, because the variable hacked does not exist.
    // The same holds below for bracket text passed as an argument and stored unchanged.
    EXPECT_EQ(run("info exists hacked"), "0");
    run(bridgeName + " setText: {[set hacked 1]}");
    EXPECT_STREQ(gauge->text, "[set hacked 1]");
    EXPECT_EQ(run("info exists hacked"), "0");
}

TEST_F(BridgeTest, EveryClassIsACommand) {
    // Each class name works as a command. A class answers getName, and create: given a zone's name
    // makes an instance whose name a script can then message.
    EXPECT_EQ(run("Gauge getName"), "Gauge");
    EXPECT_EQ(run("Zone_c getName"), "Zone_c");
    std::string made = run("Gauge create: " + nameOf(globalZone));
    // The name must start with the class name followed by "@0x0x". The ASSERT stops the test
    // before a malformed name is used.
    ASSERT_EQ(made.rfind("Gauge@0x0x", 0), 0u) << made;
    run(made + " setInt: 9");
    // objectForTclName decodes the same text to the live object; notAnObject() is its answer for
    // text that names nothing.
    id object = objectForTclName(made.c_str());
    ASSERT_NE(object, notAnObject());
    EXPECT_EQ(static_cast<Gauge*>(object)->i, 9);
    run(made + " drop");
    // Once dropped, the name no longer names an object.
    EXPECT_EQ(fails(made + " getInt"), "tclBridge: " + made + " not recognized as an object");
    EXPECT_EQ(fails("gauge setObject: " + made), "Expected objc object, got " + made +
                                                     " instead.\n");
}

// Each row must fail when run from C++ and must also be caught by Tcl's catch, with the same
// message left in the catch variable. This shows that every error here is an ordinary Tcl error.
TEST_F(BridgeTest, ErrorResultsAreTclErrorsThatScriptsCatch) {
    const std::string longName(300, 'm');
    // Every code a C++ method can have converts; a class made at run time
    // may still carry one that does not.
    static Class* odd = [] {
        Class* made = createClass("OddGauge", Gauge::classRecord());
        auto* set = makeMethod<&Gauge::setInt>("setOdd:", Phase::Using, false);
        set->argTypes[0] = "{?=i}";
        auto* get = makeMethod<&Gauge::getInt>("getOdd", Phase::Using, false);
        get->resultType = "{?=i}";
        made->addMethod(set);
        made->addMethod(get);
        return made;
    }();
    // The instance is allocated straight from the zone for the run-time class and registered as
    // "odd" for the table's last rows.
    auto* oddOne = static_cast<Gauge*>(globalZone->allocIVars(odd));
    tcl->registerObject_withName(oddOne, "odd");
    struct {
        std::string script;
        std::string result;
    } table[] = {
        {"gauge", "no method specified."},
        {"gauge setInt:", "tclBridge: setInt: takes 1 arguments, 0 given"},
        {"gauge setI: 1 L: 2 D: 3 S: x O:",
         "tclBridge: setI:L:D:S:O: takes 5 arguments, 4 given"},
        {"gauge setInt: abc", "tclBridge: cannot convert \"abc\" to type i"},
        {"gauge setInt: 12abc", "tclBridge: cannot convert \"12abc\" to type i"},
        {"gauge setDouble: {}", "tclBridge: cannot convert \"\" to type d"},
        {"gauge setChar: {}", "tclBridge: cannot convert \"\" to type c"},
        {"gauge setPointer: 1234", "tclBridge: cannot convert \"1234\" to type ^v"},
        {"gauge setObject: bogus", "Expected objc object, got bogus instead.\n"},
        {"gauge setObject: Gauge@0x0x10", "Expected objc object, got Gauge@0x0x10 instead.\n"},
        {"gauge setWide: 1.5", "tclBridge: cannot convert \"1.5\" to type q"},
        {"gauge setUWide: 18446744073709551616",
         "tclBridge: cannot convert \"18446744073709551616\" to type Q"},
        {"gauge setKind: bogus", "tclBridge: bogus names no class"},
        {"gauge setKind: gauge", "tclBridge: gauge names no class"},
        {"gauge setMessage: neverSentByAnyone", "tclBridge: neverSentByAnyone names no message"},
        {"gauge setInt: 7; gauge perform: getInt",
         "tclBridge: perform: answered 0x7, which is not a live object"},
        {"odd setOdd: 1", "Tcl can't handle arg type {?=i}"},
        {"odd getOdd", "Tcl can't handle ret type {?=i}"},
        {"tclBridge_msg_send nil getInt", "tclBridge: message getInt sent to nil"},
        {"tclBridge_msg_send bogus getInt", "tclBridge: bogus not recognized as an object"},
        {"Gauge@0x0x10 getInt", "tclBridge: Gauge@0x0x10 not recognized as an object"},
        {"gauge " + longName, "tclBridge: message name longer than 255 characters"},
        {"gauge a: b: " + longName + ":", "tclBridge: message name longer than 255 characters"},
    };
    // The two odd-type rows also print to stderr. Output is captured for the whole loop and
    // searched afterwards.
    testing::internal::CaptureStderr();
    for (const auto& row : table) {
        SCOPED_TRACE(row.script);
        EXPECT_EQ(fails(row.script), row.result);
        // catch answers 1 when its script raised an error.
        EXPECT_EQ(run("catch {" + row.script + "} message"), "1");
        EXPECT_EQ(run("set message"), row.result);
    }
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Tcl can't handle arg type {?=i}"), std::string::npos);
    EXPECT_NE(printed.find("Tcl can't handle ret type {?=i}"), std::string::npos);
    oddOne->drop();

    // An unknown selector, and an instance selector sent to the class, give the same short script
    // error. The detail goes to stdout, one line per failure in order.
    testing::internal::CaptureStdout();
    EXPECT_EQ(fails("gauge frobnicate"), "object does not respond to method");
    EXPECT_EQ(fails("Gauge setInt: 3"), "object does not respond to method");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Gauge does not respond to method frobnicate\n"
              "Gauge does not respond to method setInt:\n");
}

TEST_F(BridgeTest, ANilRegisteredObjectIsRefused) {
    // A name registered with null is found when used, but the send is refused with the same
    // message as a send to nil.
    tcl->registerObject_withName(nullptr, "nothing");
    EXPECT_EQ(fails("nothing getInt"), "tclBridge: message getInt sent to nil");
}

TEST_F(BridgeTest, ADroppedRegisteredObjectTakesItsNamesAlong) {
    Gauge* doomed = create<Gauge>(globalZone);
    // Dropping an object removes every name it was registered under; both names here stop working.
    tcl->registerObject_withName(doomed, "doomed");
    tcl->registerObject_withName(doomed, "alias");
    EXPECT_EQ(run("doomed getInt"), "0");
    doomed->drop();
    EXPECT_FALSE(tcl->objectIsRegistered(doomed));
    EXPECT_EQ(run("catch {doomed getInt}"), "1");
    EXPECT_EQ(run("catch {alias getInt}"), "1");
}

TEST_F(BridgeTest, ScriptsReachNoFreedOrForeignMemory) {
    // Three guards are checked here. A char* parameter cannot be filled from a script, a name
    // registered by a script for a table it then frees stops working, and a script cannot free the
    // interpreter that runs it.
    EXPECT_EQ(fails("gauge copyTextInto: {a b}"),
              "tclBridge: a script cannot supply a writable buffer (type *)");
    // A freed table registered under a name takes the name along.
    run("set h [HashTable newKeyDesc: @]; bridgeTcl registerObject:withName: $h hh; $h free");
    EXPECT_EQ(run("catch {hh count}"), "1");
    // Lists and tables that hold themselves or an element twice free each once.
    run("set l [TclBridgeList newCount: 2]; set t [HashTable newKeyDesc: @]");
    // The list holds itself and holds t twice before freeObjects and free are called.
    run("$l addObject: $l; $l addObject: $t; $l addObject: $t; $l freeObjects; $l free");
    // The interpreter running this very script is not freed under it.
    testing::internal::CaptureStderr();
    // The refusal is printed on stderr, and the interpreter still evaluates scripts afterwards.
    run("bridgeTcl free");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "(Tcl free:) an interpreter cannot be freed while it runs a script\n");
    EXPECT_EQ(run("expr {1 + 1}"), "2");
}

TEST_F(BridgeTest, DebugVariableTracesTheSend) {
    testing::internal::CaptureStdout();
    // While tclBridgeDebug is set, the send prints a trace on stdout. The checks look only for the
    // selector, the method's type string and the argument with its type code, and the send itself
    // still happens.
    run("set tclBridgeDebug 1; gauge setInt: 4; unset tclBridgeDebug");
    std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("setInt:"), std::string::npos) << trace;
    EXPECT_NE(trace.find("v20@0:8i16"), std::string::npos) << trace;
    EXPECT_NE(trace.find("4 (i)"), std::string::npos) << trace;
    EXPECT_EQ(gauge->i, 4);
}

TEST_F(BridgeTest, ContentsOfABridgeListAreItsElementsNames) {
    TclBridgeList* list = TclBridgeList::make();
    // contents answers a Tcl list of the elements' bridge names, joined by one blank in insertion
    // order. An empty list answers "".
    tcl->registerObject_withName(list, "things");
    EXPECT_EQ(run("things contents"), "");
    Gauge* other = create<Gauge>(globalZone);
    list->addObject(gauge);
    list->addObject(other);
    const std::string expected = nameOf(gauge) + " " + nameOf(other);
    EXPECT_EQ(run("things contents"), expected);
    EXPECT_EQ(run("llength [things contents]"), "2");
    EXPECT_EQ(run("things count"), "2");
    // Elements reached from the contents take messages.
    run("[lindex [things contents] 1] setInt: 8");
    EXPECT_EQ(other->i, 8);
    // The name is unregistered before the list is freed, so it no longer refers to the list.
    tcl->unregisterObject(list);
    list->free();
    other->drop();
}

TEST_F(BridgeTest, TclObjectProxiesSendBothWays) {
    // Objects to Tcl: the message becomes the command name + message name.
    run("proc proxy.setI:L:D:S:O: {i l d s o} { set ::got [list $i $l $d $s $o] }");
    TclObject* proxy = TclObject::make("proxy.");
    EXPECT_EQ(proxy->getInterp(), tcl->interp());
    EXPECT_TRUE(proxy->respondsTo(MSG("setI:L:D:S:O:")));
    EXPECT_TRUE(proxy->respondsTo(MSG("getTclName")));
    EXPECT_FALSE(proxy->respondsTo(MSG("getInt")));
    // One of the five arguments has type 'l', which the proxy refuses. It prints to stderr,
    // answers itself, and never calls the proc, so ::got stays unset.
    TypedValue args[5];
    args[0].type = 'i', args[0].v.i = -3;
    args[1].type = 'l', args[1].v.i = 7; // "l" is not passed to Tcl
    args[2].type = 'd', args[2].v.d = 0.5;
    args[3].type = '*', args[3].v.s = "two words";
    args[4].type = '@', args[4].v.o = gauge;
    testing::internal::CaptureStderr();
    TypedValue answer = proxy->performv(MSG("setI:L:D:S:O:"), ArgFrame{args, 5});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TclObject can't handle arg type l");
    EXPECT_EQ(answer.v.o, proxy);
    EXPECT_EQ(run("info exists ::got"), "0");

    run("proc proxy.setInt: {v} { set ::got $v }");
    // The integer 42 is carried in the object slot, and the proc receives it as "42".
    proxy->perform_with(MSG("setInt:"), reinterpret_cast<id>(intptr_t{42}));
    EXPECT_EQ(run("set ::got"), "42");
    run("proc proxy.setText: {v} { set ::got $v }");
    // The unbalanced brace in "a {b" arrives unchanged as the single argument.
    args[0].type = '*', args[0].v.s = "a {b";
    proxy->performv(MSG("setText:"), ArgFrame{args, 1});
    EXPECT_EQ(run("set ::got"), "a {b");
    run("proc proxy.setObject: {v} { set ::got $v }");
    proxy->perform_with(MSG("setObject:"), gauge);
    // An object argument arrives as its bridge name.
    EXPECT_EQ(run("set ::got"), nameOf(gauge));

    testing::internal::CaptureStderr();
    // When no proc exists for the message, the proxy prints "method not found" followed by the
    // selector.
    proxy->perform(MSG("messageNobodyDeclares"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "method not found, messageNobodyDeclares\n");

    // Tcl to the proxy: the proxy's name, a blank, the message and the words.
    run("proc proxy. {message args} { return \"$message|$args\" }");
    tcl->registerObject_withName(proxy, "px");
    EXPECT_EQ(run("px doThing: 1 {a b}"), "doThing:|1 {a b}");
    testing::internal::CaptureStderr();
    // Once the proc is renamed away, the call fails with Tcl's invalid-command error. The proxy
    // prints its context and the evaluated command to stderr.
    run("rename proxy. {}");
    EXPECT_EQ(fails("px fail"), "invalid command name \"proxy.\"");
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("(tclBridge: messaging a TclObject:) "), std::string::npos);
    EXPECT_NE(printed.find("while evaluating: proxy. fail\n"), std::string::npos);

    // With no interpreter, both directions fail: the Tcl call raises an error and the outgoing
    // perform prints a second line.
    proxy->setInterp(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("catch {px anything}"), "1");
    proxy->perform(MSG("getInt"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "TclObject interp not yet set\ninterp not set yet, getInt\n");
    // The name is unregistered before the proxy is freed.
    tcl->unregisterObjectNamed("px");
    proxy->free();
}

TEST_F(BridgeTest, NameDecodingNeverAnswersADeadAddress) {
    Gauge* other = create<Gauge>(globalZone);
    const std::string name = nameOf(other);
    EXPECT_EQ(objectForTclName(name.c_str()), other);
    other->drop();
    // Decoding checks that the object is still alive. After the drop, the same text answers
    // notAnObject(), and objectFromNameOrNull answers null with recognized false. "nil" also
    // answers null, but with recognized true.
    EXPECT_EQ(objectForTclName(name.c_str()), notAnObject());
    bool recognized = true;
    EXPECT_EQ(objectFromNameOrNull(name.c_str(), &recognized), nullptr);
    EXPECT_FALSE(recognized);
    EXPECT_EQ(objectFromNameOrNull("nil", &recognized), nullptr);
    EXPECT_TRUE(recognized);
    // A class name decodes to its class record, and an unknown name decodes to the marker.
    EXPECT_EQ(objectForTclName("Gauge"), Gauge::classRecord());
    EXPECT_EQ(objectForTclName("NoSuchClass"), notAnObject());
    // The marker's own text decodes back to the marker.
    EXPECT_EQ(objectForTclName(objectTclName(notAnObject())), notAnObject());
    EXPECT_STREQ(objectTclName(nullptr), "nil");
}

} // namespace
