// GUICohort: the model container observers derive from. It builds the
// control panel and the action cache, activates the cache's schedule first
// in itself (so queued presses are delivered before anything else of a time
// step), and its go hands the run to the control panel.
#pragma once

#include "objectbase/Cohort.h"

namespace cohort {

class ActionCache;
class ControlPanel;

class GUICohort : public Cohort {
    COHORT_CLASS(GUICohort, Cohort)

    ControlPanel* controlPanel = nullptr;
    ActionCache* actionCache = nullptr;
    char* baseWindowGeometryRecordName = nullptr; // our own copy, or null

    void setWindowGeometryRecordName(const char* name);
    // Gives the widget (still being created) the record name base "-" name,
    // none without a base.
    void setWindowGeometryRecordNameForComponent_widget(const char* name, id widget);

    id buildObjects() override;
    Activity_c* activateIn(id context) override;
    // Runs the program under the control panel; returns when the user quits.
    id go();

    ControlPanel* getControlPanel() const { return controlPanel; }
    ActionCache* getActionCache() const { return actionCache; }

    void drop() override;
};

} // namespace cohort
