// Symbols, warnings and errors and their reports.
#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace cohort;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

class EventsTest : public ::testing::Test {
  protected:
    // Every test starts from the shared foundation, so the event symbols such as WarningMessage
    // and InvalidOperation exist before anything is raised.
    void SetUp() override { test::ensureFoundation(); }
};

// Two warnings raised in a row must each print their details followed by the continuing line,
// which shows that a warning returns and the program runs on.
TEST_F(EventsTest, WarningsReportAndContinueEachTime) {
    CaptureStderr();
    RAISE(WarningMessage, "> first %d\n", 1);
    RAISE(WarningMessage, "> second\n");
    std::string err = GetCapturedStderr();
    // Taking the text up to and including the first newline compares only the header line of the
    // first report.
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), "*** event raised for warning: WarningMessage\n");
    EXPECT_NE(err.find("> first 1\n*** execution continuing...\n"), std::string::npos);
    EXPECT_NE(err.find("> second\n*** execution continuing...\n"), std::string::npos);
    // RAISE records the calling function, which inside a gtest body is TestBody, so the report
    // names it.
    EXPECT_NE(err.find("*** function: TestBody(), file: "), std::string::npos);
}

TEST_F(EventsTest, RaiseEventForms) {
    // A fresh warning symbol named TestWarning, made in globalZone, so the reports below can be
    // matched exactly.
    Warning_c* w = static_cast<Warning_c*>(
        Symbol_c::create_setName(static_cast<Class*>(Warning), globalZone, "TestWarning"));

    // Each case pairs a way of raising the warning with the exact stderr it must produce, and
    // carries a label that names any failing case.
    struct Case {
        const char* label;
        void (*raise)(Warning_c*);
        const char* expected;
    } cases[] = {
        {"no details", [](Warning_c* s) { s->raiseEvent(); },
         "*** event raised for warning: TestWarning\n*** execution continuing...\n"},
        {"marker, null format",
         [](Warning_c* s) { s->raiseEvent_("\rmyFunction", "file.cpp", 12, nullptr); },
         "*** event raised for warning: TestWarning\n"
         "*** function: myFunction(), file: file.cpp, line: 12\n"
         "*** execution continuing...\n"},
        {"marker with format",
         [](Warning_c* s) { s->raiseEvent_("\rf", "g.cpp", 3, "> %s=%d\n", "x", 4); },
         "*** event raised for warning: TestWarning\n"
         "*** function: f(), file: g.cpp, line: 3\n> x=4\n*** execution continuing...\n"},
        {"plain format", [](Warning_c* s) { s->raiseEvent_("> %d items", 3); },
         "*** event raised for warning: TestWarning\n> 3 items*** execution continuing...\n"},
        {"null format", [](Warning_c* s) { s->raiseEvent_(nullptr); },
         "*** event raised for warning: TestWarning\n*** execution continuing...\n"},
    };
    // Stderr is captured separately per case, so each expectation sees only its own report.
    for (const Case& c : cases) {
        CaptureStderr();
        c.raise(w);
        EXPECT_EQ(GetCapturedStderr(), c.expected) << c.label;
    }

    // The message string stands in for a missing format, and is a format itself.
    w->setMessageString("> default %d\n");
    CaptureStderr();
    // With a marker but a null format, the message string set just above serves as the format, and
    // the trailing 7 fills its %d.
    w->raiseEvent_("\rf", "g.cpp", 3, nullptr, 7);
    EXPECT_EQ(GetCapturedStderr(), "*** event raised for warning: TestWarning\n"
                                   "*** function: f(), file: g.cpp, line: 3\n"
                                   "> default 7\n*** execution continuing...\n");
    // Without details it is written verbatim.
    CaptureStderr();
    // With no details at all, the message string is printed as it stands, so its %d stays
    // unexpanded.
    w->raiseEvent();
    EXPECT_EQ(GetCapturedStderr(), "*** event raised for warning: TestWarning\n> default %d\n"
                                   "*** execution continuing...\n");
}

TEST_F(EventsTest, ErrorsEndTheProgramAfterTheReport) {
    // The anchored pattern requires the whole death output, from header through the terminating
    // line, with nothing after it; errors end the program instead of continuing.
    EXPECT_DEATH(RAISE(InvalidOperation, "> bad %s\n", "thing"),
                 "^\\*\\*\\* event raised for error: InvalidOperation\n"
                 "\\*\\*\\* function: TestBody\\(\\), file: .*events_test.cpp, line: [0-9]+\n"
                 "> bad thing\n"
                 "\\*\\*\\* execution terminating due to error\n$");
    // InvalidAllocSize prints its two-line default message even when raised with no details.
    EXPECT_DEATH(InvalidAllocSize->raiseEvent(),
                 "event raised for error: InvalidAllocSize\n"
                 "> Requested allocation size must be at least one byte.\n"
                 "> \\(Requested allocation size was zero.\\)\n"
                 "\\*\\*\\* execution terminating due to error");
}

TEST_F(EventsTest, SymbolsNeedANameAtCreation) {
    // Creating a Symbol without a name must die with a SourceMessage that points to
    // create:setName:.
    EXPECT_DEATH(createWith(Symbol, globalZone),
                 "event raised for error: SourceMessage\n.*\n"
                 "> must use create:setName: to create a new symbol constant\n");
    auto* zone = create<Zone_c>(globalZone);
    // The symbol is created by sending create:setName: by name, with the C string carried as a
    // word, so that it lands in the test's own zone.
    id s = Symbol->perform_with_with(MSG("create:setName:"), zone, toWord("Blue"));
    EXPECT_STREQ(static_cast<Symbol_c*>(s)->getName(), "Blue");
    EXPECT_STREQ(s->isa->name, "Symbol_c");
    EXPECT_EQ(zone->allocCount, 1u); // the copy of the name
    static_cast<Symbol_c*>(s)->drop();
    // Dropping the symbol returns the name copy to the zone, bringing its count back to zero.
    EXPECT_EQ(zone->allocCount, 0u);
    zone->drop();
}

TEST_F(EventsTest, DescriptionsOfSymbolsAndErrors) {
    // The TextSink gathers describe output in its text member so the test can search it.
    auto* sink = create<test::TextSink>(globalZone);
    InvalidArgument->describe(sink);
    // The description names the class after a colon, then a symbol-name line with no space after
    // the marker, then the default message lines.
    EXPECT_NE(sink->text.find(": Error_c\n>symbol name: InvalidArgument\n> default message:\n"
                              "> Invalid argument value passed in call.\n"),
              std::string::npos)
        << sink->text;
    sink->text.clear();
    SourceMessage->describe(sink);
    // A symbol with no message string is described with the "(no default message)" line.
    EXPECT_NE(sink->text.find(">symbol name: SourceMessage\n> (no default message)\n"),
              std::string::npos);
    sink->text.clear();
    // t_ByteArray is a plain Symbol_c, so only its class and name lines are checked.
    t_ByteArray->describe(sink);
    EXPECT_NE(sink->text.find(": Symbol_c\n>symbol name: t_ByteArray\n"), std::string::npos);
    sink->drop();
}

} // namespace
