// Shared pieces of the widget layer's tests, which run on a real X server
// (each test program under its own Xvfb): the toolkit started in GUI mode,
// Tcl evaluation in globalTkInterp, subprocess runs, and a target object
// that records the messages Tk sends it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TestSupport.h"
#include "tkwidgets/Widget.h"

namespace cohort::test {

// Colours as the rasters' pixels hold them.
constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, Black = 0;

inline std::string nameOf(Widget* w) {
    return w->getWidgetName();
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Starts the toolkit in GUI mode, once per process.
void ensureGui();

// Evaluates `command` in globalTkInterp and answers its result.
std::string tcl(const std::string& command);

// Processes every pending event (Tk's "update").
void settle();

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a shell command line with `input` on its standard input.
Outcome runCommand(const std::string& command, const std::string& input = "");

// A file of this process holding `text`.
std::string scriptFile(const std::string& name, const std::string& text);

class TkTest : public ::testing::Test {
  protected:
    void SetUp() override { ensureGui(); }
};

// Records the messages widgets send it.
class Recorder : public CreateDrop {
    COHORT_CLASS(Recorder, CreateDrop)

    int clicks = 0;
    int gone = 0;
    id lastGone = nullptr;

    void click() { ++clicks; }
    void widgetGone(id widget) {
        ++gone;
        lastGone = widget;
    }
};

} // namespace cohort::test
