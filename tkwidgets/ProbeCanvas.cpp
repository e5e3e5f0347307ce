/*
 * Builds the scrolled canvas of a probe display. Canvas::createEnd makes the canvas first, then
 * one Tcl script configures it, creates scrollbars named after the parent widget's path and packs
 * both into that parent. The horizontal scrollbar flag must be set before createEnd: it chooses
 * between a vertical-only layout and one with both scrollbars.
 */
#include "tkwidgets/ProbeCanvas.h"

#include "defobj/ClassBuilder.h"
#include "objectbase/ProbeMap.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(ProbeCanvas) {
    c.creating();
    c.method<&ProbeCanvas::setHorizontalScrollbarFlag>("setHorizontalScrollbarFlag:");
    c.method<&ProbeCanvas::createEnd>("createEnd");
    c.ivar<&ProbeCanvas::horizontalScrollbarFlag>("horizontalScrollbarFlag");
}

id ProbeCanvas::createEnd() {
    Canvas::createEnd();
    TkInterp* t = tk();
    // With no Tk interpreter the canvas is returned as Canvas::createEnd left it, with no
    // scrollbars and no packing.
    if (!t) return this;
    // Scrollbar paths are the parent's path plus ".yscroll" or ".xscroll", so each canvas needs
    // its own parent for the names to stay distinct.
    std::string c = word(), p = parent->word();
    const char *cn = c.c_str(), *pn = p.c_str();
    // In the vertical-only layout the canvas asks for only 10 x 10, and "-fill both -expand true"
    // lets packing decide its real size.
    if (!horizontalScrollbarFlag)
        t->eval("%s configure -width 10 -height 10 -yscrollcommand {%s.yscroll set} ;"
                "scrollbar %s.yscroll -orient vertical -command {%s yview} ;"
                "pack %s.yscroll -side right -fill y ;pack %s -side left -fill both -expand true",
                cn, pn, pn, cn, pn, cn);
    else
        t->eval("%s configure -xscrollcommand {%s.xscroll set} -yscrollcommand {%s.yscroll set};"
                "scrollbar %s.xscroll -orient horizontal -command {%s xview} ;"
                "scrollbar %s.yscroll -orient vertical -command {%s yview} ;"
                "pack %s.xscroll -side bottom -fill x ;pack %s.yscroll -side right -fill y ;"
                "pack %s -side left -fill both -expand true ;"
                "pack %s -side top -fill both -expand true",
                cn, pn, pn, pn, cn, pn, cn, pn, pn, cn, pn);
    return this;
}

} // namespace cohort
