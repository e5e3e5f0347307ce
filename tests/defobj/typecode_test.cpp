// Routines over type code strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

using namespace cohort;

namespace {

// The expected sizes are those of an LP64 platform, where l, L, pointers and objects take 8 bytes.
TEST(TypeCode, SizesAndAlignments) {
    struct Case {
        const char* type;
        size_t size, align;
    } cases[] = {
        {"c", 1, 1},  {"C", 1, 1},  {"s", 2, 2},         {"S", 2, 2},          {"i", 4, 4},
        {"I", 4, 4},  {"l", 8, 8},  {"L", 8, 8},         {"f", 4, 4},          {"d", 8, 8},
        {"*", 8, 8},  {"@", 8, 8},  {"[624I]", 2496, 4}, {"[10[20d]]", 1600, 8}, {"[12c]", 12, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typeSize(c.type), c.size) << c.type;
        EXPECT_EQ(typeAlignment(c.type), c.align) << c.type;
    }
    // alignOffset rounds up to the next multiple of the alignment: 12 goes to 16, 16 stays 16, and
    // an alignment of 1 leaves 5 as 5.
    EXPECT_EQ(alignOffset(12, 8), 16u);
    EXPECT_EQ(alignOffset(16, 8), 16u);
    EXPECT_EQ(alignOffset(5, 1), 5u);
}

TEST(TypeCode, UnsupportedCodeStopsTheProgram) {
    test::ensureFoundation();
    // Codes these routines do not handle, such as q or a struct, stop the program with
    // InvalidArgument.
    EXPECT_DEATH(typeSize("q"), "InvalidArgument");
    EXPECT_DEATH(typeAlignment("{?=i}"), "InvalidArgument");
}

TEST(TypeCode, RankDimensionsAndArrayCodes) {
    // Rank counts nested array brackets, so a scalar has rank 0.
    EXPECT_EQ(get_rank("[3[4i]]"), 2u);
    EXPECT_EQ(get_rank("i"), 0u);
    unsigned dims[2];
    // fill_dims writes dimensions outermost first and returns the text just past the last number,
    // which starts at the element code.
    EXPECT_STREQ(fill_dims("[3[4i]]", dims), "i]]");
    EXPECT_EQ(dims[0], 3u);
    EXPECT_EQ(dims[1], 4u);
    // arrayTypeCode rebuilds the nested code from an element code and its dimensions.
    EXPECT_EQ(arrayTypeCode("d", 2, dims), "[3[4d]]");
    unsigned one = 624;
    EXPECT_EQ(arrayTypeCode("I", 1, &one), "[624I]");
}

TEST(TypeCode, OversizedDimensionIsReported) {
    test::ensureFoundation();
    unsigned dims[2];
    // A dimension too big for unsigned is reported, quoting the code from the offending digits
    // onward.
    EXPECT_DEATH(fill_dims("[2[99999999999i]]", dims), "Value out of range \\[99999999999i\\]\\]");
}

TEST(TypeCode, WalkVisitsRowMajor) {
    std::vector<std::string> events;
    ArrayWalk walk;
    walk.context = &events;
    walk.startDim = [](void* c, unsigned d) {
        static_cast<std::vector<std::string>*>(c)->push_back("(" + std::to_string(d));
    };
    // element receives a flat row-major index, not a byte offset: 0 through 5 for a 2 by 3 int
    // array.
    walk.element = [](void* c, size_t off) {
        static_cast<std::vector<std::string>*>(c)->push_back(std::to_string(off));
    };
    walk.endDim = [](void* c, unsigned d) {
        static_cast<std::vector<std::string>*>(c)->push_back(std::to_string(d) + ")");
    };
    walkArray("[2[3i]]", walk);
    // Each row of the outer dimension opens and closes dimension 1 around its three elements, all
    // enclosed by dimension 0.
    EXPECT_EQ(events, (std::vector<std::string>{"(0", "(1", "0", "1", "2", "1)", "(1", "3", "4",
                                                "5", "1)", "0)"}));
}

TEST(TypeCode, TypeNamesOfRunTimeClasses) {
    const char* pairs[][2] = {{"short", "s"}, {"unsigned short", "S"}, {"int", "i"},
                              {"unsigned", "I"}, {"long", "l"},        {"unsigned long", "L"},
                              {"float", "f"},   {"double", "d"},        {"string", "*"},
                              {"object", "@"}};
    for (auto& p : pairs) {
        // Names and codes must map each to the other, in both directions.
        EXPECT_STREQ(typeCodeForTypeName(p[0]), p[1]);
        EXPECT_STREQ(typeNameForTypeCode(p[1]), p[0]);
    }
    // Names without a code answer null, as does a code such as q that has no name.
    EXPECT_EQ(typeCodeForTypeName("complex"), nullptr);
    EXPECT_EQ(typeNameForTypeCode("q"), nullptr);
}

TEST(TypeCode, SkippingWholeCodes) {
    // skipTypeCode moves past one whole code, including a quoted class name after @, an r
    // qualifier, nested arrays, structs and unions with quoted member names, and function
    // pointers.
    EXPECT_STREQ(skipTypeCode("@\"SortSpace\"i"), "i");
    EXPECT_STREQ(skipTypeCode("r*@"), "@");
    EXPECT_STREQ(skipTypeCode("[10[20d]]c"), "c");
    EXPECT_STREQ(skipTypeCode("{?=\"memberData\"[2^v]}i"), "i");
    EXPECT_STREQ(skipTypeCode("(?=\"d\"d\"f\"f\"i\"i\"ch\"C\"obj\"@)#"), "#");
    EXPECT_STREQ(skipTypeCode("^?:"), ":");
}

TEST(TypeCode, DerivedFromCxxTypes) {
    // Codes derived from C++ types: nested arrays keep outer-first order, pointers take ^, and a
    // function pointer becomes ^?.
    EXPECT_EQ(typeCodeOf<int[3][4]>(), "[3[4i]]");
    EXPECT_EQ(typeCodeOf<long*>(), "^l");
    EXPECT_EQ(typeCodeOf<Object**>(), "^@");
    EXPECT_EQ(typeCodeOf<void (*)(int)>(), "^?");
    // Passing true marks const char* as read-only, r*; without it the code is plain *.
    EXPECT_EQ(typeCodeOf<const char*>(true), "r*");
    EXPECT_EQ(typeCodeOf<const char*>(), "*");
    // bool is coded as an unsigned char, and any object pointer as @, while Class* and Sel get
    // their own codes.
    EXPECT_EQ(typeCodeOf<bool>(), "C");
    EXPECT_EQ(typeCodeOf<Zone_c*>(), "@");
    EXPECT_EQ(typeCodeOf<Class*>(), "#");
    EXPECT_EQ(typeCodeOf<Sel>(), ":");
}

} // namespace
