/*
 * Keeps a top-level window's position, and its size when saveSizeFlag is set, across runs through
 * an archiver. At createEnd the widget registers with the archiver, looks up a
 * WindowGeometryRecord under its record name, renames and classes its top-level window, and
 * applies the stored geometry. At each save the archiver calls updateArchiver:, which writes the
 * current geometry into a record kept in the archiver's zone. The record name must be set before
 * createEnd for the load to find it, and drop unregisters the widget and frees its copy of the
 * name.
 */
#include "tkwidgets/ArchivedGeometryWidget.h"

#include <tk.h>

#include <cstring>
#include <string>

#include "archive/Archiver.h"
#include "defobj/Arguments.h"
#include "defobj/ClassBuilder.h"
#include "defobj/Zone.h"
#include "tkwidgets/TkInterp.h"
#include "tkwidgets/WindowGeometryRecord.h"

namespace cohort {

COHORT_DEFINE_CLASS(ArchivedGeometryWidget) {
    c.creating();
    c.method<&ArchivedGeometryWidget::setWindowGeometryRecordName>("setWindowGeometryRecordName:");
    c.method<&ArchivedGeometryWidget::setSaveSizeFlag>("setSaveSizeFlag:");
    c.method<&ArchivedGeometryWidget::createEnd>("createEnd");
    c.using_();
    c.method<&ArchivedGeometryWidget::registerAndLoad>("registerAndLoad");
    c.method<&ArchivedGeometryWidget::loadWindowGeometryRecord>("loadWindowGeometryRecord");
    c.method<&ArchivedGeometryWidget::updateArchiver>("updateArchiver:");
    c.method<&ArchivedGeometryWidget::drop>("drop");
    c.ivar<&ArchivedGeometryWidget::windowGeometryRecordName>("windowGeometryRecordName");
    c.ivar<&ArchivedGeometryWidget::saveSizeFlag>("saveSizeFlag");
}

// Frees any earlier copy first; a null name leaves no record name, so both loading and saving are
// then skipped.
void ArchivedGeometryWidget::setWindowGeometryRecordName(const char* name) {
    // Copied: a script's word is gone once its command returns.
    Zone_c* zone = getZone();
    if (windowGeometryRecordName) zone->free(windowGeometryRecordName);
    windowGeometryRecordName = nullptr;
    if (!name) return;
    // The length includes the terminating NUL, so "abc" takes 4 bytes and the memcpy copies the
    // terminator too.
    size_t n = std::strlen(name) + 1;
    windowGeometryRecordName = static_cast<char*>(zone->alloc(n));
    std::memcpy(windowGeometryRecordName, name, n);
}

void ArchivedGeometryWidget::setSaveSizeFlag(bool flag) {
    saveSizeFlag = flag;
}

// The base widget is created first so that registerAndLoad has a top-level window to name and
// resize.
id ArchivedGeometryWidget::createEnd() {
    Widget::createEnd();
    registerAndLoad();
    return this;
}

WindowGeometryRecord* ArchivedGeometryWidget::loadWindowGeometryRecord() {
    // With no name or no archiver the widget simply keeps its default geometry.
    if (!windowGeometryRecordName || !archiver) return nullptr;
    // Something else stored under the name is no record of ours.
    return dynamic_cast<WindowGeometryRecord*>(archiver->getObject(windowGeometryRecordName));
}

void ArchivedGeometryWidget::registerAndLoad() {
    // Without a Tk interpreter there is no window to set up, and the widget does not register
    // either.
    if (!tk()) return;
    if (archiver) archiver->registerClient(this); // asked to store itself at each save
    WindowGeometryRecord* record = loadWindowGeometryRecord();

    // Window managers and the option database tell programs and modes apart
    // by the top-level's class, and windows by their record name.
    Tk_Window window = getTopLevel()->tkWindow();
    // Climbs parents until a window marked top-level is found; if none is, naming and classing are
    // skipped.
    while (window && !Tk_IsTopLevel(window))
        window = Tk_Parent(window);
    if (window) {
        // An empty name is skipped as well as a null one, leaving Tk's own name in place.
        if (windowGeometryRecordName && *windowGeometryRecordName)
            reinterpret_cast<Tk_FakeWin*>(window)->nameUid = Tk_GetUid(windowGeometryRecordName);
        const char* app = arguments ? arguments->getAppName() : nullptr;
        const char* mode = arguments ? arguments->getAppModeString() : nullptr;
        // Missing pieces become empty: app "a" with mode "b" gives "Cohort-a-b", and neither gives
        // "Cohort--".
        std::string windowClass =
            std::string("Cohort-") + (app ? app : "") + "-" + (mode ? mode : "");
        Tk_SetClass(window, Tk_GetUid(windowClass.c_str()));
    }

    if (record) {
        // Each flag is applied on its own, so a record saved without a size restores only the
        // position.
        if (record->getSizeFlag()) setWidth_Height(record->getWidth(), record->getHeight());
        if (record->getPositionFlag()) setX_Y(record->getX(), record->getY());
    }
}

void ArchivedGeometryWidget::updateArchiver(id anArchiver) {
    // Anything that is not an Archiver_c raises InvalidArgument and nothing is stored.
    auto* into = dynamic_cast<Archiver_c*>(anArchiver);
    if (!into) {
        RAISE(InvalidArgument, "> updateArchiver: argument is not an archiver (%s)\n",
              anArchiver ? anArchiver->name() : "nil");
        return;
    }
    // A window already gone has no geometry to keep: its record stays.
    if (!windowGeometryRecordName || !tkWindow()) return;
    auto* record = dynamic_cast<WindowGeometryRecord*>(into->getObject(windowGeometryRecordName));
    // In the archiver's zone: the record outlives the widget there.
    if (!record) record = ::cohort::create<WindowGeometryRecord>(into->getZone());
    // The position is always written; without saveSizeFlag an existing record keeps whatever size
    // it held before.
    if (saveSizeFlag) record->setWidth_Height(getWidth(), getHeight());
    record->setX_Y(getX(), getY());
    // Stored back under the same name whether the record was found or newly made.
    into->putShallow_object(windowGeometryRecordName, record);
}

void ArchivedGeometryWidget::drop() {
    // Unregistering first means later saves no longer call updateArchiver: on this widget.
    if (archiver) archiver->unregisterClient(this);
    if (windowGeometryRecordName) getZone()->free(windowGeometryRecordName);
    windowGeometryRecordName = nullptr;
    Widget::drop();
}

} // namespace cohort
