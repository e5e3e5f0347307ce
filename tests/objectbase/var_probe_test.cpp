// Variable probes: text conversions by type code, string return types,
// precisions and float formats, raw stores, typed reads, refused input,
// objects of other classes, creation errors, notification targets, clones.
#include <cinttypes>
#include <cmath>
#include <cstring>

#include "ProbeTestSupport.h"
#include "collections/String.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// A subclass: probes of Specimen apply to it; it declares none of their
// variables itself.
class SubSpecimen : public Specimen {
    // Declares only "extra", so a probe for an inherited variable cannot be made from this class,
    // but Specimen's probes work on its instances.
    COHORT_CLASS(SubSpecimen, Specimen)
    int extra = 0;
};
COHORT_DEFINE_CLASS(SubSpecimen) { c.ivar<&SubSpecimen::extra>("extra"); }

// A flag kept as a C++ bool.
class Flagged : public CohortObject {
    COHORT_CLASS(Flagged, CohortObject)
    bool flag = false;
};
COHORT_DEFINE_CLASS(Flagged) { c.ivar<&Flagged::flag>("flag"); }

using VarProbeTest = ProbeTest;

// The text is copied into the std::string before buffer goes out of scope.
std::string shown(VarProbe* probe, id object, bool full = false) {
    char buffer[probeBufferSize];
    return probe->probeAsString_Buffer_withFullPrecision(object, buffer, full);
}

TEST_F(VarProbeTest, EditableTypesConvertBothWaysAndNotify) {
    struct Row {
        const char* var;
        const char* type;
        const char* input;
        const char* text; // as shown after the store
    };
    // Each row is one text store, the text shown afterwards, and the one notification the store
    // sends. The "ui" and "l" values need more than 32 bits. "3.14159265" shows as "3.14159" under
    // the default six-significant-digit format.
    const Row rows[] = {
        {"ch", "c", "-7", "-7 '\xf9'"},
        {"ch", "c", "65 'A'", "65 'A'"}, // the shown form reads back
        {"uch", "C", "200", "200 '\xc8'"},
        {"sh", "s", "-1234", "-1234"},
        {"ush", "S", "65535", "65535"},
        {"i", "i", "-42", "-42"},
        {"ui", "I", "4000000000", "4000000000"},
        {"l", "l", "-9000000000", "-9000000000"},
        {"ul", "L", "18000000000000000000", "18000000000000000000"},
        {"f", "f", "2.5", "2.5"},
        {"d", "d", "0.1", "0.1"},
        {"d", "d", "3.14159265", "3.14159"},
        {"text", "*", "hello", "hello"},
    };
    auto* s = make<Specimen>();
    Listener* l = listener(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.var) + " <- " + r.input);
        VarProbe* p = varProbe(Specimen::classRecord(), r.var);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->getProbedType(), r.type);
        EXPECT_TRUE(p->getInteractiveFlag());
        p->setObjectToNotify(l);
        // Cleared each time, so the size check counts only this row's notification.
        heard().clear();
        // A store to text replaces the pointer. The test frees the old text, and rows that leave
        // text alone leave the pointer unchanged, so nothing is freed for them.
        char* oldText = s->text;
        EXPECT_TRUE(p->setData_ToString(s, r.input));
        EXPECT_EQ(shown(p, s), r.text);
        ASSERT_EQ(heard().size(), 1u);
        const Heard& h = heard()[0];
        EXPECT_EQ(h.object, s);
        EXPECT_EQ(h.probe, p);
        EXPECT_EQ(h.probeType, "VarProbe");
        EXPECT_EQ(h.name, r.var);
        EXPECT_EQ(h.type, r.type);
        // The data sent with the notification is the input text itself.
        EXPECT_STREQ(static_cast<const char*>(h.data), r.input);
        if (s->text != oldText) xfree(oldText); // the probe leaves the old text to its owner
    }
    // Frees the last string stored, which no row freed.
    xfree(s->text);
    s->text = nullptr;
}

TEST_F(VarProbeTest, BoolVariablesOnlyEverHoldZeroOrOne) {
    auto* f = make<Flagged>();
    VarProbe* probe = varProbe(Flagged::classRecord(), "flag");
    // "65" is stored as true; the shown text starts with "1 ", the number before the char form.
    EXPECT_TRUE(probe->setData_ToString(f, "65"));
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(shown(probe, f).substr(0, 2), "1 ");
    unsigned char raw = 200;
    // A raw byte of 200 also shows as 1, so raw stores into a bool are reduced to 0 or 1 as well.
    EXPECT_TRUE(probe->setData_To(f, &raw));
    EXPECT_EQ(shown(probe, f).substr(0, 2), "1 ");
    EXPECT_TRUE(probe->setData_ToString(f, "0"));
    EXPECT_FALSE(f->flag);
}

TEST_F(VarProbeTest, DisplayOnlyTypesShowButDoNotParse) {
    struct Row {
        const char* var;
        const char* type;
        std::function<void(Specimen*)> set;
        std::string text;
    };
    auto* s = make<Specimen>();
    auto* other = list();
    char buffer[32];
    // The expected text for the pointer row: "0x" followed by the address in lowercase hex.
    std::snprintf(buffer, sizeof buffer, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(s));
    // The object rows show "nil", then a class name, then the list's own name. Selectors and
    // arrays only show "...".
    const Row rows[] = {
        {"object", "@", [](Specimen*) {}, "nil"},
        {"object", "@", [&](Specimen* x) { x->object = listener(1); }, "Listener"},
        {"object", "@", [&](Specimen* x) { x->object = other; }, other->name()},
        {"kind", "#", [](Specimen*) {}, "nil"},
        {"kind", "#", [](Specimen* x) { x->kind = Specimen::classRecord(); }, "Specimen"},
        {"pointer", "^v", [](Specimen* x) { x->pointer = x; }, buffer},
        {"message", ":", [](Specimen* x) { x->message = MSG("step"); }, "..."},
        {"triple", "[3i]", [](Specimen*) {}, "..."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.var + (" " + r.text));
        VarProbe* p = varProbe(Specimen::classRecord(), r.var);
        EXPECT_STREQ(p->getProbedType(), r.type);
        // None of these types can be edited, and each refuses the text "17" with its own type
        // code.
        EXPECT_FALSE(p->getInteractiveFlag());
        r.set(s);
        EXPECT_EQ(shown(p, s), r.text);
        std::string err = stderrOf([&] { EXPECT_FALSE(p->setData_ToString(s, "17")); });
        EXPECT_TRUE(has(err, std::string("Invalid type ") + r.type + " to set\n"));
    }
    // A null string shows as "<NULL>" rather than as empty text.
    EXPECT_EQ(shown(varProbe(Specimen::classRecord(), "text"), s), "<NULL>");
    EXPECT_TRUE(heard().empty());
}

TEST_F(VarProbeTest, TypedReadsWidenOrRefuse) {
    auto* s = make<Specimen>();
    s->ch = -7;
    s->uch = 200;
    s->sh = -300;
    s->ush = 60000;
    s->i = -42;
    s->ui = 4000000000u;
    s->f = 2.5f;
    s->d = -0.5;
    s->object = s;
    struct Row {
        const char* var;
        intptr_t asPointer; // 0: refused
        int asInt;
        double asDouble; // NaN: refused
    };
    const double refused = std::nan("");
    const Row rows[] = {
        {"ch", -7, -7, -7},
        {"uch", 200, 200, 200},
        {"sh", -300, -300, -300},
        {"ush", 60000, 60000, 60000},
        {"i", -42, -42, -42},
        {"ui", 4000000000, static_cast<int>(4000000000u), 4e9},
        {"f", 0, 0, 2.5},
        {"d", 0, 0, -0.5},
        {"object", reinterpret_cast<intptr_t>(s), static_cast<int>(reinterpret_cast<intptr_t>(s)),
         refused},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.var);
        VarProbe* p = varProbe(Specimen::classRecord(), r.var);
        std::string type = p->getProbedType();
        std::string err = stderrOf([&] {
            EXPECT_EQ(reinterpret_cast<intptr_t>(p->probeAsPointer(s)), r.asPointer);
            EXPECT_EQ(p->probeAsInt(s), r.asInt);
            double d = p->probeAsDouble(s);
            // A refused double read returns 0, which the NaN marker in the row stands for.
            if (std::isnan(r.asDouble)) EXPECT_EQ(d, 0);
            else EXPECT_EQ(d, r.asDouble);
        });
        // Only the object type is refused as a double; float and double are refused as pointer and
        // int.
        bool numeric = type != "@";
        EXPECT_EQ(has(err, "Invalid type " + type + " to retrieve as a pointer...\n"),
                  type == "f" || type == "d");
        EXPECT_EQ(has(err, "Invalid type " + type + " to retrieve as an int...\n"),
                  type == "f" || type == "d");
        EXPECT_EQ(has(err, "Invalid type " + type + " to retrieve as a double...\n"), !numeric);
        // For every type, probeRaw gives the object's address plus the variable's offset.
        EXPECT_EQ(p->probeRaw(s), reinterpret_cast<char*>(s) + p->getDataOffset());
    }
}

TEST_F(VarProbeTest, StringReturnTypesDecideHowCharsShowAndRead) {
    auto* s = make<Specimen>();
    s->uch = 65;
    s->ch = -7;
    VarProbe* u = varProbe(Specimen::classRecord(), "uch");
    VarProbe* c = varProbe(Specimen::classRecord(), "ch");
    // By default a char shows as its number followed by the quoted char.
    EXPECT_EQ(u->getStringReturnType(), DefaultString);
    EXPECT_EQ(shown(u, s), "65 'A'");
    u->setStringReturnType(CharString);
    // CharString shows only the quoted char and reads one back: 'B' stores 66.
    EXPECT_EQ(shown(u, s), "'A'");
    EXPECT_TRUE(u->setData_ToString(s, "'B'"));
    EXPECT_EQ(s->uch, 66);
    u->setStringReturnType(IntString);
    // IntString shows only the number and reads plain digits.
    EXPECT_EQ(shown(u, s), "66");
    EXPECT_TRUE(u->setData_ToString(s, "67"));
    EXPECT_EQ(s->uch, 67);
    c->setStringReturnType(IntString);
    // The signed char shows as -7 with no char part.
    EXPECT_EQ(shown(c, s), "-7");

    // Any other symbol on a char variable ends the program.
    static auto* elsewise = static_cast<Symbol_c*>(
        Symbol_c::create_setName(static_cast<Class*>(Symbol), globalZone, "Elsewise"));
    // A symbol that is not one of the three return types ends the program with exit code 255 when
    // a char is shown.
    u->setStringReturnType(elsewise);
    EXPECT_EXIT(shown(u, s), testing::ExitedWithCode(255), "");
}

TEST_F(VarProbeTest, FloatTextFollowsTheLibraryPrecisions) {
    auto* s = make<Specimen>();
    s->d = 3.14159265;
    s->f = 0.1f;
    VarProbe* d = varProbe(Specimen::classRecord(), "d");
    VarProbe* f = varProbe(Specimen::classRecord(), "f");
    // The default format comes from the display precision of 6.
    EXPECT_STREQ(d->getFloatFormat(), "%.6g");
    EXPECT_EQ(shown(d, s), "3.14159");
    // Full precision uses the saved precision, which is also 6 at this point.
    EXPECT_EQ(shown(d, s, true), "3.14159");
    probeLibrary->setSavedPrecision(9);
    EXPECT_EQ(shown(d, s, true), "3.14159265");
    // At nine digits the float nearest 0.1 shows its error.
    EXPECT_EQ(shown(f, s, true), "0.100000001");
    // The plain form still uses the display format, unaffected by the saved precision.
    EXPECT_EQ(shown(d, s), "3.14159");
    // Set back to 6 so that later shows return to the default.
    probeLibrary->setSavedPrecision(6);

    // The display precision is read when a probe is made.
    probeLibrary->setDisplayPrecision(3);
    VarProbe* later = varProbe(Specimen::classRecord(), "d");
    probeLibrary->setDisplayPrecision(6);
    // The probe keeps the format it was made with after the display precision changes again, and
    // the older probe keeps "%.6g".
    EXPECT_STREQ(later->getFloatFormat(), "%.3g");
    EXPECT_EQ(shown(later, s), "3.14");
    EXPECT_EQ(shown(d, s), "3.14159");
}

TEST_F(VarProbeTest, FloatFormatsAreCheckedBeforeUse) {
    auto* s = make<Specimen>();
    s->d = 3.14159265;
    VarProbe* d = varProbe(Specimen::classRecord(), "d");
    d->setFloatFormat("%.2f");
    EXPECT_EQ(shown(d, s), "3.14");
    // "%%" prints a literal percent. "%+08.1lf" prints a sign, pads with zeros to width 8 and
    // keeps one decimal, so 3.14159265 becomes "+00003.1".
    d->setFloatFormat("100%% of %+08.1lf");
    EXPECT_EQ(shown(d, s), "100% of +00003.1");

    // Formats that would read an argument that is not a double are refused.
    for (const char* bad : {"%s", "%d", "%.2f %f", "%n", "%Lf", "%*g", "no conversion", "%"}) {
        SCOPED_TRACE(bad);
        std::string err = stderrOf([&] { d->setFloatFormat(bad); });
        EXPECT_TRUE(has(err, std::string("> setFloatFormat: \"") + bad +
                                 "\" is not a format for one float value\n"));
        // A refused format leaves the last accepted one in place.
        EXPECT_STREQ(d->getFloatFormat(), "100%% of %+08.1lf");
    }

    VarProbe* i = varProbe(Specimen::classRecord(), "i");
    EXPECT_TRUE(has(stderrOf([&] { i->setFloatFormat("%.2f"); }), "i is not a float or double\n"));
    // An int probe has no float format at all, and it keeps none when given one.
    EXPECT_EQ(i->getFloatFormat(), nullptr);
}

TEST_F(VarProbeTest, TextThatDoesNotScanStoresNothing) {
    auto* s = make<Specimen>();
    s->i = 5;
    s->uch = 9;
    s->d = 1.5;
    struct Row {
        const char* var;
        const char* text;
    };
    // Beyond 64 bits a number is refused, not clamped and then cut.
    const Row rows[] = {{"i", "x"},   {"i", ""},    {"uch", "A"},
                        {"d", "abc"}, {"ush", "-"}, {"sh", "99999999999999999999"}};
    // Empty text, a sign with no digits and a letter where a number is expected all fail; the sh
    // row has 20 digits, more than 64 bits hold.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.var) + " <- '" + r.text + "'");
        VarProbe* p = varProbe(Specimen::classRecord(), r.var);
        p->setObjectToNotify(listener(1));
        // The before and after texts must match, so a failed scan writes nothing, not even part of
        // a value.
        std::string before = shown(p, s);
        std::string err = stderrOf([&] { EXPECT_FALSE(p->setData_ToString(s, r.text)); });
        EXPECT_TRUE(has(err, std::string("Error scanning for value in string ") + r.text + "\n"));
        EXPECT_EQ(shown(p, s), before);
    }
    VarProbe* c = varProbe(Specimen::classRecord(), "uch");
    // In CharString mode plain digits are refused, because a quoted char is expected.
    c->setStringReturnType(CharString);
    EXPECT_TRUE(has(stderrOf([&] { EXPECT_FALSE(c->setData_ToString(s, "65")); }),
                    "Error scanning for value in string 65\n"));
    EXPECT_EQ(s->uch, 9);
    // Each probe had listener 1 attached, yet no failed store notified it.
    EXPECT_TRUE(heard().empty());
}

TEST_F(VarProbeTest, RawStoresCopyTheVariablesSizeAndNotify) {
    auto* s = make<Specimen>();
    s->sh = 0x1111; // neighbours stay untouched
    s->ush = 0x2222;
    Listener* l = listener(1);
    int i = -9;
    double d = 6.25;
    // Each raw value has the variable's own type, because the store copies as many bytes as the
    // variable holds.
    unsigned char uch = 250;
    float f = 1.25f;
    id object = l;
    char raw[] = "raw";
    char* text = raw;
    struct Row {
        const char* var;
        const void* value;
    };
    const Row rows[] = {{"i", &i}, {"d", &d}, {"uch", &uch}, {"f", &f}, {"object", &object},
                        {"text", &text}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.var);
        VarProbe* p = varProbe(Specimen::classRecord(), r.var);
        p->setObjectToNotify(l);
        heard().clear();
        EXPECT_TRUE(p->setData_To(s, r.value));
        ASSERT_EQ(heard().size(), 1u);
        // The notification carries the same pointer that was passed in, not a copy.
        EXPECT_EQ(heard()[0].data, r.value);
        EXPECT_EQ(heard()[0].name, r.var);
    }
    EXPECT_EQ(s->i, -9);
    EXPECT_EQ(s->d, 6.25);
    EXPECT_EQ(s->uch, 250);
    EXPECT_EQ(s->f, 1.25f);
    EXPECT_EQ(s->object, l);
    EXPECT_EQ(s->text, raw); // the pointer, not a copy
    // Cleared so that s keeps no pointer to the local array once the test returns.
    s->text = nullptr;
    // Unchanged neighbours show that each store wrote no more than its variable's size.
    EXPECT_EQ(s->sh, 0x1111);
    EXPECT_EQ(s->ush, 0x2222);

    heard().clear();
    // Types refused as text are also refused by raw store, but object and text were accepted
    // above.
    for (const char* var : {"kind", "message", "triple"}) {
        VarProbe* p = varProbe(Specimen::classRecord(), var);
        p->setObjectToNotify(l);
        std::string err = stderrOf([&] { EXPECT_FALSE(p->setData_To(s, &i)); });
        EXPECT_TRUE(has(err, std::string("Invalid type ") + p->getProbedType() + " to set\n"));
    }
    EXPECT_TRUE(heard().empty());
}

TEST_F(VarProbeTest, ObjectsOfOtherClassesAreNeverReadOrWritten) {
    // A Listener is smaller than a Specimen: any access at "d" would fall
    // outside it.
    Listener* stranger = listener(1);
    auto* sub = make<SubSpecimen>();
    VarProbe* d = varProbe(Specimen::classRecord(), "d");

    // A subclass instance passes the class check, and "d" sits at the same offset in it.
    EXPECT_TRUE(d->setData_ToString(sub, "2.5")); // a subclass instance is fine
    EXPECT_EQ(sub->d, 2.5);

    // With safety off, a probe used on another class or on nil does nothing and prints nothing; it
    // returns empty text, false, 0 or null.
    std::string quiet = stderrOf([&] {
        EXPECT_EQ(shown(d, stranger), "");
        EXPECT_FALSE(d->setData_ToString(stranger, "1"));
        EXPECT_EQ(d->probeAsDouble(stranger), 0);
        EXPECT_EQ(d->probeRaw(stranger), nullptr);
        EXPECT_EQ(shown(d, nullptr), "");
    });
    EXPECT_EQ(quiet, "");

    // With safety on, the buffer form writes the report into the buffer, and the store and the int
    // read raise a warning.
    d->setSafety();
    const char* report = "VarProbe for class Specimen tried on class Listener\n";
    std::string err = stderrOf([&] {
        EXPECT_EQ(shown(d, stranger), report); // the text stands in the buffer instead
        EXPECT_FALSE(d->setData_ToString(stranger, "1"));
        EXPECT_EQ(d->probeAsInt(stranger), 0);
        EXPECT_EQ(shown(d, sub), "2.5");
    });
    EXPECT_TRUE(has(err, std::string("*** event raised for warning: WarningMessage\n")));
    EXPECT_TRUE(has(err, report));
    // Raised by the store and the read; the buffer form raises nothing.
    size_t count = 0;
    // Counts each place the report appears, starting the next search one character further on.
    for (size_t at = err.find(report); at != std::string::npos; at = err.find(report, at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

TEST_F(VarProbeTest, CreationNeedsAVariableTheClassItselfDeclares) {
    struct Row {
        Class* cls;
        const char* var;
        const char* warning;
    };
    const Row rows[] = {
        {Specimen::classRecord(), "nope", "Warning: variable not found\n"},
        {SubSpecimen::classRecord(), "i", "Warning: variable not found\n"}, // inherited
        {nullptr, "i", "VarProbe object was not properly initialized\n"},
        {Specimen::classRecord(), nullptr, "VarProbe object was not properly initialized\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.var ? r.var : "(none)");
        // Each row fails at creation and makes varProbe return nullptr.
        std::string err = stderrOf([&] { EXPECT_EQ(varProbe(r.cls, r.var), nullptr); });
        EXPECT_TRUE(has(err, r.warning));
    }
    EXPECT_NE(varProbe(SubSpecimen::classRecord(), "extra"), nullptr);

    auto* p = createBegin<VarProbe>(zone);
    p->setProbedClass(Specimen::classRecord());
    p->setProbedVariable("i");
    std::string err = stderrOf([&] {
        // Once set, the class and the variable are kept; later values are refused with a warning.
        p->setProbedClass(Listener::classRecord());
        p->setProbedVariable("d");
    });
    EXPECT_TRUE(has(err, "It is an error to reset the class\n"));
    EXPECT_TRUE(has(err, "It is an error to reset the variable\n"));
    p = createEnd(p);
    EXPECT_EQ(p->getProbedClass(), Specimen::classRecord());
    EXPECT_STREQ(p->getProbedVariable(), "i");
    // Safety is off by default, which is why the quiet case above applies unless setSafety is
    // called.
    EXPECT_EQ(p->getSafety(), 0);
    // The probe's offset is the offset of the class's own ivar entry.
    EXPECT_EQ(p->getDataOffset(), static_cast<int>(Specimen::classRecord()->findIvar("i")->offset));
    p->setNonInteractive();
    EXPECT_FALSE(p->getInteractiveFlag());
}

TEST_F(VarProbeTest, NotificationTargetsGrowWithoutDuplicates) {
    auto* s = make<Specimen>();
    Listener* l1 = listener(1);
    Listener* l2 = listener(2);
    Listener* l3 = listener(3);
    VarProbe* p = varProbe(Specimen::classRecord(), "i");
    // A single target is kept as the object itself, and adding it again changes nothing.
    EXPECT_EQ(p->getObjectToNotify(), nullptr);
    p->setObjectToNotify(l1);
    p->setObjectToNotify(l1);
    EXPECT_EQ(p->getObjectToNotify(), l1);
    p->setObjectToNotify(l2);
    // A second target turns the slot into a list that answers forEach:.
    auto* targets = static_cast<List_any*>(p->getObjectToNotify());
    ASSERT_TRUE(targets->respondsTo(MSG("forEach:")));
    EXPECT_EQ(targets->getCount(), 2u);

    // A collection adds its members; the probe keeps its own list.
    List_any* more = list();
    more->addLast(l2);
    more->addLast(l3);
    // The collection's members are added to the probe's existing list; l2 is already there, so
    // only l3 is new, making 3.
    p->setObjectToNotify(more);
    EXPECT_EQ(p->getObjectToNotify(), targets);
    EXPECT_EQ(targets->getCount(), 3u);

    // Listeners are notified in the order they were added.
    p->setData_ToString(s, "4");
    ASSERT_EQ(heard().size(), 3u);
    EXPECT_EQ(heard()[0].listener, 1);
    EXPECT_EQ(heard()[1].listener, 2);
    EXPECT_EQ(heard()[2].listener, 3);

    // A collection given to a probe without targets is read, not kept.
    VarProbe* q = varProbe(Specimen::classRecord(), "i");
    // With no targets yet, q builds a list of its own from the collection's members; after the
    // collection is dropped, q still notifies both.
    q->setObjectToNotify(more);
    EXPECT_NE(q->getObjectToNotify(), more);
    more->drop();
    heard().clear();
    q->setData_ToString(s, "5");
    EXPECT_EQ(heard().size(), 2u);
}

TEST_F(VarProbeTest, TargetsWithoutTheHookStopTheProgram) {
    VarProbe* p = varProbe(Specimen::classRecord(), "i");
    // A String has no hook, so a probe must refuse it as a target.
    id text = String_c::create_setC(static_cast<Class*>(String), zone, "no hook");
    const char* report = "Object 0x[0-9a-f]+ of class String_c does not implement standard "
                         "probe hook message\\.";
    EXPECT_DEATH(p->setObjectToNotify(text), report);
    List_any* mixed = list();
    mixed->addLast(listener(1));
    mixed->addLast(text);
    // One member without the hook is enough to end the program, even when another member has it.
    EXPECT_DEATH(p->setObjectToNotify(mixed), report);
    EXPECT_EQ(p->getObjectToNotify(), nullptr);
}

TEST_F(VarProbeTest, ClonesKeepClassVariableTargetsAndFormats) {
    auto* s = make<Specimen>();
    s->d = 2.0 / 3;
    VarProbe* p = varProbe(Specimen::classRecord(), "d");
    p->setObjectToNotify(listener(1));
    p->setObjectToNotify(listener(2));
    p->setFloatFormat("%.3f");
    // The IntString return type is kept by the clone and does not change how a double is shown.
    p->setStringReturnType(IntString);

    auto* other = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), zone));
    // Cloned into a separate zone, so dropping that zone below frees only the copy.
    auto* copy = static_cast<VarProbe*>(p->clone(other));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getZone(), other);
    EXPECT_EQ(copy->getProbedClass(), Specimen::classRecord());
    EXPECT_STREQ(copy->getProbedVariable(), "d");
    EXPECT_STREQ(copy->getFloatFormat(), "%.3f");
    // The copy holds its own copy of the format text, not the original's pointer.
    EXPECT_NE(copy->getFloatFormat(), p->getFloatFormat());
    EXPECT_EQ(copy->getStringReturnType(), IntString);
    // "%.3f" shows 2/3 as 0.667.
    EXPECT_EQ(shown(copy, s), "0.667");
    // Its own list of the same targets: dropping it leaves the original's.
    EXPECT_NE(copy->getObjectToNotify(), p->getObjectToNotify());
    copy->setData_ToString(s, "1");
    EXPECT_EQ(heard().size(), 2u);
    // Dropping the copy's zone leaves the original's list, which still reaches both listeners.
    other->drop();
    heard().clear();
    p->setData_ToString(s, "2");
    EXPECT_EQ(heard().size(), 2u);
}

TEST_F(VarProbeTest, MessagesReachTheProbe) {
    auto* s = make<Specimen>();
    s->i = 31;
    VarProbe* p = varProbe(Specimen::classRecord(), "i");
    char buffer[probeBufferSize];
    // Sent by selector name, with the buffer passed as one word; the answer is the address of the
    // text.
    auto* text = reinterpret_cast<const char*>(
        p->perform_with_with(MSG("probeAsString:Buffer:"), s, toWord(buffer)));
    EXPECT_STREQ(text, "31");
    // The word the store answers converts back to the bool success flag.
    EXPECT_TRUE(fromWord<bool>(p->perform_with_with(MSG("setData:ToString:"), s, toWord("8"))));
    EXPECT_EQ(s->i, 8);

    // The base class leaves the work to its subclasses.
    auto* bare = make<Probe>();
    // Probe itself does not implement probeAsInt: and ends the program with this message.
    EXPECT_DEATH(bare->probeAsInt(s), "subclass should override probeAsInt:");
}

} // namespace
