// Window geometry kept between runs: the record's archive forms and their
// errors, a widget storing its geometry in the archiver and taking it back,
// and a saved archive restoring a window in the next run.
#include "ArchiveTestSupport.h"
#include "TkTestSupport.h"
#include "archive/Archiver.h"
#include "tkwidgets/Frame.h"
#include "tkwidgets/WindowGeometryRecord.h"

using namespace cohort;
using namespace cohort::test;

namespace {

// Builds a WindowGeometryRecord from archive text, where `parts` holds its keyword arguments.
WindowGeometryRecord* record(const std::string& parts) {
    return static_cast<WindowGeometryRecord*>(
        buildText(globalZone, "(make-instance 'WindowGeometryRecord " + parts + ")"));
}

TEST(WindowGeometryRecordTest, WritesOnlyThePartsItHasAndReadsThemBack) {
    // Each case sets size, position, both or neither. The written text must be the same whatever
    // writeObject's flag is, and a record built back from it must carry the same flags and write
    // the same text again.
    struct Case {
        bool size, position;
        const char* text;
    } cases[] = {
        {true, true,
         "(make-instance 'WindowGeometryRecord  #:size '(400 300) #:position '(10 -20))"},
        {false, true, "(make-instance 'WindowGeometryRecord  #:position '(10 -20))"},
        {true, false, "(make-instance 'WindowGeometryRecord  #:size '(400 300))"},
        {false, false, "(make-instance 'WindowGeometryRecord )"},
    };
    ensureFoundation();
    for (const Case& c : cases) {
        auto* r = create<WindowGeometryRecord>(globalZone);
        if (c.size) r->setWidth_Height(400, 300);
        if (c.position) r->setX_Y(10, -20);
        EXPECT_EQ(writeObject(r, false), c.text);
        EXPECT_EQ(writeObject(r, true), c.text);
        auto* back = static_cast<WindowGeometryRecord*>(buildText(globalZone, c.text));
        EXPECT_EQ(back->getSizeFlag(), c.size);
        EXPECT_EQ(back->getPositionFlag(), c.position);
        EXPECT_EQ(writeObject(back, false), c.text);
        r->drop();
        back->drop();
    }
    // Keywords may come in any order; here position comes before size.
    WindowGeometryRecord* read = record("#:position '(-5 7) #:size '(640 480)");
    EXPECT_EQ(read->getX(), -5);
    EXPECT_EQ(read->getY(), 7);
    EXPECT_EQ(read->getWidth(), 640u);
    EXPECT_EQ(read->getHeight(), 480u);
}

TEST(WindowGeometryRecordTest, MalformedRecordsStopAtTheFirstBadElement) {
    ensureFoundation();
    struct Case {
        const char *parts, *message;
    } cases[] = {
        {"7", "String expected \\(ArchiverValue"},
        {"#:colour '(1 2)", "Unknown keyword: `colour'"},
        {"#:size '(1.5 2)", "Object is not an integer \\(ArchiverValue"},
        {"#:size '(wide 2)", "Object is not a ArchiverValue \\(String"},
        {"#:position '(1 2 3)", "position: expected a list of two integers"},
        {"#:size 5", "size: expected a list of two integers"},
        {"#:size", "size: expected a list of two integers \\(nil\\)"},
        {"#:size '(-1 2)", "width and height must not be negative"},
    };
    // Each malformed text must stop the process with a WindowGeometryRecordError whose message
    // names the first bad element. The pattern (.|\n)* lets that message sit on a later line.
    for (const Case& c : cases)
        EXPECT_DEATH(record(c.parts), std::string("WindowGeometryRecordError(.|\n)*") + c.message)
            << c.parts;
}

TEST_F(TkTest, WidgetStoresItsGeometryAndTakesItBack) {
    auto* sized = createBegin<Frame>(globalZone);
    // The record name also becomes the window's Tk name, as the winfo check below shows.
    sized->setWindowGeometryRecordName("sizedWindow");
    // Only this frame saves its size. The other frame's archived text holds its position alone.
    sized->setSaveSizeFlag(true);
    createEnd(sized);
    EXPECT_EQ(tcl("winfo name " + nameOf(sized)), "sizedWindow");
    auto* placed = createBegin<Frame>(globalZone);
    placed->setWindowGeometryRecordName("placedWindow");
    createEnd(placed);
    sized->setWindowGeometry("300x200+40+50");
    placed->setWindowGeometry("120x80+400+60");
    // settle lets Tk apply both geometries before updateArchiver asks the live widgets to store
    // them.
    settle();
    archiver->updateArchiver();
    auto* s = static_cast<WindowGeometryRecord*>(archiver->getObject("sizedWindow"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(writeObject(s, false),
              "(make-instance 'WindowGeometryRecord  #:size '(300 200) #:position '(40 50))");
    auto* p = static_cast<WindowGeometryRecord*>(archiver->getObject("placedWindow"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(writeObject(p, false), "(make-instance 'WindowGeometryRecord  #:position '(400 60))");
    sized->drop();
    placed->drop();

    // A record with a position only moves the window and leaves its size.
    auto* again = createBegin<Frame>(globalZone);
    // Reuses the record that holds only the position 400,60.
    again->setWindowGeometryRecordName("placedWindow");
    createEnd(again);
    settle();
    EXPECT_EQ(again->getX(), 400);
    EXPECT_EQ(again->getY(), 60);
    // A width other than 120 shows that the stored size was not applied.
    EXPECT_NE(again->getWidth(), 120u);
    // One with a size sets it.
    auto* resized = createBegin<Frame>(globalZone);
    resized->setWindowGeometryRecordName("sizedWindow");
    createEnd(resized);
    // The size from the record shows up as the frame's -width and -height options.
    EXPECT_EQ(tcl(nameOf(resized) + " cget -width"), "300");
    EXPECT_EQ(tcl(nameOf(resized) + " cget -height"), "200");
    again->drop();
    resized->drop();
    // Dropped widgets are no longer asked to store themselves.
    archiver->updateArchiver();
}

// Runs two separate wish processes with HOME pointed at a temporary directory. The first saves
// .cohortArchiver there, and the second reads it back at start-up.
TEST(WindowGeometryRunsTest, SavedGeometryRestoresTheWindowInTheNextRun) {
    TempDir home;
    std::string first = scriptFile("first.tcl", R"(
set f [Frame createBegin: globalZone]
$f setWindowGeometryRecordName: mainWindow
$f setSaveSizeFlag: 1
set f [$f createEnd]
$f setWindowGeometry: 250x150+33+44
update
archiver save
exit 0
)");
    std::string second = scriptFile("second.tcl", R"(
set f [Frame createBegin: globalZone]
$f setWindowGeometryRecordName: mainWindow
set f [$f createEnd]
update
puts "[$f getX] [$f getY] [[$f getWidgetName] cget -width]"
exit 0
)");
    // runCommand puts COHORT_INHIBIT_ARCHIVER_LOAD=1 in front of the command, and env -u removes
    // it again, so both children use the archive in the temporary HOME.
    std::string env = "env -u COHORT_INHIBIT_ARCHIVER_LOAD HOME=" + home.path() + " ";
    Outcome saved = runCommand(env + COHORT_WISH + " " + first);
    ASSERT_EQ(saved.status, 0) << saved.err;
    // The saved archive must hold the record under its name, with both size and position, since
    // setSaveSizeFlag was given 1.
    std::string file = readFile(home.file(".cohortArchiver"));
    EXPECT_NE(file.find("(cons 'mainWindow\n          (make-instance 'WindowGeometryRecord  "
                        "#:size '(250 150) #:position '(33 44)))"),
              std::string::npos)
        << file;
    Outcome restored = runCommand(env + COHORT_WISH + " " + second);
    EXPECT_EQ(restored.status, 0) << restored.err;
    // The second run prints x, y and width: 33 44 250, where the width 250 comes from the saved
    // size.
    EXPECT_EQ(restored.out, "33 44 250\n");
}

} // namespace
