// SeriesGraph: the series of a run drawn as they grow, one line per column
// against time, in a BLT graph in a window of its own. The series are
// declared on the graph's Recorder as for a data file (a column each, or
// several computed together, or a probed variable). Each point appends the
// time and every column's value to BLT vectors in one Tcl evaluation; the
// graph redraws them at most ten times a second, from Tk's event loop (the
// observer's doTkEvents, or the control panel's wait).
// The points are kept for the whole run, so memory grows with the data
// alone; once the user closes the window no more are taken. Shift-click on
// a line shows the nearest point's coordinates.
#pragma once

#include <string>
#include <vector>

#include "simtools/Recorder.h"
#include "tkwidgets/ArchivedGeometryWidget.h"

namespace cohort {

class SeriesGraph : public ArchivedGeometryWidget {
    COHORT_CLASS(SeriesGraph, ArchivedGeometryWidget)

    unsigned pointCount = 0; // points on every line so far
    unsigned lineCount = 0;  // lines shown (one per column)
    // Not reflected: the series, the vectors' common name part, the row
    // and the command text (both reused from point to point).
    Recorder series;
    std::string vectorPrefix;
    std::vector<double> row;
    std::vector<double> last; // each line's last finite value
    std::string command;
    bool appendFailed = false;
    bool lateColumnsWarned = false;
    bool nonFiniteWarned = false;
    bool refreshDue = false;  // a refresh is set to come
    std::string refreshTimer; // its Tcl timer, cancelled by drop

    id createEnd() override;

    // The series shown, C++ only. Columns declared after the first point
    // get no line (a line must start with the others).
    Recorder& getSeries() { return series; }

    // A point on every line at the current time of the running activity
    // (a display schedule sends it); a warning when none runs.
    void update();
    // A point on every line at `time` (C++ only).
    void appendPointAt(double time);
    // Tells the graph of the points appended since the last refresh, so
    // that it redraws them when Tk is next idle.
    void refresh();

    unsigned getPointCount() const { return pointCount; }
    unsigned getLineCount() const { return lineCount; }
    // The BLT vector of the times, and of line `index` (C++ only).
    std::string timeVectorName() const { return vectorPrefix + "_time"; }
    std::string lineVectorName(unsigned index) const;

    void drop() override;

  private:
    // Lines (element and vector) for the columns declared since the last
    // call, while no point is made yet.
    void makeLines();
    // The legend's name of line `index`.
    std::string lineLabel(unsigned index) const;
};

} // namespace cohort
