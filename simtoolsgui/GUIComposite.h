// GUIComposite: an object made of several widgets, which names their window
// geometry records after its own base name ("base-component") and passes
// destroy notification on to each of them.
#pragma once

#include "defobj/Sel.h"
#include "objectbase/CohortObject.h"

namespace cohort {

class Map_c;
class Widget;

class GUIComposite : public CohortObject {
    COHORT_CLASS(GUIComposite, CohortObject)

    char* baseWindowGeometryRecordName = nullptr; // our own copy, or null
    Map_c* componentList = nullptr;               // component name (our copy) -> widget

    id createEnd() override;
    void setWindowGeometryRecordName(const char* name);
    const char* getWindowGeometryRecordName() const { return baseWindowGeometryRecordName; }
    // Records the widget under `name` and, while it is being created, gives
    // it the record name base "-" name (none without a base). Components
    // are widgets: a composite never holds another (or itself).
    void setWindowGeometryRecordNameForComponent_widget(const char* name, Widget* widget);
    // The widget recorded under `name`, or nil.
    id getComponent(const char* name);
    void enableDestroyNotification_notificationMethod(id target, Sel message);
    void disableDestroyNotification();

    void drop() override;

  protected:
    // Sends `message` with up to two arguments to every recorded widget.
    void forEachComponent(Sel message, id a, id b);
};

// Gives `widget` the record name base "-" name when base is set and the
// widget still takes one; shared by the composites and GUI containers.
void nameComponentRecord(const char* base, const char* name, id widget);

} // namespace cohort
