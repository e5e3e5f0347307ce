/*
 * Turns a merged CSV table into an SVG plot of one column against another. Rows are read one at a
 * time: with --at, every row whose time equals that value is taken; without it, only the last row
 * of each run is taken, which relies on a run's rows being adjacent. Each taken (x, y) pair is
 * added to a Stats under its x in an ordered map, so the points come out in increasing x. The
 * ranges are then widened by a margin, the axes get ticks from tickStep, and each x gets a grey
 * bar from least to greatest and a dot at the mean, with a polyline joining the means. The SVG is
 * written atomically; any problem comes back as text, and "" means success.
 */
#include "Plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>

#include "Text.h"

namespace cohort::sweep {

namespace {

// Holds the running sum, least, greatest and count of the y values at one x; the infinite starting
// values let the first add set both bounds.
struct Stats {
    double sum = 0, least = std::numeric_limits<double>::infinity(),
           most = -std::numeric_limits<double>::infinity();
    unsigned long long n = 0;
    void add(double v) {
        sum += v;
        least = std::min(least, v);
        most = std::max(most, v);
        ++n;
    }
};

// About five round steps across [low, high].
double tickStep(double low, double high) {
    // For example, low 0 and high 37 give span 37 and raw 7.4; the magnitude is 10^floor(0.87) =
    // 1, and 7.4 exceeds 5, so the step is 10, giving ticks 0, 10, 20, 30.
    double span = high - low;
    // Written as !(span > 0) so that a NaN span falls here as well as a zero or negative one.
    if (!(span > 0)) return 1;
    double raw = span / 5, magnitude = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * magnitude) return m * magnitude;
    return 10 * magnitude;
}

// Titles and column names come from the user and go into SVG text and attributes, so these four
// characters are replaced by entities.
std::string xmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string plotSeries(const PlotRequest& r) {
    std::ifstream in(r.table);
    if (!in) return "cannot read " + r.table + " (merge the sweep first)";
    std::string line;
    if (!std::getline(in, line)) return r.table + " is empty";
    auto header = split(line, ',');
    // The lookup answers npos for a missing name; for a duplicated name it answers the first
    // column.
    auto column = [&](const std::string& name) {
        auto at = std::find(header.begin(), header.end(), name);
        return at == header.end() ? std::string::npos : static_cast<size_t>(at - header.begin());
    };
    const size_t xi = column(r.x), yi = column(r.y), ti = column("time"), runi = column("run");
    if (xi == std::string::npos) return r.table + " has no column \"" + r.x + "\"";
    if (yi == std::string::npos) return r.table + " has no column \"" + r.y + "\"";
    if (ti == std::string::npos || runi == std::string::npos)
        return r.table + " is no merged table (it lacks run or time)";

    std::map<double, Stats> byX;
    std::string lastRun;
    std::vector<std::string> lastRow;
    double atTime = 0;
    // The --at time is parsed once; an empty --at selects last-row mode.
    if (!r.at.empty() && !scanReal(r.at, atTime)) return "--at \"" + r.at + "\" is no number";
    // The caller has already checked the row's width against the header, so xi and yi fall within
    // it. Any x or y that is not a number ends the whole plot with a message naming it.
    auto take = [&](const std::vector<std::string>& fields) -> std::string {
        double x = 0, y = 0;
        if (!scanReal(fields[xi], x)) return r.x + " = \"" + fields[xi] + "\" is no number";
        if (!scanReal(fields[yi], y)) return r.y + " = \"" + fields[yi] + "\" is no number";
        byX[x].add(y);
        return "";
    };
    while (std::getline(in, line)) {
        auto fields = split(line, ',');
        // A row of the wrong width ends the plot; no row is skipped.
        if (fields.size() != header.size())
            return r.table + ": a row of another width than its header";
        if (!r.at.empty()) {
            double t = 0;
            // Times are compared exactly as doubles: "--at 1.5" matches only rows whose time scans
            // to the same value, and a time that does not scan skips its row silently.
            if (scanReal(fields[ti], t) && t == atTime) {
                std::string problem = take(fields);
                if (!problem.empty()) return problem;
            }
            continue;
        }
        // A run's rows are together: its last is taken when the next run starts.
        if (!lastRow.empty() && fields[runi] != lastRun) {
            std::string problem = take(lastRow);
            if (!problem.empty()) return problem;
        }
        lastRun = fields[runi];
        lastRow = std::move(fields);
    }
    if (!lastRow.empty()) {
        std::string problem = take(lastRow);
        if (!problem.empty()) return problem;
    }
    // An --at time that no row has is reported here rather than drawing an empty plot.
    if (byX.empty()) return "no rows to plot" + (r.at.empty() ? "" : " at time " + r.at);

    double x0 = byX.begin()->first, x1 = byX.rbegin()->first;
    double y0 = std::numeric_limits<double>::infinity(), y1 = -y0;
    for (const auto& [x, s] : byX) {
        y0 = std::min(y0, s.least);
        y1 = std::max(y1, s.most);
    }
    // A single x (or y) value would make the scale divide by zero, so the range is widened by one
    // on each side: all x = 3 gives [2, 4], and the margin then gives [1.92, 4.08].
    if (x1 == x0) x0 -= 1, x1 += 1;
    if (y1 == y0) y0 -= 1, y1 += 1;
    // A margin, so that no point sits on an axis.
    const double dx = (x1 - x0) * 0.04, dy = (y1 - y0) * 0.04;
    x0 -= dx, x1 += dx, y0 -= dy, y1 += dy;
    const double W = 640, H = 420, left = 70, right = 20, top = 40, bottom = 55;
    // px maps x0 .. x1 onto 70 .. 620. py maps y0 .. y1 onto 365 .. 40, because SVG y grows
    // downward.
    auto px = [&](double x) { return left + (x - x0) / (x1 - x0) * (W - left - right); };
    auto py = [&](double y) { return H - bottom - (y - y0) / (y1 - y0) * (H - top - bottom); };

    std::string svg;
    char buf[512];
    // Each piece is formatted into the 512-byte buffer and appended; snprintf cuts off anything
    // longer.
    auto put = [&](const char* format, auto... values) {
        std::snprintf(buf, sizeof buf, format, values...);
        svg += buf;
    };
    put("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" "
        "font-family=\"sans-serif\" font-size=\"12\">\n",
        W, H);
    put("<rect width=\"%g\" height=\"%g\" fill=\"white\"/>\n", W, H);
    svg += "<text x=\"" + realText(W / 2) + "\" y=\"22\" text-anchor=\"middle\" font-size=\"14\">" +
           xmlText(r.title) + "</text>\n";
    svg += "<text x=\"" + realText(W - right) +
           "\" y=\"36\" text-anchor=\"end\" font-size=\"10\" fill=\"#555\">dot: mean of the runs; "
           "bar: least to greatest</text>\n";
    put("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"black\"/>\n", left, H - bottom,
        W - right, H - bottom);
    put("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"black\"/>\n", left, top, left,
        H - bottom);
    for (int axis = 0; axis < 2; ++axis) {
        const double lo = axis ? y0 : x0, hi = axis ? y1 : x1, step = tickStep(lo, hi);
        // Ticks start at the first multiple of step at or above lo. The 1e-9 slack keeps the tick
        // at hi from being lost to rounding in the repeated additions. Values within 1e-9 steps of
        // zero are labelled 0, so a tiny leftover such as 1e-17 is not printed.
        for (double t = std::ceil(lo / step) * step; t <= hi + step * 1e-9; t += step) {
            if (axis == 0)
                put("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"black\"/>"
                    "<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">%s</text>\n",
                    px(t), H - bottom, px(t), H - bottom + 5, px(t), H - bottom + 19,
                    realText(std::abs(t) < step * 1e-9 ? 0 : t).c_str());
            else
                put("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"black\"/>"
                    "<text x=\"%g\" y=\"%g\" text-anchor=\"end\">%s</text>\n",
                    left - 5, py(t), left, py(t), left - 8, py(t) + 4,
                    realText(std::abs(t) < step * 1e-9 ? 0 : t).c_str());
        }
    }
    svg += "<text x=\"" + realText((left + W - right) / 2) + "\" y=\"" + realText(H - 12) +
           "\" text-anchor=\"middle\">" + xmlText(r.x) + "</text>\n";
    svg += "<text x=\"16\" y=\"" + realText((top + H - bottom) / 2) +
           "\" text-anchor=\"middle\" transform=\"rotate(-90 16 " +
           realText((top + H - bottom) / 2) + ")\">" + xmlText(r.y) +
           (r.at.empty() ? " (last row of each run)" : " at time " + xmlText(r.at)) + "</text>\n";
    std::string path;
    for (const auto& [x, s] : byX) {
        // Every map entry was created by add, so n is at least 1.
        const double mean = s.sum / static_cast<double>(s.n);
        put("<line class=\"range\" x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"#888\"/>\n",
            px(x), py(s.least), px(x), py(s.most));
        put("<circle class=\"mean\" cx=\"%g\" cy=\"%g\" r=\"3.5\" fill=\"#1f5fbf\"><title>%s: mean "
            "%s of %llu runs</title></circle>\n",
            px(x), py(mean), realText(x).c_str(), realText(mean).c_str(), s.n);
        // The map is ordered, so the polyline's points run left to right.
        path += (path.empty() ? "" : " ") + realText(px(x)) + "," + realText(py(mean));
    }
    svg += "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"1.5\" points=\"" + path +
           "\"/>\n";
    svg += "</svg>\n";
    if (!writeFileAtomically(r.output, svg)) return "cannot write " + r.output;
    return "";
}

} // namespace cohort::sweep
