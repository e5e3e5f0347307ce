// Reflection, message sending and typed invocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "TestSupport.h"

using namespace cohort;

namespace {

// A class whose methods cover many argument and result kinds, used to check dispatch, signatures
// and typed invocation.
class Gadget : public CreateDrop {
    COHORT_CLASS(Gadget, CreateDrop)

    int size = 0;
    double weight = 0;
    id peer = nullptr;
    char label[12] = {};
    // Registered as an ivar, though the ivar listing checked below leaves it out.
    PopulationLinks links{};

    int getSize() const { return size; }
    void setSize(int s) { size = s; }
    id link_name(id other, const char*) { return other; }
    // The result sums the arguments, adding 100 for a non-null object, 1000 when m is getSize and
    // the length of s.
    double mix(int a, double b, id o, float f, long long q, unsigned char c, Sel m,
               const char* s) {
        return a + b + (o ? 100 : 0) + f + static_cast<double>(q) + c +
               (m == MSG("getSize") ? 1000 : 0) + static_cast<double>(std::strlen(s));
    }
    const char* text() const { return "hello"; }
    Sel message() const { return MSG("getSize"); }
    Class* kind() const { return isa; }
    unsigned long long big() const { return 1ull << 40; }
    float third() const { return 1.0f / 3; }
    short negative() const { return -7; }
    double getWeight() const { return weight; }
    void setWeight(double w) { weight = w; }
    float halve(float f) const { return f / 2; }
};

// Each method is bound to a message name whose colon count must equal the method's parameter
// count, as the Misnamed test shows.
COHORT_DEFINE_CLASS(Gadget) {
    c.method<&Gadget::getSize>("getSize");
    c.method<&Gadget::setSize>("setSize:");
    c.method<&Gadget::link_name>("link:name:");
    c.method<&Gadget::mix>("mix:b:o:f:q:c:m:s:");
    c.method<&Gadget::text>("text");
    c.method<&Gadget::message>("message");
    c.method<&Gadget::kind>("kind");
    c.method<&Gadget::big>("big");
    c.method<&Gadget::third>("third");
    c.method<&Gadget::negative>("negative");
    c.method<&Gadget::getWeight>("getWeight");
    c.method<&Gadget::setWeight>("setWeight:");
    c.method<&Gadget::halve>("halve:");
    // Instance variables registered by name for reflection and ivarAddress.
    c.ivar<&Gadget::size>("size");
    c.ivar<&Gadget::weight>("weight");
    c.ivar<&Gadget::peer>("peer");
    c.ivar<&Gadget::label>("label");
    c.ivar<&Gadget::links>("links");
}

// Answers getSize differently, for sends that alternate between classes.
class BigGadget : public Gadget {
    // Overrides the getSize message with bigSize, which answers 1000 plus size, so sends to the
    // two classes give different answers.
    COHORT_CLASS(BigGadget, Gadget)
    int bigSize() const { return 1000 + size; }
};
COHORT_DEFINE_CLASS(BigGadget) { c.method<&BigGadget::bigSize>("getSize"); }

class RuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override { test::ensureFoundation(); }
    Gadget* make() { return create<Gadget>(globalZone); }
};

TEST_F(RuntimeTest, MessageNamesAreInterned) {
    // Interning the same text twice gives the same Sel, and argCount counts its colons: 3 here.
    Sel a = internMessage("at:createActionTo:message:");
    EXPECT_EQ(a, internMessage("at:createActionTo:message:"));
    EXPECT_STREQ(messageName(a), "at:createActionTo:message:");
    EXPECT_EQ(a->argCount, 3u);
    // findMessage does not intern, so a name nobody has used answers null.
    EXPECT_EQ(findMessage("never:used:anywhere:"), nullptr);
}

TEST_F(RuntimeTest, PerformSendsByName) {
    Gadget* g = make();
    // Integer arguments and results travel in id-sized words through reinterpret_cast.
    g->perform_with(MSG("setSize:"), reinterpret_cast<id>(42));
    EXPECT_EQ(g->size, 42);
    EXPECT_EQ(reinterpret_cast<intptr_t>(g->perform(MSG("getSize"))), 42);
    Gadget* other = make();
    EXPECT_EQ(g->perform_with_with(MSG("link:name:"), other, nullptr), other);
    EXPECT_TRUE(g->respondsTo(MSG("getSize")));
    EXPECT_FALSE(g->respondsTo(MSG("noSuchMessage")));
    // methodFor agrees with a lookup on the class record.
    EXPECT_EQ(g->methodFor(MSG("getSize")), Gadget::classRecord()->lookup(MSG("getSize")));
    g->drop();
    other->drop();
}

// Alternating sends between Gadget and BigGadget must never answer one class with the other's
// method.
TEST_F(RuntimeTest, SendsAlternatingBetweenClassesFindEachClassesMethod) {
    Gadget* small = make();
    auto* big = create<BigGadget>(globalZone);
    small->size = big->size = 1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reinterpret_cast<intptr_t>(small->perform(MSG("getSize"))), 1);
        EXPECT_EQ(reinterpret_cast<intptr_t>(big->perform(MSG("getSize"))), 1001);
    }
    // A class changed after a send is seen by the next send.
    Class* made = createClass("GadgetWithExtra", Gadget::classRecord());
    // An instance of the run-time subclass, which answers 0 through the getSize it inherits.
    auto* extra = static_cast<Gadget*>(globalZone->allocIVars(made));
    EXPECT_EQ(reinterpret_cast<intptr_t>(extra->perform(MSG("getSize"))), 0);
    // Adding a method after a send must be seen by the very next send, so no stale lookup survives
    // the change.
    made->addMethod(makeMethod<&Gadget::negative>("getSize", Phase::Using, false));
    EXPECT_EQ(reinterpret_cast<intptr_t>(extra->perform(MSG("getSize"))), -7);
    for (Object_s* o : std::initializer_list<Object_s*>{small, big, extra}) o->drop();
}

TEST_F(RuntimeTest, PerformCarriesFloatingValuesBitForBit) {
    Gadget* g = make();
    // The values include negative zero, the smallest subnormal and a huge value; memcmp checks bit
    // identity, which == would not catch for -0.0.
    for (double d : {2.75, -0.0, 1e300, 5e-324, 0.1}) {
        g->perform_with(MSG("setWeight:"), toWord(d));
        EXPECT_EQ(std::memcmp(&g->weight, &d, sizeof d), 0) << d;
        double back = fromWord<double>(g->perform(MSG("getWeight")));
        EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << d;
    }
    EXPECT_EQ(fromWord<float>(g->perform_with(MSG("halve:"), toWord(0.1f))), 0.05f);
    g->drop();
}

TEST_F(RuntimeTest, PerformRefusesMethodsOfMoreThanThreeArguments) {
    Gadget* g = make();
    // Typed invocation calls them (TypedInvocationConvertsEveryKind).
    EXPECT_DEATH(g->perform_with_with_with(MSG("mix:b:o:f:q:c:m:s:"), nullptr, nullptr, nullptr),
                 "InvalidArgument\n.*\n> Gadget: mix:b:o:f:q:c:m:s: takes 8 arguments, more "
                 "than perform: passes; send it with typed arguments \\(performv\\)\n");
    g->drop();
}

// Registered by hand, in the test: its message name and method disagree.
class Misnamed : public CreateDrop {
    COHORT_CLASS(Misnamed, CreateDrop)
    void nothing() {}
};
// The class description and record are written out by hand so that registration runs at the first
// classRecord call, inside the death test.
void Misnamed::describeClass(ClassBuilder<Misnamed>& c) {
    c.method<&Misnamed::nothing>("oops:with:");
}
Class* Misnamed::classRecord() {
    static Class* const record = defineClass<Misnamed>("Misnamed", false);
    return record;
}

TEST_F(RuntimeTest, RegistrationRefusesAMessageNameOfAnotherArity) {
    // Registering the class reports that oops:with: has 2 keyword arguments while its method takes
    // 0.
    EXPECT_DEATH(Misnamed::classRecord(),
                 "SourceMessage\n.*\n> class Misnamed: message oops:with: has 2 keyword "
                 "arguments, but its method takes 0\n");
}

TEST_F(RuntimeTest, SendSitesKeepEachClassesMethodUntilTablesChange) {
    Gadget* small = make();
    auto* big = create<BigGadget>(globalZone);
    Class* made = createClass("GadgetForSites", Gadget::classRecord());
    auto* extra = static_cast<Gadget*>(globalZone->allocIVars(made));
    small->size = big->size = 1;
    // A send site bound to one message, sent to objects of three classes in turn.
    SendSite site(MSG("getSize"));
    // Three classes take turns at a site that keeps two.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reinterpret_cast<intptr_t>(site.send(small)), 1);
        EXPECT_EQ(reinterpret_cast<intptr_t>(site.send(big)), 1001);
        EXPECT_EQ(reinterpret_cast<intptr_t>(site.send(extra)), 0);
        // The site's methodFor matches the class lookup even after other classes have passed
        // through.
        EXPECT_EQ(site.methodFor(big), BigGadget::classRecord()->lookup(MSG("getSize")));
    }
    made->addMethod(makeMethod<&Gadget::negative>("getSize", Phase::Using, false));
    // A method added after sends is picked up by the same site.
    EXPECT_EQ(reinterpret_cast<intptr_t>(site.send(extra)), -7);
    SendSite unanswered(MSG("frobnicate"));
    // A site whose message nobody answers dies the same way a plain perform does.
    EXPECT_DEATH(unanswered.send(small), "Gadget does not recognize frobnicate");
    for (Object_s* o : std::initializer_list<Object_s*>{small, big, extra}) o->drop();
}

// Two spawned threads and the main thread send getSize concurrently, each counting answers that
// came from the wrong class.
TEST_F(RuntimeTest, SendsFromSeveralThreadsFindTheirOwnMethods) {
    Gadget* small = make();
    auto* big = create<BigGadget>(globalZone);
    small->size = big->size = 1;
    Sel getSize = MSG("getSize");
    std::atomic<int> wrong{0};
    auto work = [&](bool bigFirst) {
        for (int i = 0; i < 20000; ++i) {
            // With bigFirst, indices divisible by 3 go to big; otherwise those same indices go to
            // small and the rest to big, so threads interleave the classes differently.
            bool isBig = (i % 3 == 0) == bigFirst;
            id answer = (isBig ? static_cast<Gadget*>(big) : small)->perform(getSize);
            if (reinterpret_cast<intptr_t>(answer) != (isBig ? 1001 : 1)) ++wrong;
        }
    };
    std::thread a(work, true), b(work, false);
    work(true);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    small->drop();
    big->drop();
}

TEST_F(RuntimeTest, UnrecognizedMessageIsAnInvalidArgumentReport) {
    Gadget* g = make();
    // An unrecognized message is an InvalidArgument error whose text runs straight into the
    // terminating line, with no newline between them.
    EXPECT_DEATH(g->perform(MSG("frobnicate")),
                 "\\*\\*\\* event raised for error: InvalidArgument\n"
                 "\\*\\*\\* function: .*\n"
                 "Gadget does not recognize frobnicate\\*\\*\\* execution terminating due to error");
    // No message at all: refused the same way, also once the class's own
    // sends have filled caches.
    g->perform(MSG("getSize"));
    // A null message is refused by name as "(null)".
    EXPECT_DEATH(g->perform_with(nullptr, g), "Gadget does not recognize \\(null\\)");
    g->drop();
}

TEST_F(RuntimeTest, SignaturesComeFromDeclarations) {
    Class* c = Gadget::classRecord();
    // Signatures give the result code, total frame bytes, then each argument with its offset: an
    // int result, 16 bytes, self at 0, selector at 8.
    EXPECT_EQ(c->lookup(MSG("getSize"))->signature, "i16@0:8");
    EXPECT_EQ(c->lookup(MSG("setSize:"))->signature, "v20@0:8i16");
    // An object result and 32 bytes; the object argument sits at 16 and the const string, marked
    // r*, at 24.
    EXPECT_EQ(c->lookup(MSG("link:name:"))->signature, "@32@0:8@16r*24");
    // A Sel result is coded ':' and a Class* result '#'.
    EXPECT_EQ(c->lookup(MSG("message"))->resultType, ":");
    EXPECT_EQ(c->lookup(MSG("kind"))->resultType, "#");
    EXPECT_EQ(c->lookup(MSG("mix:b:o:f:q:c:m:s:"))->argTypes,
              (std::vector<std::string>{"i", "d", "@", "f", "q", "C", ":", "r*"}));
}

TEST_F(RuntimeTest, TypedInvocationConvertsEveryKind) {
    Gadget* g = make();
    TypedValue args[8];
    // Each TypedValue holds a type code and a union; the code chooses which union member holds the
    // value.
    args[0].type = 'i', args[0].v.i = 1;
    args[1].type = 'd', args[1].v.d = 0.5;
    args[2].type = '@', args[2].v.o = g;
    args[3].type = 'f', args[3].v.f = 0.25f;
    // The 64-bit 'q' value is stored through the signed member i, here 2 to the 33rd.
    args[4].type = 'q', args[4].v.i = 1ll << 33;
    args[5].type = 'C', args[5].v.u = 200;
    args[6].type = ':', args[6].v.m = MSG("getSize");
    args[7].type = '*', args[7].v.s = "abc";
    TypedValue r = g->performv(MSG("mix:b:o:f:q:c:m:s:"), ArgFrame{args, 8});
    EXPECT_EQ(r.type, 'd');
    // The expected sum is 1 + 0.5 + 100 for the non-null object + 0.25 + 2^33 + 200 + 1000 for
    // getSize + 3 for "abc".
    EXPECT_DOUBLE_EQ(r.v.d, 1 + 0.5 + 100 + 0.25 + static_cast<double>(1ll << 33) + 200 + 1000 + 3);

    struct Case {
        const char* message;
        char type;
    } cases[] = {{"text", '*'}, {"message", ':'}, {"kind", '#'},    {"big", 'Q'},
                 {"third", 'f'}, {"negative", 's'}, {"getSize", 'i'}};
    for (const Case& c : cases) {
        TypedValue result = g->performv(internMessage(c.message), ArgFrame{});
        EXPECT_EQ(result.type, c.type) << c.message;
    }
    EXPECT_STREQ(g->performv(MSG("text"), {}).v.s, "hello");
    EXPECT_EQ(g->performv(MSG("message"), {}).v.m, MSG("getSize"));
    EXPECT_EQ(g->performv(MSG("kind"), {}).v.c, g->isa);
    EXPECT_EQ(g->performv(MSG("big"), {}).v.u, 1ull << 40);
    EXPECT_FLOAT_EQ(g->performv(MSG("third"), {}).v.f, 1.0f / 3);
    EXPECT_EQ(g->performv(MSG("negative"), {}).v.i, -7);
    g->drop();
}

TEST_F(RuntimeTest, InstanceVariablesSkipHeaderAndMemberLinks) {
    Class* c = Gadget::classRecord();
    std::vector<const Ivar*> ivars = c->allIvars();
    // Only the four registered data ivars are listed; the object header and the population links
    // are skipped.
    ASSERT_EQ(ivars.size(), 4u);
    EXPECT_EQ(ivars[0]->name, "size");
    EXPECT_EQ(ivars[0]->type, "i");
    EXPECT_EQ(ivars[1]->type, "d");
    EXPECT_EQ(ivars[2]->type, "@");
    // A char[12] member is coded as the array [12c].
    EXPECT_EQ(ivars[3]->type, "[12c]");
    Gadget* g = make();
    auto base = reinterpret_cast<char*>(g);
    EXPECT_EQ(ivars[0]->offset, static_cast<size_t>(reinterpret_cast<char*>(&g->size) - base));
    EXPECT_EQ(ivars[1]->offset, static_cast<size_t>(reinterpret_cast<char*>(&g->weight) - base));
    *static_cast<int*>(ivarAddress(g, "size")) = 9;
    EXPECT_EQ(g->size, 9);
    // Header fields such as zbits are not reachable by name, and an unknown name also answers
    // null.
    EXPECT_EQ(ivarAddress(g, "zbits"), nullptr);
    EXPECT_EQ(ivarAddress(g, "missing"), nullptr);
    g->drop();
}

TEST_F(RuntimeTest, ClassesMadeAtRunTimeGrowAligned) {
    Class* c = createClass("RuntimeMadeGadget", Gadget::classRecord());
    // With the size forced to 12, a double ivar is aligned up to offset 16, and the instance grows
    // to 16 + 8 = 24.
    c->instanceSize = 12;
    c->addIvar("ratio", "d");
    EXPECT_EQ(c->ivarList.back().offset, 16u);
    EXPECT_EQ(c->instanceSize, 24);
    // Classes made at run time can be found again by name.
    EXPECT_EQ(findCreatedClass("RuntimeMadeGadget"), c);
    // definingClass of the run-time class is the compiled class it was made from.
    EXPECT_EQ(c->definingClass, Gadget::classRecord());
}

TEST_F(RuntimeTest, RootOperations) {
    Gadget* g = make();
    Class* c = Gadget::classRecord();
    EXPECT_EQ(g->class_(), c);
    // A class record answers class_ with itself.
    EXPECT_EQ(c->class_(), c);
    EXPECT_STREQ(g->name(), "Gadget");
    EXPECT_STREQ(static_cast<Object*>(c)->name(), "Gadget");
    EXPECT_FALSE(g->isClass());
    EXPECT_TRUE(c->isClass());
    EXPECT_TRUE(g->isKindOf(CreateDrop_s::classRecord()));
    // isKindOfClassNamed matches an ancestor by name, and a null name never matches.
    EXPECT_TRUE(g->isKindOfClassNamed("Object_s"));
    EXPECT_FALSE(g->isKindOfClassNamed(nullptr));
    EXPECT_EQ(g->superClass(), CreateDrop::classRecord());
    // Classes answer the class-level messages by name too.
    EXPECT_STREQ(reinterpret_cast<const char*>(c->perform(MSG("getName"))), "Gadget");
    // Asked about setSize:, an instance message, the class still answers that it responds.
    EXPECT_TRUE(c->perform_with(MSG("respondsTo:"), toWord(MSG("setSize:"))));
    EXPECT_EQ(c->perform(MSG("name")), reinterpret_cast<id>(const_cast<char*>(c->name)));
    g->drop();
}

TEST_F(RuntimeTest, ClassLookupByName) {
    EXPECT_EQ(lookupClass("Gadget"), Gadget::classRecord());
    EXPECT_EQ(lookupClass("NoSuchClassAnywhere"), nullptr);
    // A null name answers null rather than failing.
    EXPECT_EQ(lookupClass(nullptr), nullptr);
}

TEST_F(RuntimeTest, BlockedRootOperations) {
    Gadget* g = make();
    // copy is blocked and dies with BlockedObjectAlloc, reporting from copy().
    EXPECT_DEATH(g->copy(), "event raised for error: BlockedObjectAlloc\n"
                            "\\*\\*\\* function: copy\\(\\).*\n> Requested operation");
    // Sending alloc to a class record is blocked in the same way.
    EXPECT_DEATH(Gadget::classRecord()->perform(MSG("alloc")), "BlockedObjectAlloc");
    g->drop();
}

} // namespace
