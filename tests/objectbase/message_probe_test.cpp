// Message probes: signatures and keywords, argument text of every type,
// object arguments through the live-object test, string arguments kept by
// the probe, calls answering every result type, and refused calls.
#include <array>
#include <cmath>
#include <cstring>

#include "ProbeTestSupport.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// The fields record what the last call received, so a test can check that each argument arrived
// with its type and value intact.
class Calculator : public CohortObject {
    COHORT_CLASS(Calculator, CohortObject)

    int a = 0;
    double b = 0;
    id o = nullptr;
    // Fixed at 32 bytes; snprintf cuts longer text to fit and always ends it with a terminator.
    char s[32] = {};
    float f = 0;
    char c = 0;
    unsigned short us = 0;
    long l = 0;
    unsigned u = 0;
    int x = 0, y = 0;

    double mixA_b_object_text_f_c_us(int a_, double b_, id o_, const char* s_, float f_, char c_,
                                     unsigned short us_) {
        // Stores every argument, then returns the sum of the numeric ones only: o_ and s_ are left
        // out, and c_ counts as its character code.
        a = a_, b = b_, o = o_, f = f_, c = c_, us = us_;
        // A null text is stored as "(null)" rather than handed to %s.
        std::snprintf(s, sizeof s, "%s", s_ ? s_ : "(null)");
        return a_ + b_ + f_ + c_ + us_;
    }
    // Doubles and floats between integers, in registers and on the stack.
    double spread(float f1, long l1, double d1, unsigned u1, double d2, float f2, short s1,
                  double d3, unsigned char c1) {
        f = f1, l = l1, u = u1;
        // l1 is cast to double before the additions. Otherwise f1 + l1 would be computed in float,
        // and -4000000000 + 0.5 would lose its fraction.
        return f1 + static_cast<double>(l1) + d1 + u1 + d2 + f2 + s1 + d3 + c1;
    }
    void setX_Y(int x_, int y_) { x = x_, y = y_; }
    int value() { return 7; }
    void useMessage(Sel) {}
    void takeProbe(Probe*) { a = 99; }

    // Each result lies outside the range of the next narrower type (250, 60000, 4000000000,
    // -5000000000), so a result cut to fewer bits would show up as a wrong value.
    char charResult() { return -3; }
    unsigned char ucharResult() { return 250; }
    short shortResult() { return -300; }
    unsigned short ushortResult() { return 60000; }
    int intResult() { return -70000; }
    unsigned uintResult() { return 4000000000u; }
    long longResult() { return -5000000000; }
    unsigned long ulongResult() { return 10000000000ul; }
    float floatResult() { return 1.5f; }
    double doubleResult() { return 2.25; }
    const char* stringResult() { return "text"; }
    id objectResult() { return this; }
    Sel messageResult() { return MSG("step"); }
    void voidResult() { ++x; }
};

COHORT_DEFINE_CLASS(Calculator) {
    // Seven keywords for seven parameters, so each argument gets its own keyword name, such as
    // "text:".
    c.method<&Calculator::mixA_b_object_text_f_c_us>("mixA:b:object:text:f:c:us:").nilOk(2);
    // Nine colons, one for each parameter of spread.
    c.method<&Calculator::spread>("spread:::::::::");
    c.method<&Calculator::setX_Y>("setX:Y:");
    c.method<&Calculator::value>("value");
    c.method<&Calculator::useMessage>("useMessage:");
    c.method<&Calculator::takeProbe>("takeProbe:");
    c.method<&Calculator::charResult>("charResult");
    c.method<&Calculator::ucharResult>("ucharResult");
    c.method<&Calculator::shortResult>("shortResult");
    c.method<&Calculator::ushortResult>("ushortResult");
    c.method<&Calculator::intResult>("intResult");
    c.method<&Calculator::uintResult>("uintResult");
    c.method<&Calculator::longResult>("longResult");
    c.method<&Calculator::ulongResult>("ulongResult");
    c.method<&Calculator::floatResult>("floatResult");
    c.method<&Calculator::doubleResult>("doubleResult");
    c.method<&Calculator::stringResult>("stringResult");
    c.method<&Calculator::objectResult>("objectResult");
    c.method<&Calculator::messageResult>("messageResult");
    c.method<&Calculator::voidResult>("voidResult");
    // x is the only registered variable.
    c.ivar<&Calculator::x>("x");
}

// Another class answering "value", with another result type.
class Gauge : public CohortObject {
    COHORT_CLASS(Gauge, CohortObject)
    double value() { return 0.5; }
    // The char* parameter is one the method writes into, so the probe refuses to fill it from
    // text.
    void fill(char* buffer) { buffer[0] = 0; } // writes into its argument
};
COHORT_DEFINE_CLASS(Gauge) {
    c.method<&Gauge::value>("value");
    c.method<&Gauge::fill>("fill:");
}

using MessageProbeTest = ProbeTest;

// Shared by the tests that need an argument of every kind, including one object.
const char* const mix = "mixA:b:object:text:f:c:us:";

TEST_F(MessageProbeTest, SignatureAndKeywordsComeFromTheRuntime) {
    MessageProbe* p = messageProbe(Calculator::classRecord(), "setX:Y:");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getProbedMessage(), "setX:Y:");
    EXPECT_EQ(p->getProbedType(),
              Calculator::classRecord()->lookup(MSG("setX:Y:"))->signature);
    EXPECT_EQ(p->getArgCount(), 2);
    EXPECT_STREQ(p->getArgName(0), "setX:");
    EXPECT_STREQ(p->getArgName(1), "Y:");
    // Asking for an index past the count prints a report and returns null; the process keeps
    // running.
    EXPECT_TRUE(has(stderrOf([&] { EXPECT_EQ(p->getArgName(2), nullptr); }),
                    "> getArgName: setX:Y: has no argument 2\n"));
    // A type of 0 marks an argument that has not been set.
    EXPECT_EQ(p->getArg(0)->type, 0); // not set yet
    EXPECT_FALSE(p->getHideResult());
    p->setHideResult(true);
    EXPECT_TRUE(p->getHideResult());

    MessageProbe* none = messageProbe(Calculator::classRecord(), "intResult");
    EXPECT_EQ(none->getArgCount(), 0);
    // With no arguments, name 0 is the whole selector.
    EXPECT_STREQ(none->getArgName(0), "intResult");
    EXPECT_FALSE(none->isResultId());
    EXPECT_TRUE(messageProbe(Calculator::classRecord(), "objectResult")->isResultId());

    MessageProbe* m = messageProbe(Calculator::classRecord(), mix);
    EXPECT_EQ(m->getArgCount(), 7);
    EXPECT_STREQ(m->getArgName(3), "text:");
    // Only the third parameter, id o_, is an object.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(m->isArgumentId(i), i == 2) << i;

    std::string err =
        stderrOf([&] { EXPECT_EQ(messageProbe(Calculator::classRecord(), "noSuch:"), nullptr); });
    EXPECT_TRUE(has(err, "Typed selector does not exist"));
}

TEST_F(MessageProbeTest, MixedArgumentsGoOutByTypeCode) {
    auto* calc = make<Calculator>();
    Listener* target = listener(1);
    MessageProbe* p = messageProbe(Calculator::classRecord(), mix);
    char word[16] = "word";
    std::string targetName = target->getObjectName();
    // The object argument is given by the target's name. "65" is read into the char as 'A', and
    // "65535" is the largest unsigned short.
    const char* texts[] = {"7", "2.5", targetName.c_str(), word, "0.25", "65", "65535"};
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(p->setArg_ToString(i, texts[i])) << i;
    // The probe keeps its own copy of the text.
    std::memset(word, 'X', sizeof word - 1);

    EXPECT_EQ(p->getArg(0)->type, 'i');
    EXPECT_EQ(p->getArg(1)->v.d, 2.5);
    EXPECT_EQ(p->getArg(2)->v.o, target);
    EXPECT_STREQ(p->getArg(3)->v.s, "word");
    EXPECT_EQ(p->getArg(4)->v.f, 0.25f);
    EXPECT_EQ(p->getArg(6)->v.u, 65535u);

    TypedValue r = p->dynamicCallOn(calc);
    EXPECT_EQ(r.type, 'd');
    // 7 + 2.5 + 0.25 + 65 + 65535 = 65609.75; the 65 is the 'A' passed as a char.
    EXPECT_EQ(r.v.d, 7 + 2.5 + 0.25 + 65 + 65535);
    EXPECT_EQ(calc->a, 7);
    EXPECT_EQ(calc->b, 2.5);
    EXPECT_EQ(calc->o, target);
    EXPECT_STREQ(calc->s, "word");
    EXPECT_EQ(calc->f, 0.25f);
    EXPECT_EQ(calc->c, 'A');
    EXPECT_EQ(calc->us, 65535);
    // The double form of the call returns the same number.
    EXPECT_EQ(p->doubleDynamicCallOn(calc), r.v.d);

    // Replacing a string argument releases the old copy.
    EXPECT_TRUE(p->setArg_ToString(3, "again"));
    p->dynamicCallOn(calc);
    EXPECT_STREQ(calc->s, "again");

    // Nine arguments, floating ones among integers.
    MessageProbe* q = messageProbe(Calculator::classRecord(), "spread:::::::::");
    // -4000000000 fits only in a long, and 3000000000 fits in an unsigned but not an int. The
    // expected sum is -999999791.125.
    const char* spread[] = {"0.5", "-4000000000", "1.25", "3000000000", "2", "0.125", "-3", "8",
                            "200"};
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(q->setArg_ToString(i, spread[i])) << i;
    EXPECT_EQ(q->doubleDynamicCallOn(calc),
              0.5 - 4000000000.0 + 1.25 + 3000000000.0 + 2 + 0.125 - 3 + 8 + 200);
    EXPECT_EQ(calc->l, -4000000000);
    EXPECT_EQ(calc->u, 3000000000u);

    // Dropping the probe releases its copy of the text (and only once).
    p->drop();
}

TEST_F(MessageProbeTest, EveryResultTypeComesBackTyped) {
    auto* calc = make<Calculator>();
    struct Row {
        const char* message;
        char type;
        double number; // NaN: not a number
    };
    // NaN marks rows whose result is not a number; isnan is used because NaN never compares equal.
    const double no = std::nan("");
    const Row rows[] = {
        {"charResult", 'c', -3},          {"ucharResult", 'C', 250},
        {"shortResult", 's', -300},       {"ushortResult", 'S', 60000},
        {"intResult", 'i', -70000},       {"uintResult", 'I', 4000000000.0},
        {"longResult", 'l', -5000000000}, {"ulongResult", 'L', 10000000000.0},
        {"floatResult", 'f', 1.5},        {"doubleResult", 'd', 2.25},
        {"stringResult", '*', no},        {"objectResult", '@', no},
        {"messageResult", ':', no},       {"voidResult", 'v', no},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        MessageProbe* p = messageProbe(Calculator::classRecord(), r.message);
        TypedValue v = p->dynamicCallOn(calc);
        EXPECT_EQ(v.type, r.type);
        std::string err = stderrOf([&] {
            // For those rows the double call returns 0 and prints a report.
            double d = p->doubleDynamicCallOn(calc);
            if (!std::isnan(r.number)) EXPECT_EQ(d, r.number);
            else EXPECT_EQ(d, 0);
        });
        // The report appears exactly when the row's result is not a number.
        EXPECT_EQ(has(err, std::string("> doubleDynamicCallOn: the result of ") + r.message +
                               " is not a number\n"),
                  std::isnan(r.number));
    }
    EXPECT_STREQ(messageProbe(Calculator::classRecord(), "stringResult")->dynamicCallOn(calc).v.s,
                 "text");
    EXPECT_EQ(messageProbe(Calculator::classRecord(), "objectResult")->dynamicCallOn(calc).v.o,
              calc);
    EXPECT_EQ(messageProbe(Calculator::classRecord(), "messageResult")->dynamicCallOn(calc).v.m,
              MSG("step"));
    // Once from dynamicCallOn and once from doubleDynamicCallOn in the loop.
    EXPECT_EQ(calc->x, 2); // voidResult ran twice

    // By message, the result stays in the probe.
    MessageProbe* p = messageProbe(Calculator::classRecord(), "intResult");
    // When sent as a message, dynamicCallOn: answers a pointer to the TypedValue the probe keeps,
    // which is the same pointer getLastResult returns.
    auto* r = reinterpret_cast<const TypedValue*>(p->perform_with(MSG("dynamicCallOn:"), calc));
    EXPECT_EQ(r, p->getLastResult());
    EXPECT_EQ(r->v.i, -70000);
}

TEST_F(MessageProbeTest, ObjectArgumentsNameLiveObjectsOnly) {
    auto* calc = make<Calculator>();
    MessageProbe* p = messageProbe(Calculator::classRecord(), mix);
    // The null entry skips argument 2, which each row below sets itself.
    const char* rest[] = {"1", "2", nullptr, "s", "3", "4", "5"};
    for (int i = 0; i < 7; ++i)
        if (rest[i]) p->setArg_ToString(i, rest[i]);

    struct Row {
        const char* text;
        id expected;
    };
    // The three spellings of nil are accepted, and a class name yields that class's record.
    const Row accepted[] = {{"nil", nullptr}, {"Nil", nullptr}, {"0x0", nullptr},
                            {"Specimen", Specimen::classRecord()}};
    for (const Row& r : accepted) {
        SCOPED_TRACE(r.text);
        // calc->o is first set to calc, so the check after the call shows that it was really
        // overwritten, even when the expected value is null.
        calc->o = calc;
        EXPECT_TRUE(p->setArg_ToString(2, r.text));
        EXPECT_EQ(p->getArg(2)->v.o, r.expected);
        p->dynamicCallOn(calc);
        EXPECT_EQ(calc->o, r.expected);
    }

    // A dropped object's name, a made-up address, a word that is no class.
    auto* gone = make<Calculator>();
    std::string goneName = gone->getObjectName();
    gone->drop();
    for (std::string text : {goneName, std::string("Calculator@0x10"), std::string("nonsense")}) {
        SCOPED_TRACE(text);
        // The argument is made valid first, so the failed set that follows is what leaves it
        // unset.
        EXPECT_TRUE(p->setArg_ToString(2, "nil"));
        std::string err = stderrOf([&] { EXPECT_FALSE(p->setArg_ToString(2, text.c_str())); });
        EXPECT_TRUE(has(err, "> setArg:ToString: \"" + text + "\" names no live object\n"));
        // The argument no longer stands for anything: the call is refused.
        calc->a = 0;
        err = stderrOf([&] { EXPECT_EQ(p->dynamicCallOn(calc).type, 'v'); });
        EXPECT_TRUE(has(err, std::string("> dynamicCallOn: argument 2 of ") + mix +
                                 " is not set\n"));
        EXPECT_EQ(calc->a, 0);
    }
}

// Text sets the arguments, so the call is held to what a script's send is:
// an object dropped after it was set, or one of the wrong class, stays out.
TEST_F(MessageProbeTest, ObjectArgumentsAreCheckedAgainWhenTheCallGoesOut) {
    auto* calc = make<Calculator>();
    MessageProbe* p = messageProbe(Calculator::classRecord(), mix);
    const char* rest[] = {"1", "2", nullptr, "s", "3", "4", "5"};
    for (int i = 0; i < 7; ++i)
        if (rest[i]) p->setArg_ToString(i, rest[i]);
    auto* later = make<Calculator>();
    // Accepted because later is still alive when its name is given.
    EXPECT_TRUE(p->setArg_ToString(2, later->getObjectName()));
    // Dropped after the set, so only the check made when the call goes out can catch it.
    later->drop();
    calc->a = 0;
    std::string err = stderrOf([&] { EXPECT_EQ(p->dynamicCallOn(calc).type, 'v'); });
    EXPECT_TRUE(has(err, std::string("> dynamicCallOn: argument 2 of ") + mix + " was dropped\n"))
        << err;
    EXPECT_EQ(calc->a, 0);

    MessageProbe* take = messageProbe(Calculator::classRecord(), "takeProbe:");
    // calc's name passes the live-object test, but its class is Calculator, not Probe. takeProbe
    // would set a to 99, so a staying 0 shows it did not run.
    EXPECT_TRUE(take->setArg_ToString(0, calc->getObjectName()));
    err = stderrOf([&] { EXPECT_EQ(take->dynamicCallOn(calc).type, 'v'); });
    EXPECT_TRUE(has(err, "> dynamicCallOn: takeProbe:: argument 1 must be Probe, not Calculator\n"))
        << err;
    EXPECT_EQ(calc->a, 0);
}

TEST_F(MessageProbeTest, BadTextAndUnsupportedTypesRefuseTheCall) {
    auto* calc = make<Calculator>();
    MessageProbe* p = messageProbe(Calculator::classRecord(), "setX:Y:");
    EXPECT_TRUE(p->setArg_ToString(0, "4"));
    EXPECT_TRUE(p->setArg_ToString(1, "5"));
    p->dynamicCallOn(calc);
    EXPECT_EQ(calc->y, 5);

    // Beyond 64 bits a number is refused, not clamped and then cut.
    for (const char* bad : {"x", "", " ", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        std::string err = stderrOf([&] { EXPECT_FALSE(p->setArg_ToString(1, bad)); });
        EXPECT_TRUE(has(err, std::string("Error scanning for value in string ") + bad + "\n"));
        // A failed set clears the argument, even though "5" had been set before.
        EXPECT_EQ(p->getArg(1)->type, 0);
        calc->y = 0;
        err = stderrOf([&] { p->dynamicCallOn(calc); });
        EXPECT_TRUE(has(err, "> dynamicCallOn: argument 1 of setX:Y: is not set\n"));
        EXPECT_EQ(calc->y, 0);
    }
    // setX:Y: has only indexes 0 and 1.
    EXPECT_TRUE(has(stderrOf([&] { EXPECT_FALSE(p->setArg_ToString(2, "1")); }),
                    "> setArg:ToString: setX:Y: has no argument 2\n"));

    MessageProbe* u = messageProbe(Calculator::classRecord(), "useMessage:");
    ASSERT_NE(u, nullptr);
    std::string err = stderrOf([&] {
        // An argument of type ':' (a selector) cannot be set from text, and the call is refused
        // for the same reason.
        EXPECT_FALSE(u->setArg_ToString(0, "step"));
        EXPECT_EQ(u->dynamicCallOn(calc).type, 'v');
    });
    EXPECT_TRUE(has(err, "> setArg:ToString: argument 0 of useMessage: has type :, which "
                         "cannot be set\n"));
    EXPECT_TRUE(has(err, "> dynamicCallOn: argument 0 of useMessage: has type :, which cannot "
                         "be set\n"));

    MessageProbe* f = messageProbe(Gauge::classRecord(), "fill:");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(has(stderrOf([&] { EXPECT_FALSE(f->setArg_ToString(0, "text")); }),
                    "> setArg:ToString: argument 0 of fill: is a buffer the method writes into\n"));
}

TEST_F(MessageProbeTest, ReceiversMustHaveTheProbedSignature) {
    MessageProbe* p = messageProbe(Calculator::classRecord(), "value");
    auto* gauge = make<Gauge>();
    // Calculator's value returns int and Gauge's returns double, so the signatures differ; the
    // call is refused and comes back as 'v'.
    std::string err = stderrOf([&] { EXPECT_EQ(p->dynamicCallOn(gauge).type, 'v'); });
    EXPECT_TRUE(has(err, "> dynamicCallOn: value of class Gauge has signature"));
    EXPECT_EQ(p->dynamicCallOn(make<Calculator>()).v.i, 7);

    // With safety set, the same mismatch gives a report naming both classes.
    p->setSafety();
    err = stderrOf([&] { p->dynamicCallOn(gauge); });
    EXPECT_TRUE(has(err, "MessageProbe for class Calculator tried on class Gauge\n"));

    // A nil receiver is reported instead of being called.
    EXPECT_TRUE(has(stderrOf([&] { p->dynamicCallOn(nullptr); }), "> dynamicCallOn: value sent to nil\n"));
    auto* s = make<Specimen>();
    // Specimen does not answer value at all, and the process dies.
    EXPECT_DEATH(p->dynamicCallOn(s), "Specimen does not recognize value");
}

TEST_F(MessageProbeTest, ClonesKeepClassMessageAndTargets) {
    MessageProbe* p = messageProbe(Calculator::classRecord(), "setX:Y:");
    p->setObjectToNotify(listener(1));
    p->setArg_ToString(0, "1");
    auto* copy = static_cast<MessageProbe*>(p->clone(zone));
    EXPECT_EQ(copy->getProbedClass(), Calculator::classRecord());
    EXPECT_EQ(copy->getProbedSelector(), MSG("setX:Y:"));
    EXPECT_EQ(copy->getObjectToNotify(), p->getObjectToNotify());
    // A clone copies class, selector and targets, but not argument values.
    EXPECT_EQ(copy->getArg(0)->type, 0); // arguments are the caller's to set
}

// What a zone holds: objects, blocks and allocations.
std::array<uint32_t, 4> holdings(Zone_c* z) {
    // Comparing these four counters with an earlier snapshot shows whether everything made since
    // then was released.
    return {z->populationTotal, z->objectCount, z->blockCount, z->allocCount};
}

// Customized message probes and probe maps: the prototype, a customizeCopy:
// of it and every copy a creator makes own their texts, argument values and
// target lists, each hears of its targets' drops, and once all are dropped
// their zone holds nothing of them (ASan reports memory freed twice).
TEST_F(MessageProbeTest, CustomizedProbesAndMapsOwnTheirParts) {
    // A zone of its own, so its counters reflect only this test.
    auto* z = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    const auto before = holdings(z);
    Listener* gone = listener(1);
    Listener* stays = listener(2);
    auto* calc = make<Calculator>();

    auto* proto = static_cast<MessageProbe*>(
        MessageProbe::customizeBegin(creationClass(MessageProbe::classRecord()), z));
    proto->setProbedClass(Calculator::classRecord());
    proto->setProbedSelector(internMessage(mix));
    proto->setObjectToNotify(gone);
    proto->setObjectToNotify(stays);
    auto* other = static_cast<MessageProbe*>(proto->customizeCopy(z));
    // customizeEnd returns creators that createWith uses to make copies.
    std::vector<Object_s*> creators = {static_cast<Object_s*>(proto->customizeEnd()),
                                       static_cast<Object_s*>(other->customizeEnd())};
    // Set only on the first prototype, after its creator is made, and still seen by that creator's
    // copies.
    proto->setArg_ToString(3, "prototype's");
    std::vector<MessageProbe*> copies;
    for (Object_s* creator : creators)
        for (int i = 0; i < 2; ++i)
            copies.push_back(static_cast<MessageProbe*>(createWith(creator, z)));
    EXPECT_STREQ(copies[0]->getArg(3)->v.s, "prototype's");
    // Different pointers: each copy owns its own string.
    EXPECT_NE(copies[0]->getArg(3)->v.s, copies[1]->getArg(3)->v.s);
    // The second creator's copies lack the argument set on the first prototype.
    EXPECT_EQ(copies[2]->getArg(3)->type, 0); // the other prototype had none set
    const char* args[] = {"1", "2.5", "nil", "copy's", "0.5", "3", "4"};
    for (int i = 0; i < 7; ++i)
        copies[1]->setArg_ToString(i, args[i]);
    copies[1]->dynamicCallOn(calc);
    EXPECT_STREQ(calc->s, "copy's");
    // Setting arguments on copies[1] leaves copies[0] unchanged.
    EXPECT_STREQ(copies[0]->getArg(3)->v.s, "prototype's");
    EXPECT_STREQ(copies[3]->getArgName(3), "text:");

    // A map kind that makes no probes of its own (those stay in the zone).
    auto* mapProto = static_cast<ProbeMap*>(
        CustomProbeMap::customizeBegin(creationClass(CustomProbeMap::classRecord()), z));
    mapProto->setProbedClass(Calculator::classRecord());
    mapProto->setObjectToNotify(gone);
    mapProto->setObjectToNotify(stays);
    auto* mapOther = static_cast<ProbeMap*>(mapProto->customizeCopy(z));
    creators.push_back(static_cast<Object_s*>(mapOther->customizeEnd()));
    creators.push_back(static_cast<Object_s*>(mapProto->customizeEnd()));
    std::vector<ProbeMap*> maps;
    // Starts at 2 to skip the two message-probe creators.
    for (size_t c = 2; c < creators.size(); ++c)
        for (int i = 0; i < 2; ++i)
            maps.push_back(static_cast<ProbeMap*>(createWith(creators[c], z)));
    // Copies of one map creator hold separate target lists.
    EXPECT_NE(maps[0]->getObjectToNotify(), maps[1]->getObjectToNotify());

    gone->drop();
    for (ProbeMap* map : maps) {
        auto* targets = map->getObjectToNotify();
        ASSERT_NE(targets, nullptr);
        // After the drop, each map's target is either stays alone or a List that no longer holds
        // gone.
        EXPECT_TRUE(targets == stays || (targets->isKindOf(List_any::classRecord()) &&
                                         !static_cast<List_any*>(targets)->contains(gone)));
    }
    heard().clear();
    // Gives one more copy a string of its own, so the drops below must free that string too.
    copies[3]->setArg_ToString(3, "x");
    // Copies first, then maps, then the creators that made them.
    for (MessageProbe* copy : copies)
        static_cast<Object_s*>(copy)->drop();
    for (ProbeMap* map : maps)
        map->drop();
    for (Object_s* creator : creators)
        creator->drop();
    // Every counter back to its starting value: nothing made here is left in the zone.
    EXPECT_EQ(holdings(z), before);
    z->drop();
}

} // namespace
