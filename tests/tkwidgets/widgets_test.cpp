// The plain widgets: a button pressed on the server sends its message, a
// panel of buttons, a canvas fitted to a large widget, an entry linked to a
// program variable, frame decoration and visibility.
#include <unistd.h>

#include "TkTestSupport.h"
#include "tkwidgets/Button.h"
#include "tkwidgets/ButtonPanel.h"
#include "tkwidgets/Canvas.h"
#include "tkwidgets/Entry.h"
#include "tkwidgets/Frame.h"
#include "tkwidgets/TkCommands.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// Creates a W whose Tk path lies under the parent's, through the class record's createParent; the
// cast assumes the created object is a W.
template <class W> W* child(Widget* parent) {
    return static_cast<W*>(Widget::createParent(creationClass(W::classRecord()), parent));
}

TEST_F(TkTest, ButtonClickedOnTheServerSendsItsMessage) {
    auto* recorder = create<Recorder>(globalZone);
    auto* button = create<Button>(globalZone);
    button->setText("Press me");
    button->setButtonTarget_method(recorder, MSG("click"));
    button->pack();
    button->setWindowGeometry("+100+100");
    settle();
    // Aims 5 pixels inside the button's top-left corner, in root-window coordinates that Tk
    // reports after settle(), so that the real click lands on the button.
    int x = std::stoi(tcl("expr {[winfo rootx " + nameOf(button) + "] + 5}"));
    int y = std::stoi(tcl("expr {[winfo rooty " + nameOf(button) + "] + 5}"));
    // The --sync flag makes xdotool wait until the pointer has moved before it clicks button 1; a
    // non-zero status fails the test and shows xdotool's stderr.
    Outcome o = runCommand("xdotool mousemove --sync " + std::to_string(x) + " " +
                           std::to_string(y) + " click 1");
    ASSERT_EQ(o.status, 0) << o.err;
    // Polls Tk at most 200 times and sleeps 10 ms whenever no event is pending, which gives the
    // press about two seconds to arrive before the count is checked.
    for (int i = 0; i < 200 && recorder->clicks == 0; ++i)
        if (!tkDoOneEventNoWait()) usleep(10000);
    EXPECT_EQ(recorder->clicks, 1);

    // Greyed out, a press does nothing.
    button->setActiveFlag(false);
    // invoke runs the button's command without using the pointer, so the count staying at 1 shows
    // that clearing the active flag stops the command.
    tcl(nameOf(button) + " invoke");
    EXPECT_EQ(recorder->clicks, 1);
    button->drop();
    recorder->drop();
}

TEST_F(TkTest, ButtonPanelPacksButtonsForItsTargetOrTheirOwn) {
    auto* common = create<Recorder>(globalZone);
    auto* own = create<Recorder>(globalZone);
    auto* panel = createBegin<ButtonPanel>(globalZone);
    createEnd(panel);
    // The target is set after createEnd; buttons added with only a method go to this target, and a
    // button with its own target overrides it.
    panel->setButtonTarget(common);
    Button* start = panel->addButtonName_method("Start", MSG("click"));
    // The brackets would be command substitution if Tcl evaluated the label; the cget below shows
    // that the text reaches Tk literally.
    Button* stop = panel->addButtonName_target_method("Stop [now]", own, MSG("click"));
    // Pack order is the order in which the buttons were added.
    EXPECT_EQ(tcl("pack slaves " + nameOf(panel)), nameOf(start) + " " + nameOf(stop));
    EXPECT_EQ(tcl(nameOf(stop) + " cget -text"), "Stop [now]");
    // One Tcl script: start twice goes to common, and stop once goes to own.
    tcl(nameOf(start) + " invoke; " + nameOf(start) + " invoke; " + nameOf(stop) + " invoke");
    EXPECT_EQ(common->clicks, 2);
    EXPECT_EQ(own->clicks, 1);
    panel->drop();
}

TEST_F(TkTest, CanvasFitsALargeWidgetAndScrollsBeyond) {
    auto* canvas = create<Canvas>(globalZone);
    canvas->pack();
    auto* content = child<Frame>(canvas);
    content->setWidth_Height(1000, 700);
    canvas->addWidget_X_Y_centerFlag(content, 0, 0, false);
    canvas->checkGeometry(content);
    // The canvas is sized smaller than the 1000x700 content, to 809x500, while the scroll region
    // still covers the whole content.
    EXPECT_EQ(tcl(nameOf(canvas) + " cget -width"), "809");
    EXPECT_EQ(tcl(nameOf(canvas) + " cget -height"), "500");
    EXPECT_EQ(tcl(nameOf(canvas) + " cget -scrollregion"), "0 0 1000 700");
    // The single window item is anchored nw, so x 0, y 0 with centerFlag false puts the content's
    // top-left corner at the canvas origin.
    EXPECT_EQ(tcl(nameOf(canvas) + " itemcget [" + nameOf(canvas) + " find all] -anchor"), "nw");
    canvas->removeWidget(content);
    EXPECT_EQ(tcl(nameOf(canvas) + " find all"), "");
    canvas->drop();
}

// Fitting never waits for the widget to be shown: in a window withdrawn,
// off the screen or 1x1, or in a canvas never packed, it answers at once
// with the widget's own size.
TEST_F(TkTest, CanvasFitsAWidgetThatIsNeverShown) {
    // Each pass keeps the frame from being shown in a different way: withdrawn, moved off the
    // screen, shrunk to 1x1, or with the canvas never packed.
    for (const char* place : {"withdraw", "+5000+5000", "1x1", "unpacked"}) {
        SCOPED_TRACE(place);
        auto* frame = create<Frame>(globalZone);
        auto* canvas =
            static_cast<Canvas*>(Canvas::createParent(creationClass(Canvas::classRecord()), frame));
        if (std::string(place) != "unpacked") canvas->pack();
        if (std::string(place) == "withdraw") frame->withdraw();
        else if (place[0] == '+' || place[0] == '1')
            tcl("wm geometry " + nameOf(frame) + " " + place);
        auto* content = child<Frame>(canvas);
        content->setWidth_Height(300, 200);
        canvas->addWidget_X_Y_centerFlag(content, 0, 0, false);
        canvas->checkGeometry(content);
        EXPECT_EQ(tcl(nameOf(canvas) + " cget -scrollregion"), "0 0 300 200");
        // Unlike the 1000-wide case, the width here is the content's own 300.
        EXPECT_EQ(tcl(nameOf(canvas) + " cget -width"), "300");
        frame->drop();
    }
}

TEST_F(TkTest, EntryEditsWriteIntoTheLinkedVariableUntilDropped) {
    auto* frame = create<Frame>(globalZone);
    auto* entry = child<Entry>(frame);
    // An entry made with no settings is 10 characters wide and sunken.
    EXPECT_EQ(tcl(nameOf(entry) + " cget -width"), "10");
    EXPECT_EQ(tcl(nameOf(entry) + " cget -relief"), "sunken");
    std::string variable = entry->getVariableName();
    EXPECT_EQ(variable.substr(variable.size() - 4), "-var");
    int value = 5;
    // Linking loads the int's current value, 5, into the entry.
    entry->linkVariableInt(&value);
    EXPECT_EQ(std::string(entry->getValue()), "5");
    // Typing into the entry: its text variable is the linked one.
    tcl(nameOf(entry) + " delete 0 end; " + nameOf(entry) + " insert 0 42");
    EXPECT_EQ(value, 42);
    entry->setValue("17");
    EXPECT_EQ(value, 17);
    double ratio = 0;
    // Relinking to a double moves the link, so later values reach ratio only and value stays at
    // 17.
    entry->linkVariableDouble(&ratio);
    entry->setValue("0.25");
    EXPECT_DOUBLE_EQ(ratio, 0.25);
    EXPECT_EQ(value, 17);
    entry->drop();
    // The variable is named in braces because its name is used as it stands; ratio keeping 0.25
    // shows that drop ended the link.
    tcl("set {" + variable + "} 0.75");
    EXPECT_DOUBLE_EQ(ratio, 0.25);
    frame->drop();
}

TEST_F(TkTest, FrameDecorationAndVisibility) {
    auto* frame = createBegin<Frame>(globalZone);
    // Both settings come between createBegin and createEnd; a true relief flag gives a ridge.
    frame->setReliefFlag(true);
    frame->setBorderWidth(2);
    createEnd(frame);
    EXPECT_EQ(tcl(nameOf(frame) + " cget -relief"), "ridge");
    EXPECT_EQ(tcl(nameOf(frame) + " cget -bd"), "2");
    // settle lets the window be mapped before its state is read as normal.
    settle();
    EXPECT_EQ(tcl("wm state " + nameOf(frame)), "normal");
    frame->withdraw();
    EXPECT_EQ(tcl("wm state " + nameOf(frame)), "withdrawn");
    frame->deiconify();
    EXPECT_EQ(tcl("wm state " + nameOf(frame)), "normal");
    frame->drop();
}

} // namespace
