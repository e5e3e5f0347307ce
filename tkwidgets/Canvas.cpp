#include "tkwidgets/Canvas.h"

#include "defobj/ClassBuilder.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(Canvas) {
    c.creating();
    c.method<&Canvas::createEnd>("createEnd");
    c.using_();
    c.method<&Canvas::addWidget_X_Y_centerFlag>("addWidget:X:Y:centerFlag:");
    c.method<&Canvas::removeWidget>("removeWidget:");
    c.method<&Canvas::checkGeometry>("checkGeometry:");
}

id Canvas::createEnd() {
    Widget::createEnd();
    TkInterp* t = tk();
    if (!t) return this;
    // The canvas exists before an archived size is applied to it.
    t->eval("canvas %s", word().c_str());
    registerAndLoad();
    return this;
}

void Canvas::addWidget_X_Y_centerFlag(id aWidget, int x, int y, bool centerFlag) {
    TkInterp* t = tk();
    Widget* w = asWidget(aWidget, "addWidget:X:Y:centerFlag:");
    if (!t || !w) return;
    // Tagged with the widget's name, so that removeWidget: finds the item.
    std::string name = w->word();
    t->eval("%s create window %d %d -anchor %s -window %s -tags %s", word().c_str(), x, y,
            centerFlag ? "w" : "nw", name.c_str(), name.c_str());
}

void Canvas::removeWidget(id aWidget) {
    TkInterp* t = tk();
    Widget* w = asWidget(aWidget, "removeWidget:");
    if (t && w) t->eval("%s delete %s", word().c_str(), w->word().c_str());
}

void Canvas::checkGeometry(id aWidget) {
    TkInterp* t = tk();
    Widget* w = asWidget(aWidget, "checkGeometry:");
    if (!t || !w) return;
    std::string name = w->word(), canvas = word();
    // The requested size, once the geometry managers have run: waiting
    // for the widget to become visible never ends for one that is never
    // shown (withdrawn, off the screen, covered) or that is shown already.
    t->eval("update idletasks ;set width [winfo reqwidth %s] ;set height [winfo reqheight %s] ;"
            "%s configure -scrollregion [list 0 0 $width $height] ;"
            "if {$height > 500} {set height 500} ;if {$width > 809} {set width 809} ;"
            "%s configure -width $width -height $height",
            name.c_str(), name.c_str(), canvas.c_str(), canvas.c_str());
}

} // namespace cohort
