// ArchivedGeometryWidget: a widget whose top-level window keeps its position
// (and, when asked, its size) between runs in a WindowGeometryRecord stored
// in the application archiver under the widget's record name. Its top-level
// window's class tells programs and modes apart ("Cohort-" app "-" mode).
#pragma once

#include "tkwidgets/Widget.h"

namespace cohort {

class WindowGeometryRecord;

class ArchivedGeometryWidget : public Widget {
    COHORT_CLASS(ArchivedGeometryWidget, Widget)

    char* windowGeometryRecordName = nullptr; // our own copy, in the widget's zone
    bool saveSizeFlag = false;

    void setWindowGeometryRecordName(const char* name);
    void setSaveSizeFlag(bool flag);
    id createEnd() override;

    // Registers with the archiver, names the top-level window's class and
    // applies the archived record, if any.
    void registerAndLoad();
    // The archived record under the record name, or nil.
    WindowGeometryRecord* loadWindowGeometryRecord();
    // Stores the window's position (and size when saveSizeFlag is set).
    void updateArchiver(id anArchiver);
    void drop() override;
};

} // namespace cohort
