// ClassDisplayWidget: one class's panel in a complete probe display: a
// title row (class name, hide and superclass buttons), the class's own
// variables as rows of name and value, and its own methods below. It acts
// as a widget (a Tk frame under its parent) without being one.
#pragma once

#include <cstdint>

#include "objectbase/CohortObject.h"

namespace cohort {

class ClassDisplayHideButton;
class ClassDisplayLabel;
class CompleteProbeDisplay;
class Frame;
class ProbeMap;
class SuperButton;
class Widget;

class ClassDisplayWidget : public CohortObject {
    COHORT_CLASS(ClassDisplayWidget, CohortObject)

    id probedObject = nullptr;
    Class* theClass = nullptr;
    ClassDisplayLabel* myTitle = nullptr;
    ProbeMap* probeMap = nullptr; // our own
    Frame* leftFrame = nullptr;
    Frame* rightFrame = nullptr;
    Frame* middleFrame = nullptr;
    Frame* bottomFrame = nullptr;
    ClassDisplayHideButton* hideB = nullptr;
    SuperButton* superB = nullptr;
    Frame* topRow = nullptr;
    int numberOfProbes = 0;
    int maxLabelWidth = 0;
    ClassDisplayWidget* mySuperclass = nullptr;
    ClassDisplayWidget* mySubclass = nullptr;
    CompleteProbeDisplay* owner = nullptr;
    const char* widgetName = nullptr; // the panel frame's
    Widget* parent = nullptr;
    // Not reflected: the panel's frame and its rows.
    Frame* frame = nullptr;
    CohortObject** widgets = nullptr;
    int rowCount = 0;
    uint64_t objectIdentity = 0;

    // ---- Creating ---------------------------------------------------------
    // Each refused once the panel is made: its rows, buttons and links are
    // those of what it was made with.
    void setOwner(CompleteProbeDisplay* aDisplay);
    void setMySuperclass(ClassDisplayWidget* aPanel);
    void setProbedObject(id anObject);
    void setMaxLabelWidth(int width) { maxLabelWidth = width; }
    void setClassToDisplay(Class* aClass);
    void setParent(Widget* aWidget);
    id createEnd() override;

    // ---- Using ------------------------------------------------------------
    // The panel below (made after this one): its hide button comes back here.
    void setMySubclass(ClassDisplayWidget* aPanel);
    const char* getWidgetName() const { return widgetName; }
    Widget* getTopLevel();
    void pack();
    id getProbedObject() const { return probedObject; }
    ProbeMap* getProbeMap() const { return probeMap; }
    void armSuperButton();
    void update();
    const char* package(const char* widgetName);
    const char* getId(const char* widgetName);
    void drop() override;

  private:
    bool refusedAfterCreation(const char* what);
    bool objectAlive() const;
};

} // namespace cohort
