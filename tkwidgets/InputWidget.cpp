/*
 * Gives each input widget a Tcl variable named after its Tcl object name plus "-var", stored in
 * the widget's zone. The link calls tie that variable to a program int or double through
 * Tcl_LinkVar, and getValue asks Tk for the widget's text. drop unlinks the variable and frees the
 * name. createEnd must run before linking; until then link does nothing.
 */
#include "tkwidgets/InputWidget.h"

#include <tcl.h>

#include <cstring>
#include <string>

#include "defobj/ClassBuilder.h"
#include "defobj/Zone.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/TkInterp.h"
#include "tkwidgets/widgetLayerInit.h"

namespace cohort {

// The link messages take raw addresses: C++ only, never reached from text.
COHORT_DEFINE_CLASS(InputWidget) {
    c.creating();
    c.method<&InputWidget::createEnd>("createEnd");
    c.using_();
    c.method<&InputWidget::getValue>("getValue");
    c.method<&InputWidget::setValue>("setValue:");
    c.method<&InputWidget::getVariableName>("getVariableName");
    c.method<&InputWidget::drop>("drop");
    c.ivar<&InputWidget::variableName>("variableName");
}

id InputWidget::createEnd() {
    Widget::createEnd();
    std::string name = std::string(objectTclName(this)) + "-var";
    variableName = static_cast<char*>(getZone()->alloc(name.size() + 1));
    std::memcpy(variableName, name.c_str(), name.size() + 1);
    return this;
}

void InputWidget::link(void* address, int type) {
    TkInterp* t = tk();
    if (!t || !variableName) return;
    // Unlinking first lets a new link replace an old one; a null address just ends the link.
    Tcl_UnlinkVar(t->interp(), variableName);
    if (!address) return;
    if (Tcl_LinkVar(t->interp(), variableName, static_cast<char*>(address), type) != TCL_OK)
        RAISE(WindowUsage, "> cannot link %s: %s\n", variableName, t->result());
}

void InputWidget::linkVariableInt(int* address) {
    link(address, TCL_LINK_INT);
}
void InputWidget::linkVariableDouble(double* address) {
    link(address, TCL_LINK_DOUBLE);
}
void InputWidget::linkVariableBoolean(int* address) {
    link(address, TCL_LINK_BOOLEAN);
}

const char* InputWidget::getValue() {
    TkInterp* t = tk();
    // Without Tk the answer is an empty string rather than null.
    if (!t) return "";
    t->eval("%s get", word().c_str());
    return t->result();
}

void InputWidget::setValue(const char*) {
    RAISE(SubclassMustImplement, nullptr);
}

void InputWidget::drop() {
    // Tk must not write into a variable after its owner may be gone.
    if (TkInterp* t = globalTkInterpWithTk(); t && variableName)
        Tcl_UnlinkVar(t->interp(), variableName);
    // The name is freed only after the unlink above, which still needs it; nulling it makes later
    // link calls return early.
    if (variableName) getZone()->free(variableName);
    variableName = nullptr;
    Widget::drop();
}

} // namespace cohort
