// SvgPlot: the recorded series of a run drawn as lines against time in an
// SVG file: labelled axes with ticks, one line and one legend entry per
// series, so a run can be looked at without reading its CSV.
#pragma once

#include <string>
#include <vector>

namespace cohort {

// `rows` holds, row by row, the time and then a value per name. False when
// the file could not be written completely.
bool writeSvgPlot(const std::string& path, const std::string& title,
                  const std::vector<std::string>& names, const std::vector<double>& rows);

} // namespace cohort
