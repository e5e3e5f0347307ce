// The widget base: names and shell frames, geometry as the X server sees it,
// quoting of every substituted text, packing, destruction and its
// notification, and the errors.
#include "TkTestSupport.h"
#include "defobj/ClassBuilder.h"
#include "defobj/TextCall.h"
#include "tkwidgets/Button.h"
#include "tkwidgets/Canvas.h"
#include "tkwidgets/Entry.h"
#include "tkwidgets/Frame.h"
#include "tkwidgets/Label.h"
#include "tkwidgets/TkCommands.h"
#include "tkwidgets/TkInterp.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// A Label made without a parent gets a Frame of its own as parent, and shellFrameFlag records that
// the frame was made for it.
TEST_F(TkTest, ParentlessWidgetLivesInAShellFrameOfItsOwn) {
    auto* label = create<Label>(globalZone);
    auto* shell = dynamic_cast<Frame*>(label->getParent());
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(label->shellFrameFlag);
    char identity[32];
    // Names are ".w" followed by the object's address as %p prints it; 32 bytes hold that prefix,
    // a 64-bit hex address and the terminator.
    std::snprintf(identity, sizeof identity, ".w%p", static_cast<void*>(shell));
    EXPECT_EQ(nameOf(shell), identity);
    std::snprintf(identity, sizeof identity, ".w%p", static_cast<void*>(label));
    // A child's path is its parent's path followed by its own ".w" and address.
    EXPECT_EQ(nameOf(label), nameOf(shell) + identity);
    EXPECT_EQ(label->getTopLevel(), shell);
    EXPECT_EQ(tcl("winfo toplevel " + nameOf(label)), nameOf(shell));
    // The shell frame's Tk class is this fixed string, unlike an inner frame, whose class is plain
    // Frame.
    EXPECT_EQ(tcl("winfo class " + nameOf(shell)), "Cohort-test_tkwidgets-default");

    // A child is named below its parent; asking for a name changes nothing.
    auto* child =
        static_cast<Label*>(Label::createParent(creationClass(Label::classRecord()), label));
    // rfind starting at position 0 finds a match only at the start, so this checks that the
    // child's path begins with the label's path and ".w".
    EXPECT_EQ(nameOf(child).rfind(nameOf(label) + ".w", 0), 0u);
    std::string before = nameOf(child);
    // makeWidgetNameFor and childNameFor both compute the name the child would have under the
    // shell; neither renames it, as the next check shows.
    EXPECT_EQ(std::string(child->makeWidgetNameFor(shell)),
              child->childNameFor(nameOf(shell).c_str()));
    EXPECT_EQ(nameOf(child), before);

    // Dropping the widget takes its top-level window along.
    std::string top = nameOf(shell);
    // Dropping the label also destroys the shell frame made for it.
    label->drop();
    EXPECT_EQ(tcl("winfo exists " + top), "0");
}

TEST_F(TkTest, ParentlessFrameIsATopLevelWithoutShellFrame) {
    auto* frame = create<Frame>(globalZone);
    EXPECT_EQ(frame->getParent(), nullptr);
    EXPECT_FALSE(frame->shellFrameFlag);
    EXPECT_EQ(tcl("winfo toplevel " + nameOf(frame)), nameOf(frame));
    // A parentless frame is its own top-level window, with a minimum size of 1 by 1.
    EXPECT_EQ(tcl("wm minsize " + nameOf(frame)), "1 1");
    auto* inner =
        static_cast<Frame*>(Frame::createParent(creationClass(Frame::classRecord()), frame));
    EXPECT_EQ(tcl("winfo class " + nameOf(inner)), "Frame");
    std::string innerName = nameOf(inner);
    // Dropping the outer frame destroys the Tk windows of its children too.
    frame->drop();
    EXPECT_EQ(tcl("winfo exists " + innerName), "0");
}

// Where the X server shows the window titled `title`, as xdotool reports it.
std::string serverGeometry(const std::string& title) {
    // The anchored pattern matches only windows whose name is exactly the title; the title is put
    // inside single quotes for the shell.
    return runCommand("xdotool search --name '^" + title + "$' getwindowgeometry").out;
}

TEST_F(TkTest, GeometryIsSetReadAndSeenByTheServer) {
    auto* frame = create<Frame>(globalZone);
    frame->setWindowTitle("Geometry test");
    frame->setWindowGeometry("200x100+30+40");
    settle();
    // The geometry reads back in the form WxH+X+Y with the values just set.
    EXPECT_EQ(std::string(frame->getWindowGeometry()), "200x100+30+40");
    EXPECT_EQ(frame->getWidth(), 200u);
    EXPECT_EQ(frame->getHeight(), 100u);
    EXPECT_EQ(frame->getX(), 30);
    EXPECT_EQ(frame->getY(), 40);
    std::string seen = serverGeometry("Geometry test");
    EXPECT_TRUE(contains(seen, "Position: 30,40")) << seen;
    EXPECT_TRUE(contains(seen, "Geometry: 200x100")) << seen;

    // setX_Y moves the window without changing its size, and the server must see the new position.
    frame->setX_Y(70, 80);
    settle();
    EXPECT_EQ(frame->getX(), 70);
    EXPECT_EQ(frame->getY(), 80);
    EXPECT_TRUE(contains(serverGeometry("Geometry test"), "Position: 70,80"));
    frame->drop();
}

TEST_F(TkTest, TextsWithTclSpecialsAreShownLiterallyAndNeverRun) {
    // Each text holds a Tcl special: a bracket command, a variable, quotes, unbalanced braces,
    // backslashes, doubled blanks, a leading hash, a semicolon, or nothing; running any of them
    // would set ::pwned.
    const char* texts[] = {
        "[set ::pwned 1]", "$::pwned",    "say \"hi\"", "{open",           "close}",
        "back\\slash \\n", "two  blanks", "#comment",   "; set ::pwned 2", ""};
    auto* frame = create<Frame>(globalZone);
    auto* label =
        static_cast<Label*>(Label::createParent(creationClass(Label::classRecord()), frame));
    auto* button =
        static_cast<Button*>(Button::createParent(creationClass(Button::classRecord()), frame));
    auto* entry =
        static_cast<Entry*>(Entry::createParent(creationClass(Entry::classRecord()), frame));
    auto* canvas =
        static_cast<Canvas*>(Canvas::createParent(creationClass(Canvas::classRecord()), frame));
    for (const char* text : texts) {
        label->setText(text);
        EXPECT_EQ(tcl(nameOf(label) + " cget -text"), text);
        button->setText(text);
        EXPECT_EQ(tcl(nameOf(button) + " cget -text"), text);
        frame->setWindowTitle(text);
        EXPECT_EQ(tcl("wm title " + nameOf(frame)), text);
        entry->setValue(text);
        EXPECT_EQ(std::string(entry->getValue()), text);
        // The call returns the new item's id; the item must hold the text literally and be
        // anchored at its centre.
        std::string item = tkCreateCanvasText(nameOf(canvas).c_str(), 5, 5, text, "fixed", true);
        EXPECT_EQ(tcl(nameOf(canvas) + " itemcget " + item + " -text"), text);
        EXPECT_EQ(tcl(nameOf(canvas) + " itemcget " + item + " -anchor"), "center");
    }
    // Pack options stay separate words, none evaluated; a name made from
    // hostile text is a name, not a command.
    button->packWith("-side left [set ::pwned 3]");
    auto* stray = createBegin<Label>(globalZone);
    // The name is built from bracketed text, and getWindowGeometry then queries Tk under that name
    // on a widget that never ran createEnd; neither may run the bracket.
    stray->setWidgetNameFromParentName("[set ::pwned 4]");
    stray->getWindowGeometry();
    EXPECT_EQ(tcl("info exists ::pwned"), "0");
    frame->drop();
}

TEST_F(TkTest, PackingAndActiveStateReachTk) {
    auto* frame = create<Frame>(globalZone);
    auto make = [&] {
        return static_cast<Button*>(
            Button::createParent(creationClass(Button::classRecord()), frame));
    };
    Button *a = make(), *b = make(), *c = make();
    a->packWith("-side top -padx 5");
    EXPECT_TRUE(contains(tcl("pack info " + nameOf(a)), "-padx 5"))
        << tcl("pack info " + nameOf(a));
    // packFillLeft(true) packs on the left with expand and fill both.
    b->packFillLeft(true);
    EXPECT_TRUE(contains(tcl("pack info " + nameOf(b)), "-expand 1 -fill both"));
    EXPECT_TRUE(contains(tcl("pack info " + nameOf(b)), "-side left"));
    // c must end up before b in the frame's pack order; the two lsearch indices are compared as
    // strings.
    c->packBeforeAndFillLeft_expand(b, false);
    EXPECT_EQ(tcl("lsearch [pack slaves " + nameOf(frame) + "] " + nameOf(c)) <
                  tcl("lsearch [pack slaves " + nameOf(frame) + "] " + nameOf(b)),
              true);
    // packForgetAndExpand leaves c packed again with expand and fill both.
    c->packForgetAndExpand();
    EXPECT_TRUE(contains(tcl("pack info " + nameOf(c)), "-expand 1 -fill both"));
    // setActiveFlag maps to the Tk -state option: false gives disabled, true gives normal.
    a->setActiveFlag(false);
    EXPECT_EQ(tcl(nameOf(a) + " cget -state"), "disabled");
    a->setActiveFlag(true);
    EXPECT_EQ(tcl(nameOf(a) + " cget -state"), "normal");
    frame->drop();
}

TEST_F(TkTest, ClosedWindowNotifiesItsTargetAndIsNotTouchedAgain) {
    auto* recorder = create<Recorder>(globalZone);
    auto* label = create<Label>(globalZone);
    label->enableDestroyNotification_notificationMethod(recorder, MSG("widgetGone:"));
    std::string top = nameOf(label->getTopLevel());
    // Recorder counts each widgetGone: it receives and keeps the last widget passed.
    tcl("destroy " + top); // what closing the window does
    settle();
    EXPECT_EQ(recorder->gone, 1);
    EXPECT_EQ(recorder->lastGone, label);
    EXPECT_TRUE(label->getDestroyedFlag());
    // Dropping a widget whose window is already gone must not run a failing Tk command, so the
    // interpreter's result code stays the same.
    int code = globalTkInterp->code();
    label->drop();
    EXPECT_EQ(globalTkInterp->code(), code);

    // A target dropped first is not sent anything.
    auto* other = create<Label>(globalZone);
    auto* gone = create<Recorder>(globalZone);
    other->enableDestroyNotification_notificationMethod(gone, MSG("widgetGone:"));
    // The target is dropped before the window closes; no message may reach it, and the first
    // recorder's count stays at 1.
    gone->drop();
    tcl("destroy " + nameOf(other->getTopLevel()));
    settle();
    other->drop();
    EXPECT_EQ(recorder->gone, 1);
    recorder->drop();
}

// Tk sends the notification later, past the bridge: a script's request is
// checked when it is made.
TEST_F(TkTest, ADestroyNotificationFromTextIsCheckedAsTheScriptsOwnSend) {
    auto* label = create<Label>(globalZone);
    std::string report;
    // callFromText runs the call as a script would and returns false on refusal, filling report;
    // sending drop to SaveError is refused because that error object is kept for the whole run.
    EXPECT_FALSE(callFromText(
        [&] { label->enableDestroyNotification_notificationMethod(SaveError, MSG("drop")); },
        &report));
    EXPECT_NE(report.find("> enableDestroyNotification: Error_c: drop: Error_c is kept for the "
                          "whole run"),
              std::string::npos)
        << report;
    // Closing the window later must not send the refused drop, so SaveError stays live.
    tcl("destroy " + nameOf(label->getTopLevel()));
    settle();
    EXPECT_TRUE(isLiveObject(SaveError));
    label->drop();
}

TEST_F(TkTest, MisuseIsAClearError) {
    auto* frame = create<Frame>(globalZone);
    auto* label = createBegin<Label>(globalZone);
    // The label is begun but not ended: a second setParent is refused, and setText is refused
    // because no window exists before createEnd.
    label->setParent(frame);
    EXPECT_DEATH(label->setParent(frame), "It is an error to reset a Widget's parent");
    EXPECT_DEATH(label->setText("x"), "Label has no window yet: send createEnd first");
    createEnd(label);
    EXPECT_DEATH(label->unpack(), "NotImplemented");
    EXPECT_DEATH(label->packWith("{unbalanced"), "options are not a Tcl list");
    EXPECT_DEATH(label->packToRight(globalZone), "argument is not a widget");
    auto* entry =
        static_cast<Entry*>(Entry::createParent(creationClass(Entry::classRecord()), frame));
    EXPECT_DEATH(entry->setHeight(20), "an Entry has no settable height");
    EXPECT_DEATH(entry->InputWidget::setValue("x"), "SubclassMustImplement");
    EXPECT_DEATH(frame->copy(), "a widget cannot be copied");
    auto* first = createBegin<Label>(globalZone);
    auto* second = createBegin<Label>(globalZone);
    first->setParent(second);
    // first already has second as parent, so making first the parent of second would form a cycle;
    // createEnd on first is refused because its parent has no window yet.
    EXPECT_DEATH(second->setParent(first), "a widget cannot be its own ancestor");
    EXPECT_DEATH(createEnd(first), "the parent Label has no window yet");
    frame->drop();
}

TEST_F(TkTest, ChildOutlivingItsDroppedParentIsStillSafeToUseAndDrop) {
    auto* frame = create<Frame>(globalZone);
    auto* label =
        static_cast<Label*>(Label::createParent(creationClass(Label::classRecord()), frame));
    frame->drop();
    // Dropping the frame clears the label's parent, so the label becomes its own top level;
    // setText then leaves a Tcl error code of 1 instead of crashing.
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_EQ(label->getTopLevel(), label);
    label->setText("gone"); // a Tcl error at most: the window went with the frame
    EXPECT_EQ(globalTkInterp->code(), 1);
    label->drop();
}

} // namespace
