// Modules and types, phase classes, creation and customization.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "defobj/TextCall.h"

using namespace cohort;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Each method below is filed under the phase most recently opened in the class definition. The
// tests show that setSize: is answered only while creating, setColor: in both phases and getSize
// only after createEnd.
class Widget_c : public CreateDrop_s {
    COHORT_CLASS(Widget_c, CreateDrop_s)

    int size = 0, color = 0;
    void setSize(int s) { size = s; }
    void setColor(int c) { color = c; }
    int getSize() const { return size; }
};

COHORT_DEFINE_CLASS(Widget_c) {
    // Methods named after creating() go to the creating phase only. The test finds setSize:
    // refused once createEnd has moved the object to the using phase.
    c.creating();
    c.method<&Widget_c::setSize>("setSize:");
    // setting() files the next method under both phases. This is why setColor: still works on a
    // finished Widget_c.
    c.setting();
    c.method<&Widget_c::setColor>("setColor:");
    // Methods after using_() go to the finished object only. Asking a Widget_c.Creating for
    // getSize is fatal.
    c.using_();
    c.method<&Widget_c::getSize>("getSize");
}

// A createEnd that forgets to choose how later objects are made.
class Stubborn_c : public CreateDrop_s {
    COHORT_CLASS(Stubborn_c, CreateDrop_s)

    id createEnd() override { return this; }
};
// The creating phase makes this class a phase-split one. testmodule binds it to the Stubborn type,
// so customizing that type reaches the createEnd above.
COHORT_DEFINE_CLASS(Stubborn_c) { c.creating(); }

// A createEnd that asks for creation by a message its receiver lacks.
class Sender_c : public CreateDrop {
    COHORT_CLASS(Sender_c, CreateDrop)

    id createEnd() override {
        // Outside a customization createEnd just returns the object. During one it names a
        // creation message that globalZone, a Zone_c, cannot answer, so customizeEnd dies with
        // "message selector not valid for receiver".
        if (isCustomizing()) _setCreateByMessage_to(MSG("noSuchCreate:"), globalZone);
        return this;
    }
};
COHORT_DEFINE_CLASS(Sender_c) {}

// A class whose own createBegin: does setup that its createEnd relies on.
class Primed_c : public CreateDrop {
    COHORT_CLASS(Primed_c, CreateDrop)

    int primed = 0;
    // Calls the inherited createBegin first to get the object, then sets primed. Every creation
    // path checked below expects to see 7, which proves it went through this function.
    static id createBegin(Class* type, id aZone) {
        auto* p = static_cast<Primed_c*>(CreateDrop::createBegin(type, aZone));
        p->primed = 7;
        return p;
    }
};
// Registering it as the class method createBegin: is what lets creation by message reach this C++
// function instead of the inherited one.
COHORT_DEFINE_CLASS(Primed_c) { c.classMethod<&Primed_c::createBegin>("createBegin:"); }

// Inherits that createBegin:.
class PrimedChild_c : public Primed_c {
    COHORT_CLASS(PrimedChild_c, Primed_c)
};
// PrimedChild_c registers nothing, so its createBegin: is found through Primed_c.
COHORT_DEFINE_CLASS(PrimedChild_c) {}

// A second implementation with a creating phase, for the clash below.
class Rival_c : public CreateDrop_s {
    COHORT_CLASS(Rival_c, CreateDrop_s)
};
// Rival_c and Rival2_c both have creating phases, so binding both to one type triggers the "more
// than one class" report in ModuleDeclarationErrors.
COHORT_DEFINE_CLASS(Rival_c) { c.creating(); }

class Rival2_c : public CreateDrop_s {
    COHORT_CLASS(Rival2_c, CreateDrop_s)
};
COHORT_DEFINE_CLASS(Rival2_c) { c.creating(); }

class Mixed_c : public CreateDrop_s {
    COHORT_CLASS(Mixed_c, CreateDrop_s)
    void a() {}
    void b() {}
};
COHORT_DEFINE_CLASS(Mixed_c) {
    // creatingOnly() cannot be combined with any other phase. The later using_() makes
    // setTypeImplemented refuse this class when the "mixed" module is initialized.
    c.creatingOnly();
    c.method<&Mixed_c::a>("a");
    c.using_();
    c.method<&Mixed_c::b>("b");
}

// Members that own memory: a copy must own copies of them.
class Labelled_c : public CreateDrop_s {
    // A byte copy of these members would share their heap buffers. The copy test checks that each
    // created object owns its own.
    COHORT_CLASS(Labelled_c, CreateDrop_s)

    std::string label;
    std::vector<int> marks;
};
COHORT_DEFINE_CLASS(Labelled_c) {}

// A member that cannot be copied at all.
class Sole_c : public CreateDrop_s {
    // std::unique_ptr has no copy constructor, so a creator built from this class is refused at
    // its first createWith and makes no object.
    COHORT_CLASS(Sole_c, CreateDrop_s)

    std::unique_ptr<int> owned = std::make_unique<int>(1);
};
COHORT_DEFINE_CLASS(Sole_c) {}

// _obj_initModule fills these ids through the pointers in the type tables. Widget, Stubborn and
// Orphan are set by testmodule, and Mixed by the "mixed" module in ModuleDeclarationErrors.
id Widget, Stubborn, Orphan, Mixed;

// Orphan is creatable but no class is bound to it. Registration warns about it once, and the type
// object survives on its own.
const TypeDecl testTypes[] = {
    {"Gizmo", &Widget, "Create Drop CREATABLE"},
    {"Stubborn", &Stubborn, "CREATABLE"},
    {"Orphan", &Orphan, "CREATABLE"},
};
// Listing these classes makes them belong to testmodule. Because of that, "thief" cannot list
// Widget_c again, and "borrower" cannot bind Stubborn_c.
Class* (*const testClasses[])() = {&Widget_c::classRecord, &Stubborn_c::classRecord};

// The lambda is the module's implement step, the only place setTypeImplemented is accepted. It
// binds each type id to the creating phase of its class.
ModuleDescriptor testModule = {
    false, "testmodule",
    [] {
        setTypeImplemented(Widget_c::classRecord(), Widget);
        setTypeImplemented(Stubborn_c::classRecord(), Stubborn);
    },
    nullptr, testTypes, std::size(testTypes), nullptr, 0, testClasses, std::size(testClasses)};

// What registering the module printed.
const std::string& registerTestModule() {
    // The static local makes the lambda run once per process. The foundation is set up first, and
    // only this first registration's stderr is kept, so every test reads the same output.
    static std::string printed = [] {
        test::ensureFoundation();
        CaptureStderr();
        _obj_initModule(&testModule);
        return GetCapturedStderr();
    }();
    return printed;
}

class CreationTest : public ::testing::Test {
  protected:
    // Every test calls this, but only the first call registers anything. Tests can therefore run
    // in any order or alone.
    void SetUp() override { registerTestModule(); }
};

TEST_F(CreationTest, RegistrationBindsTypesToCreatingPhases) {
    Class* whole = Widget_c::classRecord();
    // The type id is the creating phase itself. The class record's handle is the using phase, and
    // the phases chain from creating to using to UsingOnly.
    EXPECT_EQ(Widget, whole->creatingPhase);
    EXPECT_STREQ(whole->creatingPhase->name, "Widget_c.Creating");
    EXPECT_STREQ(whole->usingPhase->name, "Widget_c");
    EXPECT_EQ(whole->handle(), whole->usingPhase);
    EXPECT_EQ(whole->creatingPhase->nextPhase, whole->usingPhase);
    EXPECT_EQ(whole->usingPhase->nextPhase, UsingOnly);
    // Each phase inherits from the matching phase of the superclass, so phase-level lookups follow
    // the superclass chain.
    EXPECT_EQ(whole->creatingPhase->superclass, CreateDrop_s::classRecord()->creatingPhase);
    EXPECT_EQ(whole->usingPhase->definingClass, whole);
    EXPECT_STREQ(static_cast<Type_c*>(findType("Gizmo"))->getName(), "Gizmo");
    EXPECT_EQ(Zone, Zone_c::classRecord()->creatingPhase);
}

TEST_F(CreationTest, CreatableTypeWithoutClassWarnsOnceAndGoesOn) {
    const std::string warning = "*** event raised for warning: WarningMessage\n";
    const std::string& printed = registerTestModule();
    ASSERT_NE(printed.find(warning), std::string::npos);
    EXPECT_NE(printed.find("no implementation declared for creatable type Orphan\n"
                           "*** execution continuing...\n"),
              std::string::npos);
    // find and rfind agree only if the warning appears exactly once in the captured output.
    EXPECT_EQ(printed.find(warning), printed.rfind(warning));
    CaptureStderr();
    // A descriptor that is already registered is skipped, so this second call prints nothing.
    _obj_initModule(&testModule); // registered already: nothing happens
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_TRUE(dynamic_cast<Type_c*>(Orphan));
}

TEST_F(CreationTest, LookupFallsBackToTypes) {
    // This installs a process-wide fallback. A name that is not a class then resolves to a type:
    // Gizmo to Widget's creating phase, Orphan to the bare type object.
    setClassLookupFallback(&typeOrCreatedClassNamed);
    EXPECT_EQ(lookupClass("Gizmo"), Widget);
    EXPECT_EQ(lookupClass("Orphan"), Orphan);
    EXPECT_EQ(lookupClass("Widget_c"), Widget_c::classRecord());
    EXPECT_EQ(lookupClass("NeitherClassNorType"), nullptr);
}

TEST_F(CreationTest, PhasesDecideWhichMessagesAreRecognized) {
    // createBegin: on the type returns an object whose isa is the creating phase. Only creating
    // and setting methods answer there.
    id begun = Widget->perform_with(MSG("createBegin:"), globalZone);
    EXPECT_STREQ(begun->isa->name, "Widget_c.Creating");
    EXPECT_TRUE(begun->respondsTo(MSG("setSize:")));
    EXPECT_TRUE(begun->respondsTo(MSG("setColor:")));
    EXPECT_FALSE(begun->respondsTo(MSG("getSize")));
    // EXPECT_DEATH runs the call in a child process, so begun stays usable in this one.
    EXPECT_DEATH(begun->perform(MSG("getSize")),
                 "Widget_c.Creating does not recognize getSize");
    // Integers pass through id by reinterpret_cast. The 5 set here comes back from getSize after
    // createEnd.
    begun->perform_with(MSG("setSize:"), reinterpret_cast<id>(5));
    // createEnd keeps the same object and switches its isa to the using phase. That is why done
    // equals begun.
    id done = begun->perform(MSG("createEnd"));
    EXPECT_EQ(done, begun);
    EXPECT_STREQ(done->isa->name, "Widget_c");
    EXPECT_EQ(reinterpret_cast<intptr_t>(done->perform(MSG("getSize"))), 5);
    done->perform_with(MSG("setColor:"), reinterpret_cast<id>(2)); // Setting: both phases
    EXPECT_EQ(static_cast<Widget_c*>(done)->color, 2);
    // After createEnd the creating-only setter is refused, first as InvalidArgument, then as not
    // recognized by Widget_c.
    EXPECT_DEATH(done->perform_with(MSG("setSize:"), nullptr),
                 "InvalidArgument\n.*\nWidget_c does not recognize setSize:");

    id made = createWith(Widget, globalZone);
    EXPECT_STREQ(made->isa->name, "Widget_c");
    // Phase classes are kinds of the class they were split from.
    for (id o : {begun, made}) {
        EXPECT_TRUE(o->isKindOf(Widget_c::classRecord()));
        EXPECT_TRUE(o->isKindOf(CreateDrop_s::classRecord()));
        EXPECT_TRUE(o->isKindOf(static_cast<Class*>(Widget)));
        EXPECT_TRUE(o->isKindOfClassNamed("Widget_c"));
        EXPECT_FALSE(o->isKindOf(Zone_c::classRecord()));
    }
    // C++ creation goes through the same phases.
    auto* w = createBegin<Widget_c>(globalZone);
    EXPECT_STREQ(w->isa->name, "Widget_c.Creating");
    EXPECT_STREQ(createEnd(w)->isa->name, "Widget_c");
    // begun and done are the same object, so it is dropped once, through done.
    for (id o : {done, made, static_cast<id>(w)}) static_cast<Object_s*>(o)->drop();
}

TEST_F(CreationTest, TheWholeClassKeepsEveryMessage) {
    Class* whole = Widget_c::classRecord();
    // The whole class record keeps both creating-only and using-only methods, even though neither
    // phase has both.
    EXPECT_TRUE(whole->lookup(MSG("setSize:")));
    EXPECT_TRUE(whole->lookup(MSG("getSize")));
}

TEST_F(CreationTest, ModuleDeclarationErrors) {
    // Outside a module's implement step, setTypeImplemented is a fatal SourceMessage.
    EXPECT_DEATH(setTypeImplemented(Widget_c::classRecord(), Widget),
                 "SourceMessage\n.*\n> setTypeImplemented: implementating classes for types can "
                 "only be declared\n> from a module \"_implement\" function\n");

    static id nilType;
    static const TypeDecl nilTypes[] = {{"NilHolder", &nilType, ""}};
    // A null type argument is rejected, and the report names the module being initialized.
    static ModuleDescriptor nilModule = {
        false, "nilmodule", [] { setTypeImplemented(Rival_c::classRecord(), nullptr); }, nullptr,
        nilTypes, 1, nullptr, 0, nullptr, 0};
    EXPECT_DEATH(_obj_initModule(&nilModule),
                 "InvalidArgument\n.*\n> setTypeImplemented: argument is nil\n.*\n> Module "
                 "currently being initialized is: nilmodule\n");

    static Class* (*const twice[])() = {&Widget_c::classRecord};
    static ModuleDescriptor thief = {false, "thief", nullptr, nullptr, nullptr, 0,
                                     nullptr, 0,     twice,   1};
    // Widget_c already belongs to testmodule, so listing it in a second module raises
    // InternalError.
    EXPECT_DEATH(_obj_initModule(&thief), "event raised for error: InternalError");

    static id shared;
    static const TypeDecl sharedTypes[] = {{"Shared", &shared, "CREATABLE"}};
    static Class* (*const rivals[])() = {&Rival_c::classRecord, &Rival2_c::classRecord};
    static ModuleDescriptor clash = {false, "clash",
                                     [] {
                                         setTypeImplemented(Rival_c::classRecord(), shared);
                                         setTypeImplemented(Rival2_c::classRecord(), shared);
                                     },
                                     nullptr, sharedTypes, 1, nullptr, 0, rivals, 2};
    // Binding two classes with creating phases to one type dies, and the report names both
    // classes.
    EXPECT_DEATH(_obj_initModule(&clash),
                 "SourceMessage\n.*\ninitModule\\(\\): more than one class specified as "
                 "implementation\nfor Creating phase of type Shared\n\\(classes include "
                 "Rival_c and Rival2_c\\)\n");

    static Class* (*const mixed[])() = {&Mixed_c::classRecord};
    static const TypeDecl mixedTypes[] = {{"Mixed", &Mixed, "CREATABLE"}};
    static ModuleDescriptor mixedModule = {
        false, "mixed", [] { setTypeImplemented(Mixed_c::classRecord(), Mixed); }, nullptr,
        mixedTypes, 1, nullptr, 0, mixed, 1};
    EXPECT_DEATH(_obj_initModule(&mixedModule),
                 "> setTypeImplemented: class Mixed_c: cannot specify any other phase\n"
                 "> in combination with CreatingOnly or UsingOnly\n");
}

TEST_F(CreationTest, BindingAnotherModulesClassIsRefused) {
    static id borrowed;
    static const TypeDecl sharedTypes[] = {{"Borrowed", &borrowed, "CREATABLE"}};
    static Class* (*const mine[])() = {&Rival2_c::classRecord};
    // Rival2_c belongs to borrower, but the implement step binds Stubborn_c, which belongs to
    // testmodule. The report names both modules.
    static ModuleDescriptor borrower = {
        false, "borrower", [] { setTypeImplemented(Stubborn_c::classRecord(), borrowed); }, nullptr,
        sharedTypes, 1, nullptr, 0, mine, 1};
    EXPECT_DEATH(_obj_initModule(&borrower),
                 "> setTypeImplemented: class Stubborn_c in module testmodule does not belong "
                 "to module\n> currently being initialized \\(borrower\\)\n");
}

// ---- Customization --------------------------------------------------------------

TEST_F(CreationTest, CreateByMessageChecksTheMessageName) {
    // Every call starts a fresh customization of Widget in globalZone. The death cases each run
    // against their own prototype in a child process.
    auto begin = [] { return static_cast<Customize_s*>(Customize_s::customizeBegin(
                          static_cast<Class*>(Widget), globalZone)); };
    // Completes a customization and releases what it made.
    auto finish = [](Customize_s* c) {
        static_cast<CreateBy_c*>(c->customizeEnd())->drop(); // and its prototype
    };
    Customize_s* ok = begin();
    // create: takes exactly one argument, the zone, so it is accepted as the creation message,
    // with Widget as receiver.
    ok->_setCreateByMessage_to(MSG("create:"), Widget);
    finish(ok);
    // toCopy picks _setCreateByMessage_toCopy, which accepts a selector with zero or one argument.
    // The receiver form requires exactly one, so "create" passes only the copy check.
    struct Bad {
        const char* name;
        bool toCopy;
        const char* report;
    } bad[] = {
        {"create", false, "message selector must accept one argument \\(for create zone\\)"},
        {"create:setName:", false, "message selector must accept one argument"},
        {"a:b:", true, "message selector must accept at most one argument"},
        {"a:b", true, "message selector must accept at most one argument"},
    };
    for (const Bad& b : bad) {
        if (b.toCopy)
            EXPECT_DEATH(begin()->_setCreateByMessage_toCopy(internMessage(b.name), nullptr),
                         b.report);
        else
            EXPECT_DEATH(begin()->_setCreateByMessage_to(internMessage(b.name), Widget),
                         b.report);
    }
    // The copy form accepts both a zero-argument and a one-argument selector.
    for (const char* name : {"createEnd", "fill:"}) {
        Customize_s* c = begin();
        c->_setCreateByMessage_toCopy(internMessage(name), nullptr);
        finish(c);
    }
}

TEST_F(CreationTest, CustomizedZoneMakesFreshCompleteZones) {
    auto* proto = static_cast<Customize_s*>(
        Zone->perform_with(MSG("customizeBegin:"), globalZone));
    EXPECT_TRUE(proto->isCustomizing());
    id creator = proto->customizeEnd();
    EXPECT_STREQ(creator->isa->name, "Create_byboth");
    EXPECT_STREQ(proto->isa->name, "Zone_c.Creating"); // the prototype waits to be copied
    // Each createWith produces a separate finished zone. Each has a component zone whose baseZone
    // points back to it, and objects created in it report that zone.
    auto* a = static_cast<Zone_c*>(createWith(creator, globalZone));
    auto* b = static_cast<Zone_c*>(createWith(creator, globalZone));
    ASSERT_NE(a, b);
    for (Zone_c* z : {a, b}) {
        EXPECT_STREQ(z->isa->name, "Zone_c");
        ASSERT_TRUE(z->getComponentZone());
        EXPECT_EQ(z->getComponentZone()->baseZone, z);
        auto* w = create<Widget_c>(z);
        EXPECT_EQ(w->getZone(), z);
    }
    a->drop();
    b->drop();
}

// create: and customizeBegin: begin the object through its class's own
// createBegin:, inherited or not, by message (scripts, probes) and in C++.
TEST_F(CreationTest, EveryWayOfCreatingRunsTheClassesOwnCreateBegin) {
    // Plain creation and customizeBegin: both run Primed_c's createBegin, whether the class is
    // Primed_c or inherits it, so primed is 7 either way.
    for (Class* c : {Primed_c::classRecord(), PrimedChild_c::classRecord()}) {
        auto* made = static_cast<Primed_c*>(createWith(c, globalZone));
        EXPECT_EQ(made->primed, 7) << c->name;
        auto* customized =
            static_cast<Primed_c*>(c->perform_with(MSG("customizeBegin:"), globalZone));
        EXPECT_EQ(customized->primed, 7) << c->name;
        // customizeEnd returns the creator, which owns the customized prototype. Dropping the
        // creator releases both.
        auto* creator = static_cast<Object_s*>(customized->customizeEnd());
        made->drop();
        creator->drop();
    }
    // The templated C++ create also goes through the registered createBegin.
    auto* made = create<PrimedChild_c>(globalZone);
    EXPECT_EQ(made->primed, 7);
    made->drop();
}

TEST_F(CreationTest, CreatorsRememberTheirClassOnlyWhenAskedTo) {
    // customizeBeginEnd: gives a Create_bycopy that still answers createBegin: with a fresh
    // creating-phase object. It also creates finished objects by copying.
    id remembering = Widget->perform_with(MSG("customizeBeginEnd:"), globalZone);
    EXPECT_STREQ(remembering->isa->name, "Create_bycopy");
    id begun = remembering->perform_with(MSG("createBegin:"), globalZone);
    EXPECT_STREQ(begun->isa->name, "Widget_c.Creating");
    id made = createWith(remembering, globalZone);
    EXPECT_STREQ(made->isa->name, "Widget_c");

    // A creator finished by a separate customizeBegin and customizeEnd refuses both createBegin:
    // and customizeBegin: with CreateUsage.
    id plain = static_cast<Customize_s*>(Customize_s::customizeBegin(
                                             static_cast<Class*>(Widget), globalZone))
                   ->customizeEnd();
    EXPECT_DEATH(plain->perform_with(MSG("createBegin:"), globalZone),
                 "CreateUsage\n.*\n> class Create_bycopy: createBegin not supported after "
                 "customization already\n> completed a first time by customizeBegin/End\n");
    EXPECT_DEATH(plain->perform_with(MSG("customizeBegin:"), globalZone),
                 "customizeBegin not supported after customization already");
}

TEST_F(CreationTest, DroppingACopyingCreatorDropsItsPrototype) {
    auto* zone = create<Zone_c>(globalZone);
    id creator = Widget->perform_with(MSG("customizeBeginEnd:"), zone);
    // Before the drop, the count shows the creator's prototype in this zone.
    EXPECT_EQ(zone->objectCount, 1u); // the prototype, in the component zone
    static_cast<Object_s*>(creator)->drop();
    EXPECT_EQ(zone->objectCount, 0u);
    EXPECT_EQ(zone->allocCount, 0u); // the class copy went at customizeEnd
    zone->drop();
}

TEST_F(CreationTest, CustomizingInAComponentZoneUsesItsBaseZone) {
    // scratchZone is a component zone. The creator is placed in its baseZone, and it still creates
    // in whatever zone createWith names.
    id creator = Widget->perform_with(MSG("customizeBeginEnd:"), scratchZone);
    EXPECT_EQ(static_cast<Object_s*>(creator)->getZone(), scratchZone->baseZone);
    id made = createWith(creator, globalZone);
    EXPECT_STREQ(made->isa->name, "Widget_c");
    static_cast<Object_s*>(made)->drop();
    static_cast<Object_s*>(creator)->drop();
    // Creation messages with two arguments also accept the component zone.
    id s = Symbol->perform_with_with(MSG("create:setName:"), scratchZone, toWord("Scratch"));
    EXPECT_STREQ(static_cast<Symbol_c*>(s)->getName(), "Scratch");
    static_cast<Symbol_c*>(s)->drop();
}

TEST_F(CreationTest, CustomizeCopyStartsAnIndependentCustomization) {
    auto* first = static_cast<Widget_c*>(Customize_s::customizeBegin(
        static_cast<Class*>(Widget), globalZone));
    first->setSize(4);
    // customizeCopy gives a second prototype with its own isa that starts with size 4. Later
    // changes to either prototype do not reach the other.
    auto* second = static_cast<Widget_c*>(first->customizeCopy(globalZone));
    EXPECT_TRUE(second->isCustomizing());
    EXPECT_NE(second->isa, first->isa);
    EXPECT_EQ(second->size, 4);
    second->setSize(6);
    auto* a = static_cast<CreateBy_c*>(first->customizeEnd());
    auto* b = static_cast<CreateBy_c*>(second->customizeEnd());
    auto* fromA = static_cast<Widget_c*>(createWith(a, globalZone));
    auto* fromB = static_cast<Widget_c*>(createWith(b, globalZone));
    // Each creator copies its own prototype, so objects made from it carry 4 or 6.
    EXPECT_EQ(fromA->getSize(), 4);
    EXPECT_EQ(fromB->getSize(), 6);
    for (Object_s* o : std::initializer_list<Object_s*>{fromA, fromB, a, b}) o->drop();
    // customizeCopy on an object begun by createBegin rather than customizeBegin is a CreateUsage
    // error.
    EXPECT_DEATH(createBegin<Widget_c>(globalZone)->customizeCopy(globalZone),
                 "CreateUsage\n.*\n> class Widget_c.Creating: customizeCopy must follow "
                 "customizeBegin\n");
}

// An object under customization lives in its zone's component zone and
// belongs to its creator record: dropping the zone takes it too (nothing
// keeps a name for freed memory), and a script cannot drop it by itself.
TEST_F(CreationTest, AnObjectUnderCustomizationGoesWithItsZone) {
    auto* zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    auto* begun = static_cast<Widget_c*>(
        Customize_s::customizeBegin(static_cast<Class*>(Widget), zone));
    begun->setSize(3);
    const Method* drop = begun->methodFor(MSG("drop"));
    ASSERT_NE(drop, nullptr);
    // checkTextCall reports, without calling, that drop is refused for an object under
    // customization.
    EXPECT_NE(checkTextCall(begun, drop, nullptr).find("is being customized"), std::string::npos);
    zone->drop();
    // Dropping the zone freed the customized object, so it is no longer live.
    EXPECT_FALSE(isLiveObject(begun));
}

// A creator copies its prototype by the class's own copy: the copies'
// texts and vectors are their own (a byte copy shared them, and the zone's
// drop freed them twice); a class whose members cannot be copied is refused
// before anything is made.
TEST_F(CreationTest, CopiesOwnTheirMembersAndUncopyableClassesAreRefused) {
    auto* zone = create<Zone_c>(globalZone);
    auto* prototype = static_cast<Labelled_c*>(
        Customize_s::customizeBegin(Labelled_c::classRecord(), zone));
    prototype->label = std::string(40, 'x'); // beyond the short-text buffer
    prototype->marks = {1, 2, 3};
    id creator = prototype->customizeEnd();
    auto* a = static_cast<Labelled_c*>(createWith(creator, zone));
    auto* b = static_cast<Labelled_c*>(createWith(creator, zone));
    EXPECT_EQ(a->label, std::string(40, 'x'));
    // Different buffer addresses show that each created object got its own copy of the text and
    // the vector.
    EXPECT_NE(a->label.data(), b->label.data());
    EXPECT_NE(a->marks.data(), b->marks.data());
    // Changing one copy leaves the other with the prototype's values: the 40 x's and the three
    // marks.
    a->label = "short";
    b->marks.push_back(4);
    EXPECT_EQ(b->label, std::string(40, 'x'));
    EXPECT_EQ(a->marks.size(), 3u);

    // Customization of Sole_c completes. The refusal comes only when the creator is asked to copy
    // its prototype.
    id sole = Customize_s::customizeBeginEnd(Sole_c::classRecord(), zone);
    uint32_t before = zone->getPopulationCount();
    std::string report;
    // callFromText returns false and fills report instead of ending the process. Checking the
    // population count afterwards proves that no object was left behind.
    EXPECT_FALSE(callFromText([&] { createWith(sole, zone); }, &report));
    EXPECT_NE(report.find("> class Sole_c cannot be copied: a member of its objects cannot be\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(zone->getPopulationCount(), before);
    zone->drop(); // under the sanitizers: each text and vector freed once
}

TEST_F(CreationTest, CustomizationErrors) {
    // This object was begun without customizeBegin, so none of the customization-ending calls
    // below are allowed on it.
    auto* w = createBegin<Widget_c>(globalZone);
    EXPECT_DEATH(w->customizeEnd(),
                 "CreateUsage\n.*\n> class Widget_c.Creating: customizeEnd may only follow "
                 "customizeBegin\n");
    EXPECT_DEATH(w->_setCreateByCopy_(),
                 "> class Widget_c.Creating: customizeEnd must follow customizeBegin\n"
                 "> \\(If classes coded properly, error raised by a createBy... macro\n"
                 "> in a createEnd method.\\)\n");
    auto customizing = [](Class* c) {
        return static_cast<Customize_s*>(Customize_s::customizeBegin(c, globalZone));
    };
    // Stubborn_c's createEnd selects no createBy action, which customizeEnd reports as a
    // CreateSubclassing error.
    EXPECT_DEATH(customizing(static_cast<Class*>(Stubborn))->customizeEnd(),
                 "CreateSubclassing\n.*\n> class Stubborn_c.Creating: createEnd did not select "
                 "a createBy action when called by\n> customizeEnd to save a customization\n");
    EXPECT_DEATH(customizing(Sender_c::classRecord())->customizeEnd(),
                 "CreateSubclassing\n.*\n> class Sender_c, setCreateByMessage: or "
                 "setCreateByMessage:to:\n> receiver object: 0x[0-9a-f]+: Zone_c\n"
                 "> message selector name: \"noSuchCreate:\"\n"
                 "> message selector not valid for receiver\n");
    // globalZone does not respond to createBegin:, so it cannot be the receiver for recustomizing.
    EXPECT_DEATH(customizing(Sender_c::classRecord())->_setRecustomize_(globalZone),
                 "> setRecustomize receiver argument does not respond to createBegin:\n");
    // The deaths above ran in child processes, so w still exists here and is dropped.
    w->drop();
}

} // namespace
