// VarProbeWidget: the row of one variable in a probe display, a name label
// and a value field. Return in the field stores its text through the
// VarProbe (which parses it and refuses what does not scan); the row then
// shows the stored value again. An object variable opens its object on
// right-click and takes objects dropped on it.
#pragma once

#include <cstdint>

#include "objectbase/CohortObject.h"

namespace cohort {

class Frame;
class VarProbe;
class VarProbeEntry;
class VarProbeLabel;
class Widget;

class VarProbeWidget : public CohortObject {
    COHORT_CLASS(VarProbeWidget, CohortObject)

    id myObject = nullptr;
    VarProbe* myProbe = nullptr;
    Frame* myLeft = nullptr;
    Frame* myRight = nullptr;
    VarProbeLabel* myLabel = nullptr;
    int maxLabelWidth = 0;
    bool interactiveFlag = false;
    VarProbeEntry* myEntry = nullptr;
    Widget* parent = nullptr;
    // Not reflected: who the object and the probe were when given.
    uint64_t objectIdentity = 0;
    uint64_t probeIdentity = 0;

    // ---- Creating ---------------------------------------------------------
    void setObject(id anObject);
    void setProbe(VarProbe* aProbe);
    void setMyLeft(Frame* aFrame) { myLeft = aFrame; }
    void setMyRight(Frame* aFrame) { myRight = aFrame; }
    void setMaxLabelWidth(int width) { maxLabelWidth = width; }
    void setParent(Widget* aWidget) { parent = aWidget; }
    id createEnd() override;

    // ---- Using ------------------------------------------------------------
    void pack();
    void update();
    // Tk callbacks (the argument is the field's widget name).
    void setVariableValue(const char* widgetName);
    void Spawn(const char* widgetName);
    void idReceive(const char* widgetName);
    const char* package(const char* widgetName);
    const char* getId(const char* widgetName);
    void drop() override;

    // Whether the object and the probe are still the ones given.
    bool alive() const;

  private:
    void show(const char* text);
};

} // namespace cohort
