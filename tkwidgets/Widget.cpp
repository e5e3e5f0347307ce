/*
 * A base class for objects that each own one Tk window. During creation a parent may be set once.
 * createEnd needs Tk; it makes a shell Frame as the parent when none was set, then names the
 * window from the parent's path and the object's address. Afterwards every Tk command goes through
 * tk(), which insists on that name. The parent and the destroy-notification target are held
 * through addRef callbacks, which clear the pointers when those objects are dropped. Tk's
 * DestroyNotify sets destroyedFlag and sends the notification. drop removes the handler, destroys
 * a root window, drops a shell frame and frees the name.
 */
#include "tkwidgets/Widget.h"

#include <tk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "defobj/ClassBuilder.h"
#include "defobj/TextCall.h"
#include "defobj/Zone.h"
#include "tkwidgets/Frame.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"
#include "tkwidgets/widgetLayerInit.h"

namespace cohort {

// Methods before c.creating() are class methods. Those between creating and using_ are
// creation-phase messages, and the rest are for created widgets.
COHORT_DEFINE_CLASS(Widget) {
    c.classMethod<&Widget::createParent>("createParent:");
    c.creating();
    c.method<&Widget::setParent>("setParent:");
    c.method<&Widget::createEnd>("createEnd");
    c.using_();
    c.method<&Widget::makeWidgetNameFor>("makeWidgetNameFor:");
    c.method<&Widget::setWidgetNameFromParent>("setWidgetNameFromParent:");
    c.method<&Widget::setWidgetNameFromParentName>("setWidgetNameFromParentName:");
    c.method<&Widget::getWidgetName>("getWidgetName");
    c.method<&Widget::getParent>("getParent");
    c.method<&Widget::getTopLevel>("getTopLevel");
    c.method<&Widget::getWindowGeometry>("getWindowGeometry");
    c.method<&Widget::getWidth>("getWidth");
    c.method<&Widget::getHeight>("getHeight");
    c.method<&Widget::getX>("getX");
    c.method<&Widget::getY>("getY");
    c.method<&Widget::setWindowGeometry>("setWindowGeometry:");
    c.method<&Widget::setWidth>("setWidth:");
    c.method<&Widget::setHeight>("setHeight:");
    c.method<&Widget::setWidth_Height>("setWidth:Height:");
    c.method<&Widget::setX_Y>("setX:Y:");
    c.method<&Widget::setWindowTitle>("setWindowTitle:");
    c.method<&Widget::pack>("pack");
    c.method<&Widget::packWith>("packWith:");
    c.method<&Widget::packToRight>("packToRight:");
    c.method<&Widget::packBeforeAndFillLeft_expand>("packBeforeAndFillLeft:expand:");
    c.method<&Widget::packFillLeft>("packFillLeft:");
    c.method<&Widget::packFill>("packFill");
    c.method<&Widget::packForgetAndExpand>("packForgetAndExpand");
    c.method<&Widget::unpack>("unpack");
    c.method<&Widget::setActiveFlag>("setActiveFlag:");
    c.method<&Widget::enableDestroyNotification_notificationMethod>(
        "enableDestroyNotification:notificationMethod:")
        .nilOk(0); // a nil target changes nothing
    c.method<&Widget::disableDestroyNotification>("disableDestroyNotification");
    c.method<&Widget::getDestroyedFlag>("getDestroyedFlag");
    c.method<&Widget::drop>("drop");
    c.ivar<&Widget::parent>("parent");
    c.ivar<&Widget::widgetName>("widgetName");
    c.ivar<&Widget::destroyNotificationTarget>("destroyNotificationTarget");
    c.ivar<&Widget::destroyNotificationMethod>("destroyNotificationMethod");
    c.ivar<&Widget::destroyedFlag>("destroyedFlag");
    c.ivar<&Widget::shellFrameFlag>("shellFrameFlag");
}

// Raises InvalidOperation unless Tk is up with a main window. If RAISE returns, the caller gets
// null and must stop.
TkInterp* requireTk() {
    TkInterp* interp = globalTkInterpWithTk();
    if (!interp)
        RAISE(InvalidOperation, "> widgets need Tk running: start the toolkit in GUI mode "
                                "(without -b) on an X display, and keep Tk's main window\n");
    return interp;
}

// The error names the argument's class, or "nil". After a raise that returns, callers see null.
Widget* asWidget(id aWidget, const char* message) {
    auto* widget = dynamic_cast<Widget*>(aWidget);
    if (!widget)
        RAISE(InvalidArgument, "> %s: argument is not a widget (%s)\n", message,
              aWidget ? aWidget->getClass()->name : "nil");
    return widget;
}

// ---- Creating -----------------------------------------------------------------------

id Widget::createParent(Class* self, id aParent) {
    Widget* widgetParent = asWidget(aParent, "createParent:");
    if (!widgetParent) return nullptr;
    // The child is created in its parent's zone.
    auto* widget = static_cast<Widget*>(CreateDrop_s::createBegin(self, widgetParent->getZone()));
    widget->setParent(widgetParent);
    return widget->createEnd();
}

void Widget::setParent(id aParent) {
    // A parent can be set only once. A shell frame made by createEnd counts as a parent.
    if (parent) {
        RAISE(InvalidCombination, "It is an error to reset a Widget's parent\n");
        return;
    }
    Widget* widget = asWidget(aParent, "setParent:");
    // Walks up from the new parent. Example: B is A's child and A.setParent(B) is sent. The walk
    // visits B, then B's parent A, which is this, so the cycle is refused.
    for (Widget* above = widget; above; above = above->parent)
        if (above == this) {
            RAISE(InvalidArgument, "> a widget cannot be its own ancestor\n");
            return;
        }
    if (widget) adoptParent(widget);
}

// A parent dropped before its child leaves no dangling pointer behind.
void Widget::adoptParent(Widget* aParent) {
    parent = aParent;
    // parentDropped gets this widget as its data when the parent is dropped.
    parentRef = aParent->addRef_withArgument(&Widget::parentDropped, this);
}

void Widget::parentDropped(id, id, void* data) {
    auto* widget = static_cast<Widget*>(data);
    // The reference is cleared without removeRef. The flag is reset too, so drop will not drop a
    // parent that is already gone.
    widget->parentRef = nullptr; // being released by the parent's drop
    widget->parent = nullptr;
    widget->shellFrameFlag = false;
}

TkInterp* Widget::tk() const {
    TkInterp* interp = requireTk();
    // widgetName is set only by createEnd, so a widget still being created is refused here.
    if (interp && !widgetName) {
        RAISE(InvalidOperation, "> %s has no window yet: send createEnd first\n", getClass()->name);
        return nullptr;
    }
    return interp;
}

void Widget::refuseCustomizing() {
    if (isCustomizing())
        RAISE(CreateUsage, "> widgets cannot be customized: each owns its own window\n");
}

void Widget::finishCreating() {
    refuseCustomizing();
    // A widget created with no parent gets a Frame in its own zone. shellFrameFlag makes drop drop
    // that frame too.
    if (!parent) {
        auto* shell = ::cohort::createBegin<Frame>(getZone());
        adoptParent(static_cast<Widget*>(shell->createEnd()));
        shellFrameFlag = true;
    } else if (!parent->widgetName) {
        RAISE(InvalidArgument, "> the parent %s has no window yet: send it createEnd first\n",
              parent->getClass()->name);
        return;
    }
    setWidgetNameFromParent(parent);
}

id Widget::createEnd() {
    if (!requireTk()) return this;
    finishCreating();
    return CreateDrop::createEnd();
}

// ---- Names --------------------------------------------------------------------------

std::string Widget::childNameFor(const char* parentName) const {
    // The object's address makes the name unique. Parent ".wA" gives ".wA.wB", and a null or "."
    // parent gives ".wB", where A and B are the %p texts.
    char identity[32];
    std::snprintf(identity, sizeof identity, "%p", static_cast<const void*>(this));
    std::string name = parentName && std::strcmp(parentName, ".") != 0 ? parentName : "";
    return name + ".w" + identity;
}

const char* Widget::makeWidgetNameFor(id aWidget) {
    Widget* other = asWidget(aWidget, "makeWidgetNameFor:");
    if (!other) return nullptr;
    // One static buffer is shared by all calls. Each call overwrites it, so callers must copy the
    // text before the next call.
    static std::string made;
    made = childNameFor(other->widgetName ? other->widgetName : ".");
    return made.c_str();
}

void Widget::setWidgetNameFromParent(id aWidget) {
    Widget* other = asWidget(aWidget, "setWidgetNameFromParent:");
    if (other) setWidgetNameFromParentName(other->widgetName ? other->widgetName : ".");
}

void Widget::setWidgetNameFromParentName(const char* parentName) {
    std::string name = childNameFor(parentName);
    Zone_c* zone = getZone();
    // The old name, if any, was allocated in the same zone and is freed there.
    if (widgetName) zone->free(widgetName);
    widgetName = static_cast<char*>(zone->alloc(name.size() + 1));
    std::memcpy(widgetName, name.c_str(), name.size() + 1);
}

Widget* Widget::getTopLevel() {
    // Follows the parent chain to its root widget, which need not be a Tk top-level window.
    return parent ? parent->getTopLevel() : this;
}

std::string Widget::word() const {
    return tclQuote(widgetName);
}

std::string Widget::topWord() {
    return getTopLevel()->word();
}

Tk_Window Widget::tkWindow() const {
    TkInterp* interp = globalTkInterpWithTk();
    // Null when Tk is down or no window has this name.
    return interp ? interp->windowNamed(widgetName) : nullptr;
}

// ---- Geometry -----------------------------------------------------------------------

const char* Widget::getWindowGeometry() {
    TkInterp* t = tk();
    if (!t) return "";
    // wm geometry answers text of the form "200x100+30+40".
    t->eval("wm geometry %s", topWord().c_str());
    return t->result();
}

// Skips `index` separators, then parses the number there. For "200x100+30+40" with index 2, it
// passes 'x' and the first '+' and parses 30. A missing field yields 0.
long Widget::geometryField(int index) {
    const char* text = getWindowGeometry();
    for (int skipped = 0; skipped < index && *text; ++text)
        if (*text == '+' || *text == 'x') ++skipped;
    return std::strtol(text, nullptr, 10);
}

unsigned Widget::getWidth() {
    return static_cast<unsigned>(geometryField(0));
}
unsigned Widget::getHeight() {
    return static_cast<unsigned>(geometryField(1));
}
int Widget::getX() {
    return static_cast<int>(geometryField(2));
}
int Widget::getY() {
    return static_cast<int>(geometryField(3));
}

void Widget::setWindowGeometry(const char* geometry) {
    if (TkInterp* t = tk())
        t->eval("wm geometry %s %s", topWord().c_str(), tclQuote(geometry).c_str());
}

void Widget::setWidth(unsigned width) {
    if (TkInterp* t = tk()) t->eval("%s configure -width %u", word().c_str(), width);
}

void Widget::setHeight(unsigned height) {
    if (TkInterp* t = tk()) t->eval("%s configure -height %u", word().c_str(), height);
}

void Widget::setWidth_Height(unsigned width, unsigned height) {
    if (TkInterp* t = tk())
        t->eval("%s configure -width %u -height %u", word().c_str(), width, height);
}

void Widget::setX_Y(int x, int y) {
    if (!tk()) return;
    // Moving asks for a top-level window (Tk panics otherwise).
    Tk_Window window = getTopLevel()->tkWindow();
    while (window && !Tk_IsTopLevel(window))
        window = Tk_Parent(window);
    if (window) Tk_MoveToplevelWindow(window, x, y);
}

void Widget::setWindowTitle(const char* title) {
    if (TkInterp* t = tk()) t->eval("wm title %s %s", topWord().c_str(), tclQuote(title).c_str());
}

// ---- Packing ------------------------------------------------------------------------

void Widget::pack() {
    if (TkInterp* t = tk()) t->eval("pack %s -fill both -expand true;", word().c_str());
}

void Widget::packWith(const char* options) {
    TkInterp* t = tk();
    if (!t) return;
    std::string words;
    // The options must parse as a Tcl list. Each word is then quoted separately.
    if (!tclQuoteWords(options, words)) {
        RAISE(InvalidArgument, "> packWith: options are not a Tcl list: %s\n", options);
        return;
    }
    t->eval("pack %s %s;", word().c_str(), words.c_str());
}

void Widget::packToRight(id other) {
    TkInterp* t = tk();
    Widget* w = asWidget(other, "packToRight:");
    // Both windows are packed on the right, this widget first.
    if (t && w) t->eval("pack %s %s -side right", word().c_str(), w->word().c_str());
}

void Widget::packBeforeAndFillLeft_expand(id other, bool expand) {
    TkInterp* t = tk();
    Widget* w = asWidget(other, "packBeforeAndFillLeft:expand:");
    // This widget is placed in the packing order just ahead of the other one.
    if (t && w)
        t->eval("pack %s -before %s -side left -fill both -expand %d", word().c_str(),
                w->word().c_str(), expand ? 1 : 0);
}

void Widget::packFillLeft(bool expand) {
    if (TkInterp* t = tk())
        t->eval("pack %s -side left -fill both -expand %d", word().c_str(), expand ? 1 : 0);
}

void Widget::packFill() {
    // Unlike pack, this fills without taking extra space.
    if (TkInterp* t = tk()) t->eval("pack %s -fill both -expand 0", word().c_str());
}

void Widget::packForgetAndExpand() {
    if (TkInterp* t = tk()) {
        // Re-packing after forget places the window last in its parent's packing order, with the
        // new options.
        t->eval("pack forget %s", word().c_str());
        t->eval("pack %s -expand true -fill both", word().c_str());
    }
}

void Widget::unpack() {
    RAISE(NotImplemented, "> unpack is not provided\n");
}

void Widget::setActiveFlag(bool active) {
    if (TkInterp* t = tk())
        t->eval("%s configure -state %s", word().c_str(), active ? "normal" : "disabled");
}

// ---- Destruction ---------------------------------------------------------------------

void Widget::structureEvent(void* data, XEvent* event) {
    // StructureNotifyMask also delivers configure and map events. Only DestroyNotify is acted on.
    if (event->type != DestroyNotify) return;
    auto* widget = static_cast<Widget*>(data);
    widget->destroyedFlag = true;
    // Tk drops the handler with the window; the target may drop the widget,
    // so nothing of it is used after the send.
    widget->watchedWindow = nullptr;
    // Target and message are copied first, because disableDestroyNotification clears both fields.
    id target = widget->destroyNotificationTarget;
    Sel message = widget->destroyNotificationMethod;
    widget->disableDestroyNotification();
    if (target && message) target->perform_with(message, widget);
}

void Widget::targetDropped(id, id, void* data) {
    auto* widget = static_cast<Widget*>(data);
    // The reference is cleared without removeRef, since the target's drop is releasing it.
    widget->targetRef = nullptr; // being released by the target's drop
    widget->disableDestroyNotification();
}

void Widget::enableDestroyNotification_notificationMethod(id target, Sel message) {
    if (!target) return;
    if (!tk()) return;
    // textCallDepth is nonzero while a script's text call is running. The check is then made under
    // that script's rules.
    if (textCallDepth) {
        // Sent later by Tk, past the bridge's checks: checked now as the
        // script's own send (a drop of a start-up object, an internal message).
        const id args[1] = {this};
        std::string refused =
            checkTextSend(target, message ? target->methodFor(message) : nullptr, message, args, 1);
        if (!refused.empty())
            RAISE(InvalidArgument, "> enableDestroyNotification: %s: %s\n", target->name(),
                  refused.c_str());
    }
    // Any earlier notification is removed first, so at most one handler and target are held at a
    // time.
    disableDestroyNotification();
    Tk_Window window = tkWindow();
    if (!window) {
        RAISE(WindowUsage, "> enableDestroyNotification: %s has no window\n", widgetName);
        return;
    }
    Tk_CreateEventHandler(window, StructureNotifyMask, &Widget::structureEvent, this);
    watchedWindow = window;
    destroyNotificationTarget = target;
    destroyNotificationMethod = message;
    // A dropped target is not sent the notification.
    if (auto* watched = dynamic_cast<Object_s*>(target); watched && watched->getZone())
        targetRef = watched->addRef_withArgument(&Widget::targetDropped, this);
}

void Widget::disableDestroyNotification() {
    // The handler is deleted only while the window is still alive. structureEvent clears
    // watchedWindow once Tk has destroyed it.
    if (watchedWindow) {
        Tk_DeleteEventHandler(watchedWindow, StructureNotifyMask, &Widget::structureEvent, this);
        watchedWindow = nullptr;
    }
    if (targetRef) {
        static_cast<Object_s*>(destroyNotificationTarget)->removeRef(targetRef);
        targetRef = nullptr;
    }
    destroyNotificationTarget = nullptr;
    destroyNotificationMethod = nullptr;
}

void Widget::drop() {
    disableDestroyNotification();
    // Only a root widget destroys its window directly. A child's window goes when its parent's
    // window is destroyed, and a shell frame's drop destroys it.
    if (!destroyedFlag && !parent)
        if (Tk_Window window = tkWindow()) Tk_DestroyWindow(window);
    // The reference is removed before the shell is dropped, so parentDropped does not run for this
    // widget.
    if (parentRef) parent->removeRef(parentRef);
    parentRef = nullptr;
    if (shellFrameFlag && parent) {
        // Gone with our window already when Tk destroyed it.
        if (destroyedFlag) parent->destroyedFlag = true;
        parent->drop();
    }
    parent = nullptr;
    // The name was allocated in this zone by setWidgetNameFromParentName.
    if (widgetName) getZone()->free(widgetName);
    widgetName = nullptr;
    CreateDrop::drop();
}

// All three copy messages end in the same refusal.
id Widget::copy() {
    return shallowCopy();
}
id Widget::deepCopy() {
    return shallowCopy();
}
id Widget::shallowCopy() {
    RAISE(InvalidOperation, "> a widget cannot be copied: its window is its own\n");
    return nullptr;
}

} // namespace cohort
