#include "tkwidgets/ArchivedGeometryWidget.h"

#include <tk.h>

#include <cstring>
#include <string>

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

void ArchivedGeometryWidget::setWindowGeometryRecordName(const char* name) {
    // Copied: a script's word is gone once its command returns.
    Zone_c* zone = getZone();
    if (windowGeometryRecordName) zone->free(windowGeometryRecordName);
    windowGeometryRecordName = nullptr;
    if (!name) return;
    size_t n = std::strlen(name) + 1;
    windowGeometryRecordName = static_cast<char*>(zone->alloc(n));
    std::memcpy(windowGeometryRecordName, name, n);
}

void ArchivedGeometryWidget::setSaveSizeFlag(bool flag) {
    saveSizeFlag = flag;
}

id ArchivedGeometryWidget::createEnd() {
    Widget::createEnd();
    registerAndLoad();
    return this;
}

WindowGeometryRecord* ArchivedGeometryWidget::loadWindowGeometryRecord() {
    if (!windowGeometryRecordName) return nullptr;
    return nullptr; // the archiver's getObject: goes here
}

void ArchivedGeometryWidget::registerAndLoad() {
    if (!tk()) return;
    WindowGeometryRecord* record = loadWindowGeometryRecord();

    // Window managers and the option database tell programs and modes apart
    // by the top-level's class, and windows by their record name.
    Tk_Window window = getTopLevel()->tkWindow();
    while (window && !Tk_IsTopLevel(window))
        window = Tk_Parent(window);
    if (window) {
        if (windowGeometryRecordName && *windowGeometryRecordName)
            reinterpret_cast<Tk_FakeWin*>(window)->nameUid = Tk_GetUid(windowGeometryRecordName);
        const char* app = arguments ? arguments->getAppName() : nullptr;
        const char* mode = arguments ? arguments->getAppModeString() : nullptr;
        std::string windowClass =
            std::string("Cohort-") + (app ? app : "") + "-" + (mode ? mode : "");
        Tk_SetClass(window, Tk_GetUid(windowClass.c_str()));
    }

    if (record) {
        if (record->getSizeFlag()) setWidth_Height(record->getWidth(), record->getHeight());
        if (record->getPositionFlag()) setX_Y(record->getX(), record->getY());
    }
}

void ArchivedGeometryWidget::updateArchiver(id) {
    if (!windowGeometryRecordName) return;
}

void ArchivedGeometryWidget::drop() {
    if (windowGeometryRecordName) getZone()->free(windowGeometryRecordName);
    windowGeometryRecordName = nullptr;
    Widget::drop();
}

} // namespace cohort
