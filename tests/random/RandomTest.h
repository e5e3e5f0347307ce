// Helpers of the random module's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "random/random.h"

namespace cohort::test {

// `text` as a regular expression that matches it literally.
inline std::string literal(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (std::string(".[]()*+?{}|^$\\").find(ch) != std::string::npos) out += '\\';
        out += ch;
    }
    return out;
}

// Calls f.template operator()<G>(aClass) for each generator class, G being
// the C++ class its samples are drawn through.
template <class F>
void forEachGenerator(F&& f) {
    f.template operator()<MT19937gen>(MT19937gen::classRecord());
    f.template operator()<TGFSRgen>(TT403gen::classRecord());
    f.template operator()<TGFSRgen>(TT775gen::classRecord());
    f.template operator()<TGFSRgen>(TT800gen::classRecord());
}

// A generator of class `aClass` made by message, as scripts make them.
template <class G>
G* makeGenerator(Class* aClass, uint32_t seed, id zone = globalZone) {
    return static_cast<G*>(aClass->perform_with_with(MSG("create:setStateFromSeed:"), zone,
                                                     toWord(seed)));
}

// The full text a description appends.
inline std::string describeText(Object_s* object) {
    auto* sink = create<TextSink>(globalZone);
    object->describe(sink);
    std::string text = sink->text;
    sink->drop();
    return text;
}

class RandomTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureFoundation();
        if (!defaultRandomGenerator) randomInit(nullptr);
    }
};

} // namespace cohort::test
