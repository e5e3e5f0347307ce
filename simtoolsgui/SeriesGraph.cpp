#include "simtoolsgui/SeriesGraph.h"

#include <tcl.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "activity/Activity.h"
#include "activity/ActivityNames.h"
#include "defobj/ClassBuilder.h"
#include "tclbridge/TclBridge.h"
#include "tkwidgets/TclQuote.h"
#include "tkwidgets/TkInterp.h"

namespace cohort {

COHORT_DEFINE_CLASS(SeriesGraph) {
    c.creating();
    c.method<&SeriesGraph::createEnd>("createEnd");
    c.using_();
    c.method<&SeriesGraph::update>("update");
    c.method<&SeriesGraph::refresh>("refresh");
    c.method<&SeriesGraph::getPointCount>("getPointCount");
    c.method<&SeriesGraph::getLineCount>("getLineCount");
    c.method<&SeriesGraph::drop>("drop");
    c.readOnlyIvars(); // counts of what the graph made
    c.ivar<&SeriesGraph::pointCount>("pointCount");
    c.ivar<&SeriesGraph::lineCount>("lineCount");
}

namespace {

// Told apart on white, in this order; a ninth line starts again.
const char* const lineColors[] = {"blue3",   "red3",  "green4", "DarkOrange2",
                                  "purple3", "cyan4", "black",  "goldenrod3"};

void appendNumber(std::string& text, double value) {
    char digits[32];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

} // namespace

id SeriesGraph::createEnd() {
    refuseCustomizing();
    Widget::createEnd(); // named (and given a shell frame) first
    TkInterp* t = tk();
    if (!t) return this;
    std::string name = word();
    // The graph exists before an archived size is applied to it.
    t->eval("graph %s -width 520 -height 320 -plotbackground white -title {}", name.c_str());
    t->eval("%s xaxis configure -title time; %s legend configure -position right", name.c_str(),
            name.c_str());
    t->eval("active_item_info %s", name.c_str());
    pack();
    registerAndLoad();

    // Vector names are Tcl commands and variables: letters, digits and
    // underscores, unique while this graph lives.
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "cohortSeries%p", static_cast<void*>(this));
    vectorPrefix = prefix;
    // The graph hears of new points only through refresh (see there).
    t->globalEval("vector create %s; %s notify never", timeVectorName().c_str(),
                  timeVectorName().c_str());
    makeLines();
    return this;
}

std::string SeriesGraph::lineVectorName(unsigned index) const {
    return vectorPrefix + "_" + std::to_string(index);
}

void SeriesGraph::makeLines() {
    const std::vector<std::string>& names = series.columnNames();
    if (names.size() <= lineCount) return;
    if (pointCount > 0) {
        if (!lateColumnsWarned)
            RAISE(WarningMessage,
                  "> SeriesGraph: columns declared after the first point are not drawn\n");
        lateColumnsWarned = true;
        return;
    }
    TkInterp* t = tk();
    if (!t) return;
    std::string graph = word();
    for (; lineCount < names.size(); ++lineCount) {
        std::string vector = lineVectorName(lineCount);
        t->globalEval("vector create %s; %s notify never", vector.c_str(), vector.c_str());
        t->eval("%s element create %s -xdata %s -ydata %s -symbol none -linewidth 2 -color %s",
                graph.c_str(), tclQuote(lineLabel(lineCount).c_str()).c_str(),
                timeVectorName().c_str(), vector.c_str(),
                lineColors[lineCount % std::size(lineColors)]);
    }
    // The legend lists the display list from its end: the first column
    // goes last, so that the legend reads as the columns are declared.
    std::string order;
    for (unsigned line = lineCount; line-- > 0;)
        order.append(" ").append(tclQuote(lineLabel(line).c_str()));
    t->eval("%s element show [list%s]", graph.c_str(), order.c_str());
}

std::string SeriesGraph::lineLabel(unsigned index) const {
    // Element names are the columns' own; a repeated one gets a number.
    const std::vector<std::string>& names = series.columnNames();
    std::string label = names[index];
    for (unsigned earlier = 0; earlier < index; ++earlier)
        if (names[earlier] == names[index]) {
            label.append(" (").append(std::to_string(index + 1)).append(")");
            break;
        }
    return label;
}

void SeriesGraph::update() {
    // The display schedule's action; a script's call outside a run has no
    // time to put the point at.
    if (!currentActivity || !currentActivity->getScheduleActivity()) {
        RAISE(WarningMessage, "> SeriesGraph update: no activity runs, so there is no time\n");
        return;
    }
    appendPointAt(getCurrentTime());
}

void SeriesGraph::appendPointAt(double time) {
    TkInterp* t = globalTkInterpWithTk();
    if (!t || appendFailed || vectorPrefix.empty()) return;
    // A graph whose window the user closed is not kept up any more.
    if (!tkWindow()) return;
    makeLines();
    series.values(row);
    // One evaluation for the whole point; the text's room is kept.
    command.clear();
    command += timeVectorName();
    command += " append ";
    appendNumber(command, time);
    last.resize(lineCount);
    for (unsigned i = 0; i < lineCount; ++i) {
        // BLT vectors take no NaN or infinity from text: such a value is
        // drawn as the line's previous one (the data file has it as it is).
        double value = i < row.size() ? row[i] : 0.0;
        if (std::isfinite(value))
            last[i] = value;
        else if (!nonFiniteWarned) {
            nonFiniteWarned = true;
            RAISE(WarningMessage,
                  "> SeriesGraph: %s is not a finite number at time %g: drawn as its "
                  "previous value\n",
                  series.columnNames()[i].c_str(), time);
        }
        command += '\n';
        command += vectorPrefix;
        command += '_';
        char digits[16];
        command.append(digits, std::to_chars(digits, digits + sizeof digits, i).ptr);
        command += " append ";
        appendNumber(command, last[i]);
    }
    t->globalEvalText(command.c_str());
    if (t->code() != TCL_OK) {
        // A script destroyed a vector: the graph stops rather than report
        // the same failure at every step.
        appendFailed = true;
        RAISE(WarningMessage, "> SeriesGraph: its data could not be appended; the graph stops\n");
        return;
    }
    ++pointCount;
    // A redraw costs far more than a point (milliseconds for thousands of
    // points): the graph is told of new points a tenth of a second after
    // the first of them, from the event loop, so a fast run redraws it a
    // few times a second and a stopped one shows its last point.
    if (!refreshDue) {
        refreshDue = true;
        t->eval("after 100 {%s refresh}", objectTclName(this));
        refreshTimer = t->result();
    }
}

void SeriesGraph::refresh() {
    refreshDue = false;
    refreshTimer.clear();
    TkInterp* t = globalTkInterpWithTk();
    if (!t || vectorPrefix.empty()) return;
    std::string script = "foreach v {";
    script.append(timeVectorName());
    for (unsigned i = 0; i < lineCount; ++i)
        script.append(" ").append(lineVectorName(i));
    script += "} {if {[info commands $v] ne {}} {$v notify now}}";
    t->globalEvalText(script.c_str());
}

void SeriesGraph::drop() {
    if (TkInterp* t = globalTkInterpWithTk(); t && !refreshTimer.empty())
        t->eval("after cancel %s", tclQuote(refreshTimer.c_str()).c_str());
    if (TkInterp* t = globalTkInterpWithTk(); t && !vectorPrefix.empty()) {
        // Those a script destroyed already are passed over.
        std::string script = "foreach v {";
        script.append(timeVectorName());
        for (unsigned i = 0; i < lineCount; ++i)
            script.append(" ").append(lineVectorName(i));
        script += "} {if {[info commands $v] ne {}} {vector destroy $v}}";
        t->globalEvalText(script.c_str());
    }
    vectorPrefix.clear();
    ArchivedGeometryWidget::drop();
}

} // namespace cohort
