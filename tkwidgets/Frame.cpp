/*
 * Creates a Tk frame or top-level in createEnd, using the border settings given while creating.
 * withdraw and deiconify hide and show it through the window manager.
 */
#include "tkwidgets/Frame.h"

#include "defobj/ClassBuilder.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(Frame) {
    c.creating();
    c.method<&Frame::setBorderWidth>("setBorderWidth:");
    c.method<&Frame::setReliefFlag>("setReliefFlag:");
    c.method<&Frame::createEnd>("createEnd");
    c.using_();
    c.method<&Frame::withdraw>("withdraw");
    c.method<&Frame::deiconify>("deiconify");
    c.ivar<&Frame::borderWidth>("borderWidth");
    c.ivar<&Frame::reliefFlag>("reliefFlag");
}

void Frame::setBorderWidth(int width) {
    borderWidth = width;
}
void Frame::setReliefFlag(bool flag) {
    reliefFlag = flag;
}

id Frame::createEnd() {
    TkInterp* t = requireTk();
    if (!t) return this;
    // A frame inside a parent runs the Widget setup. A top-level skips it, names itself under the
    // root and finishes through CreateDrop::createEnd.
    if (parent) {
        // The frame exists before an archived size is applied to it.
        Widget::createEnd();
        t->eval("frame %s", word().c_str());
        registerAndLoad();
    } else {
        // A top-level of its own.
        setWidgetNameFromParentName(".");
        std::string name = word();
        t->eval("toplevel %s; wm minsize %s 1 1", name.c_str(), name.c_str());
        registerAndLoad();
        CreateDrop::createEnd();
    }
    if (reliefFlag) t->eval("%s configure -relief ridge -borderwidth 3", word().c_str());
    // Applied after the relief so it overrides the ridge's 3: reliefFlag with borderWidth 5 gives
    // a 5-pixel ridge, while 0 or less leaves the border as it was.
    if (borderWidth >= 1) t->eval("%s configure -bd %d", word().c_str(), borderWidth);
    return this;
}

void Frame::withdraw() {
    if (TkInterp* t = tk()) t->eval("wm withdraw %s", word().c_str());
}

void Frame::deiconify() {
    if (TkInterp* t = tk()) t->eval("wm deiconify %s", word().c_str());
}

} // namespace cohort
