// Probe display tests: an agent-like class to look at, and helpers that
// act on the windows as a user would (type, press Return, press buttons,
// right-click, close the window).
#pragma once

#include <string>

#include "../tkwidgets/TkTestSupport.h"
#include "objectbase/CohortObject.h"

namespace cohort {
class CommonProbeDisplay;
class SimpleProbeDisplay;
class VarProbeWidget;
class MessageProbeWidget;
} // namespace cohort

namespace cohort::test {

class Critter : public CohortObject {
    COHORT_CLASS(Critter, CohortObject)

    int energy = 5;
    double speed = 1.5;
    char* label = nullptr; // set by probes from text
    Critter* buddy = nullptr;
    int calls = 0;

    int addTo_times(int a, int b) {
        ++calls;
        return (a + energy) * b;
    }
    bool isHungry() { return energy < 10; }
    void rest() { ++calls; }
    Critter* getBuddy() { return buddy; }
    void setBuddy(Critter* aCritter) { buddy = aCritter; }
    void die() { drop(); }
};

// A critter derived further, for complete displays.
class Hunter : public Critter {
    COHORT_CLASS(Hunter, Critter)

    int prey = 0;
};

class ProbeDisplayTest : public TkTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

SimpleProbeDisplay* openSimple(id anObject);
VarProbeWidget* varRow(SimpleProbeDisplay* display, const char* variable);
MessageProbeWidget* messageRow(SimpleProbeDisplay* display, const char* message);

// The text a field shows.
std::string fieldText(const std::string& widget);
// Types `text` into a field (replacing it) and presses Return.
void typeAndReturn(const std::string& widget, const std::string& text);
// The widget name of a row's value field, a message row's argument field
// (-1: its result field) and its button.
std::string valueField(VarProbeWidget* row);
std::string argField(MessageProbeWidget* row, int arg);
std::string callButton(MessageProbeWidget* row);
// Right-clicks a widget.
void rightClick(const std::string& widget);
// Closes a display's window as the window manager does.
void closeWindow(CommonProbeDisplay* display);

} // namespace cohort::test
