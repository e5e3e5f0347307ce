// Members and helpers shared by the collection tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "collections/collections.h"

namespace cohort::test {

// A member object with a place for member-linked collections, and a counter
// that forEach: messages can raise.
class Bead : public CreateDrop {
    COHORT_CLASS(Bead, CreateDrop)

    int label = 0;
    int hits = 0;
    MemberLinks links{};
    static int drops;

    void hit() { ++hits; }
    void hitBy(id, id, id) { hits += 3; }
    ~Bead() override { ++drops; }

    // Where `links` lies in a bead: the member location to give collections.
    static int linksOffset() {
        return static_cast<int>(classRecord()->findIvar("links")->offset);
    }
};

// Test fixture: a fresh zone per test and a few labelled beads in it.
class CollectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureFoundation();
        zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    }
    void TearDown() override { zone->drop(); }

    Bead* bead(int label) {
        auto* b = create<Bead>(zone);
        b->label = label;
        return b;
    }
    std::vector<Bead*> beads(int n) {
        std::vector<Bead*> out;
        for (int i = 0; i < n; ++i) out.push_back(bead(i));
        return out;
    }
    // The labels of a collection's members, walking with begin: forward.
    static std::string labels(id collection) {
        auto* index = static_cast<Index_any*>(collection->perform_with(MSG("begin:"), scratchZone));
        std::string out;
        for (id m; (m = index->next());) out += std::to_string(static_cast<Bead*>(m)->label);
        index->drop();
        return out;
    }
    std::string describe(id object) {
        auto* sink = create<TextSink>(zone);
        static_cast<Object_s*>(object)->describe(sink);
        std::string text = sink->text;
        sink->drop();
        return text;
    }

    Zone_c* zone = nullptr;
};

} // namespace cohort::test
