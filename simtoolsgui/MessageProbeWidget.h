// MessageProbeWidget: the row of one method in a probe display: a button
// named after the message's first keyword, a field per argument (after
// its keyword) and a read-only result field. Pressing the button parses
// the typed arguments through the MessageProbe, calls the method, shows
// the result and refreshes every open display. Object arguments are set
// by dropping objects on their fields; object results open on right-click.
#pragma once

#include <cstdint>

#include "objectbase/CohortObject.h"

namespace cohort {

class Button;
class Frame;
class MessageProbe;
class MessageProbeEntry;
class Widget;

class MessageProbeWidget : public CohortObject {
    COHORT_CLASS(MessageProbeWidget, CohortObject)

    id myObject = nullptr;
    int argCount = 0; // widgets after the button: a keyword label and a field per argument
    MessageProbe* myProbe = nullptr;
    MessageProbeEntry* resultMessageProbeEntry = nullptr;
    int maxReturnWidth = 0;
    char resultType = 'v';
    id resultObject = nullptr;
    Widget* parent = nullptr;
    const char* widgetName = nullptr; // the row frame's
    // Not reflected: the parts, in the row's zone.
    Frame* frame = nullptr;
    Widget** myWidgets = nullptr; // the button, then label and field per argument
    bool* objWindows = nullptr;   // per argument: an object field
    uint64_t objectIdentity = 0;
    uint64_t probeIdentity = 0;
    uint64_t resultIdentity = 0;

    // ---- Creating ---------------------------------------------------------
    void setObject(id anObject);
    void setProbe(MessageProbe* aProbe);
    void setMaxReturnWidth(int width) { maxReturnWidth = width; }
    void setParent(Widget* aWidget) { parent = aWidget; }
    id createEnd() override;

    // ---- Using ------------------------------------------------------------
    const char* getWidgetName() const { return widgetName; }
    void pack();
    void dynamic();
    void update() {} // results change only when called
    // Tk callbacks (the first argument is the field's widget name).
    void Spawn(const char* widgetName);
    void argSpawn_arg(const char* widgetName, int arg);
    void idReceive_arg(const char* widgetName, int arg);
    const char* package(const char* widgetName);
    const char* package_arg(const char* widgetName, int arg);
    const char* getId(const char* widgetName);
    const char* getId_arg(const char* widgetName, int arg);
    void drop() override;

    bool alive() const;
    // The text a result is shown as (empty for types without a form).
    static std::string resultText(const TypedValue& result);

  private:
    int argumentCount() const { return argCount / 2; }
    MessageProbeEntry* argumentField(int arg) const;
    // The live object argument `arg` holds, or nil.
    id argumentObject(int arg) const;
    bool validArgument(int arg, const char* message) const;
    void showIn(MessageProbeEntry* field, const char* text);
};

} // namespace cohort
