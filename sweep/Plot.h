// cohort-sweep plot: one series of the merged table against a varied
// parameter, as an SVG: at each value of the parameter the mean over the
// runs there (a line through them) and their least and greatest value (a
// bar), taken at each run's last recorded time or at a time given. Reads
// results.csv row by row; memory grows with the parameter's values only.
#pragma once

#include <string>

namespace cohort::sweep {

struct PlotRequest {
    std::string table;  // results.csv
    std::string x, y;   // a varied parameter, a series
    std::string at;     // a time, or "" for each run's last row
    std::string output; // the SVG file
    std::string title;
};

// "" or what went wrong.
std::string plotSeries(const PlotRequest& request);

} // namespace cohort::sweep
