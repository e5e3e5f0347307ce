// Classes and helpers shared by the probe tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "collections/collections.h"
#include "objectbase/objectbase.h"

namespace cohort::test {

// One variable of every type probes know, and a few they do not.
class Specimen : public CohortObject {
    COHORT_CLASS(Specimen, CohortObject)

    char ch = 0;
    unsigned char uch = 0;
    short sh = 0;
    unsigned short ush = 0;
    int i = 0;
    unsigned ui = 0;
    long l = 0;
    unsigned long ul = 0;
    float f = 0;
    double d = 0;
    char* text = nullptr;
    id object = nullptr;
    Class* kind = nullptr;
    void* pointer = nullptr;
    Sel message = nullptr;
    int triple[3] = {};
};

// What a Listener heard.
struct Heard {
    int listener;
    id object;
    id probe;
    std::string probeType, name, type;
    const void* data;
};
std::vector<Heard>& heard();

// Records every probe notification it receives.
class Listener : public CohortObject {
    COHORT_CLASS(Listener, CohortObject)

    int label = 0;
    id eventOccurredOn_via_withProbeType_on_ofType_withData(id anObject, id aProbe,
                                                            const char* probeType,
                                                            const char* aName,
                                                            const char* typeCode,
                                                            const void* data) override;
};

// Every test gets probing started and a zone of its own.
class ProbeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureFoundation();
        probingInit();
        zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
        heard().clear();
    }
    void TearDown() override { zone->drop(); }

    template <class C>
    C* make() {
        return create<C>(zone);
    }
    Listener* listener(int label) {
        auto* l = make<Listener>();
        l->label = label;
        return l;
    }
    VarProbe* varProbe(Class* aClass, const char* name) {
        auto* p = createBegin<VarProbe>(zone);
        p->setProbedClass(aClass);
        p->setProbedVariable(name);
        return static_cast<VarProbe*>(p->createEnd());
    }
    MessageProbe* messageProbe(Class* aClass, const char* name) {
        auto* p = createBegin<MessageProbe>(zone);
        p->setProbedClass(aClass);
        p->setProbedSelector(internMessage(name));
        return static_cast<MessageProbe*>(p->createEnd());
    }
    List_any* list() {
        return static_cast<List_any*>(CreateDrop_s::create(static_cast<Class*>(List), zone));
    }

    Zone_c* zone = nullptr;
};

// What `f` writes to standard error.
inline std::string stderrOf(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// Whether `text` contains `part`, for EXPECT_TRUE with a readable failure.
inline testing::AssertionResult has(const std::string& text, const std::string& part) {
    if (text.find(part) != std::string::npos) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << text << "\" lacks \"" << part << "\"";
}

// The names of a map's probes, in map order, separated by spaces.
std::string namesOf(ProbeMap* map);

} // namespace cohort::test
