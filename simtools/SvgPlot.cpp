/*
 * Draws a fixed 800 by 500 SVG. writeSvgPlot scans every finite value for the y range, takes the x
 * range from the first and last rows' times, pads the range, and then maps data to pixels with px
 * and py. It writes the frame, gridlines labelled from ticks and the axis titles, then one
 * polyline and one legend entry per series, cycling through the colour list.
 */
#include "simtools/SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cohort {

namespace {

constexpr double width = 800, height = 500;
// These are pixel margins around the plot area; the wide right margin holds the legend.
constexpr double left = 80, right = 190, top = 40, bottom = 60; // margins
const char* const colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                               "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"};

std::string xmlText(const std::string& text) {
    std::string out;
    for (char c : text)
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Other control characters are dropped, not escaped; bytes from 0x80 up pass through,
            // so UTF-8 survives.
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    return out;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Ticks at a round step covering [lo, hi].
std::vector<double> ticks(double lo, double hi) {
    double span = hi - lo;
    double raw = span / 8;
    // For example, lo 0 and hi 37 give raw 4.625 and magnitude 1, and the first multiple not below
    // raw is 5, so the ticks are 0, 5, ..., 35.
    double magnitude = std::pow(10, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    std::vector<double> out;
    // The tolerance keeps a tick at hi despite rounding in the repeated additions, and the snap
    // turns a near-zero result such as 1e-17 into 0.
    for (double t = std::ceil(lo / step) * step; t <= hi + step * 1e-9; t += step)
        out.push_back(std::fabs(t) < step * 1e-9 ? 0 : t);
    return out;
}

} // namespace

bool writeSvgPlot(const std::string& path, const std::string& title,
                  const std::vector<std::string>& names, const std::vector<double>& rows) {
    const size_t stride = names.size() + 1;
    const size_t count = stride ? rows.size() / stride : 0;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    bool any = false;
    for (size_t r = 0; r < count; ++r)
        for (size_t c = 1; c < stride; ++c) {
            double v = rows[r * stride + c];
            if (!std::isfinite(v)) continue;
            // The first finite value sets both ends, so the initial 0 to 1 range survives only
            // when no value is finite.
            y0 = any ? std::min(y0, v) : v;
            y1 = any ? std::max(y1, v) : v;
            any = true;
        }
    // x runs from the first row's time to the last row's, not from the minimum to the maximum
    // time.
    if (count) x0 = rows[0], x1 = rows[(count - 1) * stride];
    if (x1 <= x0) x1 = x0 + 1;
    // A flat series, for example all values 3, gets the range 2 to 4, which becomes 1.9 to 4.1
    // after the 5% padding.
    if (y1 <= y0) y0 -= 1, y1 += 1;
    double pad = (y1 - y0) * 0.05;
    y0 -= pad, y1 += pad;
    const double plotW = width - left - right, plotH = height - top - bottom;
    auto px = [&](double x) { return left + (x - x0) / (x1 - x0) * plotW; };
    // Screen y grows downward, so py measures from y1.
    auto py = [&](double y) { return top + (y1 - y) / (y1 - y0) * plotH; };

    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::fprintf(file,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" "
                 "viewBox=\"0 0 %g %g\" font-family=\"sans-serif\" font-size=\"12\">\n"
                 "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
                 "<text x=\"%g\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">%s</text>\n",
                 width, height, width, height, left + plotW / 2, xmlText(title).c_str());
    // Axes, ticks and grid.
    std::fprintf(file,
                 "<g stroke=\"black\" fill=\"none\"><rect x=\"%g\" y=\"%g\" width=\"%g\" "
                 "height=\"%g\"/></g>\n",
                 left, top, plotW, plotH);
    for (double t : ticks(x0, x1))
        std::fprintf(file,
                     "<line x1=\"%.2f\" y1=\"%g\" x2=\"%.2f\" y2=\"%g\" stroke=\"#ddd\"/>"
                     "<text x=\"%.2f\" y=\"%g\" text-anchor=\"middle\">%s</text>\n",
                     px(t), top, px(t), top + plotH, px(t), top + plotH + 16, number(t).c_str());
    for (double t : ticks(y0, y1))
        std::fprintf(file,
                     "<line x1=\"%g\" y1=\"%.2f\" x2=\"%g\" y2=\"%.2f\" stroke=\"#ddd\"/>"
                     "<text x=\"%g\" y=\"%.2f\" text-anchor=\"end\">%s</text>\n",
                     left, py(t), left + plotW, py(t), left - 6, py(t) + 4, number(t).c_str());
    std::fprintf(file,
                 "<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">time</text>\n"
                 "<text x=\"18\" y=\"%g\" text-anchor=\"middle\" "
                 "transform=\"rotate(-90 18 %g)\">value</text>\n",
                 left + plotW / 2, height - 18, top + plotH / 2, top + plotH / 2);
    // One line per series; long runs are thinned to about 4000 points.
    size_t step = std::max<size_t>(1, count / 4000);
    for (size_t c = 1; c < stride; ++c) {
        const char* colour = colours[(c - 1) % std::size(colours)];
        std::fprintf(file, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\" points=\"",
                     colour);
        // Only every step-th row is drawn: with 10000 rows the step is 2, and the last row (9999)
        // is skipped.
        for (size_t r = 0; r < count; r += step) {
            double v = rows[r * stride + c];
            // Non-finite values are left out, and the polyline joins the points on either side of
            // them.
            if (std::isfinite(v)) std::fprintf(file, "%.2f,%.2f ", px(rows[r * stride]), py(v));
        }
        std::fprintf(file, "\"/>\n");
        // Legend entries stack 18 pixels apart down the right margin, starting 10 below the plot's
        // top.
        double ly = top + 10 + 18 * static_cast<double>(c - 1);
        std::fprintf(file,
                     "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" "
                     "stroke-width=\"3\"/><text x=\"%g\" y=\"%g\">%s</text>\n",
                     left + plotW + 12, ly, left + plotW + 34, ly, colour, left + plotW + 40,
                     ly + 4, xmlText(names[c - 1]).c_str());
    }
    std::fputs("</svg>\n", file);
    // ferror catches any earlier failed fprintf, and fclose must succeed too, so a full disk
    // reports false.
    bool ok = !std::ferror(file);
    return std::fclose(file) == 0 && ok;
}

} // namespace cohort
