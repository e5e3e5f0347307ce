// Widget: a toolkit object that owns one Tk window, named by its widget name
// (a Tk path name built from the parent's name and the object's identity).
// Operations format a Tcl command from a fixed template and evaluate it in
// globalTkInterp; every text substituted into a template is quoted as one
// Tcl word, so names, titles and texts are shown, never run.
//
// A widget made without a parent gets a shell frame: a top-level Frame of
// its own, dropped with it. Widgets exist only while Tk runs: in batch mode
// (or before Tk is up) creating one is refused with an error.
#pragma once

#include <string>

#include "defobj/Create.h"
#include "defobj/Sel.h"
#include "defobj/Symbol.h"

typedef struct Tk_Window_* Tk_Window;
union _XEvent;

namespace cohort {

class TkInterp;

class Widget : public CreateDrop {
    COHORT_CLASS(Widget, CreateDrop)

    Widget* parent = nullptr;
    char* widgetName = nullptr; // in the widget's zone
    id destroyNotificationTarget = nullptr;
    Sel destroyNotificationMethod = nullptr;
    bool destroyedFlag = false;
    bool shellFrameFlag = false;
    // Not reflected: the window whose destruction is watched, and the
    // notice that the notification's target is dropped.
    Tk_Window watchedWindow = nullptr;
    RefRecord* targetRef = nullptr;
    RefRecord* parentRef = nullptr; // the notice that the parent is dropped

    // ---- Creating -------------------------------------------------------------
    static id createParent(Class* self, id aParent);
    void setParent(id aParent);
    id createEnd() override;

    // ---- Names ----------------------------------------------------------------
    // A name for a child of aWidget: its name, ".w" and the receiver's
    // identity. Scripts get the text; it is valid until the next call.
    const char* makeWidgetNameFor(id aWidget);
    std::string childNameFor(const char* parentName) const;
    void setWidgetNameFromParent(id aWidget);
    void setWidgetNameFromParentName(const char* parentName);
    const char* getWidgetName() const { return widgetName; }
    Widget* getParent() const { return parent; }
    Widget* getTopLevel();

    // ---- Geometry -------------------------------------------------------------
    // width "x" height "+" x "+" y of the top-level window (valid until the
    // next command).
    const char* getWindowGeometry();
    unsigned getWidth();
    unsigned getHeight();
    int getX();
    int getY();
    void setWindowGeometry(const char* geometry);
    virtual void setWidth(unsigned width);
    virtual void setHeight(unsigned height);
    virtual void setWidth_Height(unsigned width, unsigned height);
    void setX_Y(int x, int y);
    void setWindowTitle(const char* title);

    // ---- Packing --------------------------------------------------------------
    void pack();
    // The caller's pack options, a Tcl list of words.
    void packWith(const char* options);
    void packToRight(id other);
    void packBeforeAndFillLeft_expand(id other, bool expand);
    void packFillLeft(bool expand);
    void packFill();
    void packForgetAndExpand();
    void unpack();

    void setActiveFlag(bool active);

    // ---- Destruction ----------------------------------------------------------
    // When Tk destroys the window, target is sent `message` with the widget.
    void enableDestroyNotification_notificationMethod(id target, Sel message);
    void disableDestroyNotification();
    bool getDestroyedFlag() const { return destroyedFlag; }
    void drop() override;

    // A widget's window is its own: no copies.
    id copy() override;
    id shallowCopy() override;
    id deepCopy() override;

    // The Tk window of the widget, or null.
    Tk_Window tkWindow() const;
    // The widget name as one quoted Tcl word.
    std::string word() const;

  protected:
    // The running Tk interpreter; an error when Tk is not running or the
    // widget has not been created.
    TkInterp* tk() const;
    // The widget name of the top-level widget, quoted.
    std::string topWord();
    // Parses field `index` of the window geometry.
    long geometryField(int index);
    // The Tk part of Widget's createEnd, for subclasses that name themselves.
    void finishCreating();
    // Raises CreateUsage when this widget is being customized: a copy would
    // share its window and everything it owns.
    void refuseCustomizing();

  private:
    static void structureEvent(void* widget, ::_XEvent* event);
    static void targetDropped(id target, id, void* widget);
    static void parentDropped(id parent, id, void* widget);
    void adoptParent(Widget* aParent);
};

// The running Tk interpreter, or an error that says widgets need Tk.
TkInterp* requireTk();

// aWidget as a Widget; an InvalidArgument error when it is something else.
Widget* asWidget(id aWidget, const char* message);

} // namespace cohort
