/*
 * Extends the model container with a control panel and an action cache. The calls must come in
 * order. buildObjects makes both objects, and activateIn activates the container and gives the
 * cache its schedule context. go then hands the activity to the control panel and returns only
 * when that loop ends. drop releases the cache, the panel and the copied base name before the base
 * drop.
 */
#include "simtoolsgui/GUICohort.h"

#include <cstring>

#include "activity/Activity.h"
#include "activity/CohortActivity.h"
#include "defobj/ClassBuilder.h"
#include "defobj/Zone.h"
#include "simtoolsgui/ActionCache.h"
#include "simtoolsgui/ControlPanel.h"
#include "simtoolsgui/ZoneText.h"

namespace cohort {

COHORT_DEFINE_CLASS(GUICohort) {
    c.creating();
    c.method<&GUICohort::setWindowGeometryRecordName>("setWindowGeometryRecordName:").nilOk();
    c.using_();
    c.method<&GUICohort::setWindowGeometryRecordNameForComponent_widget>(
        "setWindowGeometryRecordNameForComponent:widget:");
    c.method<&GUICohort::buildObjects>("buildObjects");
    c.method<&GUICohort::activateIn>("activateIn:").nilOk();
    c.method<&GUICohort::go>("go");
    c.method<&GUICohort::getControlPanel>("getControlPanel");
    c.method<&GUICohort::getActionCache>("getActionCache");
    c.method<&GUICohort::drop>("drop");
    c.readOnlyIvars(); // made by buildObjects; our own copy of the name
    c.ivar<&GUICohort::controlPanel>("controlPanel");
    c.ivar<&GUICohort::actionCache>("actionCache");
    c.ivar<&GUICohort::baseWindowGeometryRecordName>("baseWindowGeometryRecordName");
}

void GUICohort::setWindowGeometryRecordName(const char* name) {
    // Replaces the held copy in the object's zone; drop passes null to clear it.
    baseWindowGeometryRecordName = replaceZoneText(getZone(), baseWindowGeometryRecordName, name);
}

void GUICohort::setWindowGeometryRecordNameForComponent_widget(const char* name, id widget) {
    // Without a base name set first, the widget gets no record name.
    nameComponentRecord(baseWindowGeometryRecordName, name, widget);
}

id GUICohort::buildObjects() {
    Cohort::buildObjects();
    // Built once: a second call would leave the first window without owner.
    if (controlPanel) return this;
    controlPanel = cohort::create<ControlPanel>(getZone());
    auto* cache = cohort::createBegin<ActionCache>(getZone());
    // Named while the cache is still being created, since a widget only takes a record name then;
    // a base "world" would give it "world-actionCache".
    setWindowGeometryRecordNameForComponent_widget("actionCache", cache);
    // The cache gets its panel before its createEnd.
    cache->setControlPanel(controlPanel);
    actionCache = cohort::createEnd(cache);
    return this;
}

Activity_c* GUICohort::activateIn(id context) {
    if (!actionCache)
        RAISE(InvalidCombination, "> activateIn: of a GUI container needs buildObjects first\n");
    Cohort::activateIn(context);
    // Set after the base activation, so the cache schedules in this container's activity.
    actionCache->setScheduleContext(this);
    return getActivity();
}

id GUICohort::go() {
    if (!controlPanel || !getActivity())
        RAISE(InvalidCombination, "> go needs buildObjects and activateIn: first\n");
    // Blocks until the control panel's loop ends.
    controlPanel->startInActivity(getActivity());
    return this;
}

void GUICohort::drop() {
    if (actionCache) actionCache->drop();
    actionCache = nullptr;
    // The panel's drop raises while it still drives a run, so this must not run from inside go's
    // run.
    if (controlPanel) controlPanel->drop();
    controlPanel = nullptr;
    setWindowGeometryRecordName(nullptr);
    Cohort::drop();
}

} // namespace cohort
