/*
 * Writes a set of trajectories as one SVG document with two charts, height over time and a top
 * view. writeSvgPlot first goes through all samples to find the data ranges and to number the
 * colours, because both must be final before a coordinate or colour is written. It then fixes two
 * Frames, which turn data values into pixels, and streams axes, lines and legend for each chart in
 * that order, so later elements paint over earlier ones. Both charts use the same colours and
 * legend entries.
 */
#include "SvgPlot.h"

#include <algorithm>
#include <numeric>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>

namespace ovra {
namespace tool {

namespace {

// writeLine divides the sample count by this to get its stride: 4500 samples give a stride of 3
// and 1500 points, plus the last sample.
constexpr std::size_t kMaxPointsPerLine = 1500;
constexpr std::size_t kMaxLegendEntries = 24;

constexpr double kPanelWidth = 460.0;
constexpr double kPanelHeight = 340.0;
constexpr double kMarginLeft = 70.0;
constexpr double kMarginTop = 70.0;
constexpr double kPanelGap = 110.0;
constexpr double kLegendRow = 20.0;

// Starts inverted, at plus and minus infinity, so the first finite value sets both ends and
// valid() stays false until then.
struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    void include(double value) {
        // An infinite sample would otherwise make the span infinite and spoil the mapped
        // coordinates.
        if (!std::isfinite(value)) return;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    bool valid() const { return low <= high; }
    double span() const { return high - low; }
    // Widens an empty or missing range, then pads it by a fraction on both sides.
    Range padded(double fraction) const {
        // With no data the range 0 to 1 stands in. A single value such as 2 becomes 1.5 to 2.5,
        // and a fraction of 0.08 then gives 1.42 to 2.58. The widening is there because Frame
        // divides by the span.
        Range r = valid() ? *this : Range{0.0, 1.0};
        if (r.span() <= 1e-9) {
            r.low -= 0.5;
            r.high += 0.5;
        }
        const double pad = r.span() * fraction;
        return Range{r.low - pad, r.high + pad};
    }
};

// Maps data coordinates into a panel's pixel rectangle; v grows upward unless flipped.
struct Frame {
    double left, top, width, height;
    Range u, v;
    bool vDown = false;

    double x(double value) const { return left + (value - u.low) / u.span() * width; }
    double y(double value) const {
        // SVG y grows down the page, so the normal case measures up from the bottom edge: with top
        // 70 and height 340, v.low lands at 410 and v.high at 70. With vDown set the two swap.
        const double t = (value - v.low) / v.span();
        return vDown ? top + t * height : top + height - t * height;
    }
};

std::string px(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

// The tick step decides the decimals, up to six: a step of 0.5 gives one, 0.02 gives two, and 1 or
// more gives none.
std::string tickLabel(double value, double step) {
    const int decimals = step >= 1.0 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step))));
    char buffer[32];
    // Repeated adding in niceTicks can leave a tiny remainder where zero is meant, which could
    // print as a negative zero.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::abs(value) < step * 1e-6 ? 0.0 : value);
    return buffer;
}

// Every body of every instance (model and name: an actor and the scene node named after it share
// one) gets a colour of its own, in order of appearance.
std::string colourKey(const Trajectory& t) { return t.model + "/" + t.name; }

// The legend's text for one line.
std::string legendLabel(const Trajectory& t) { return t.label() + " (" + t.kind + ")"; }

// The `index`-th of `count` colours: hues spread around the circle (so no two of any number are
// alike), in an order that keeps neighbours apart, at a lightness that reads on white.
std::string colourAt(std::size_t index, std::size_t count) {
    const std::size_t n = std::max<std::size_t>(count, 1);
    // Stepping by about 3/8 of the circle (coprime with n) puts neighbours in the legend far apart.
    std::size_t step = std::max<std::size_t>(1, (n * 3) / 8);
    while (n > 1 && std::gcd(step, n) != 1) ++step;
    // Since step and n share no factor, index * step reaches all n positions before repeating. For
    // n = 8 the step is 3 and the first hues are 0, 135 and 270 degrees; for n = 6 the search
    // moves from 2 up to 5.
    const double hue = double((index * step) % n) / double(n) * 360.0;
    const double saturation = 0.70;
    const double lightness = index % 2 == 0 ? 0.42 : 0.55;
    // HSL to RGB.
    const double c = (1.0 - std::fabs(2.0 * lightness - 1.0)) * saturation;
    const double h = hue / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (h < 1) { r = c; g = x; }
    else if (h < 2) { r = x; g = c; }
    else if (h < 3) { g = c; b = x; }
    else if (h < 4) { g = x; b = c; }
    else if (h < 5) { r = x; b = c; }
    else { r = c; b = x; }
    // Lifts the three parts to the wanted lightness. Index 0 has hue 0 and lightness 0.42, so c is
    // 0.588 and m is 0.126, which gives #b62020.
    const double m = lightness - c / 2.0;
    auto channel = [m](double v) { return static_cast<unsigned int>(std::lround(std::clamp(v + m, 0.0, 1.0) * 255.0)); };
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", channel(r), channel(g), channel(b));
    return buffer;
}

void writeAxes(std::ostream& out, const Frame& f, const std::string& title, const std::string& uLabel,
               const std::string& vLabel) {
    out << "  <rect x=\"" << px(f.left) << "\" y=\"" << px(f.top) << "\" width=\"" << px(f.width) << "\" height=\""
        << px(f.height) << "\" fill=\"#ffffff\" stroke=\"#333333\"/>\n";
    const std::vector<double> uTicks = niceTicks(f.u.low, f.u.high, 6);
    const std::vector<double> vTicks = niceTicks(f.v.low, f.v.high, 6);
    // A lone tick has no spacing to measure, so 1.0 is used and it is labelled as a whole number.
    const double uStep = uTicks.size() > 1 ? uTicks[1] - uTicks[0] : 1.0;
    const double vStep = vTicks.size() > 1 ? vTicks[1] - vTicks[0] : 1.0;
    for (double u : uTicks) {
        // niceTicks lets the last tick pass the upper end by a rounding margin; such a tick would
        // fall just outside the panel.
        if (u < f.u.low || u > f.u.high) continue;
        out << "  <line x1=\"" << px(f.x(u)) << "\" y1=\"" << px(f.top) << "\" x2=\"" << px(f.x(u)) << "\" y2=\""
            << px(f.top + f.height) << "\" stroke=\"#e0e0e0\"/>\n"
            << "  <text x=\"" << px(f.x(u)) << "\" y=\"" << px(f.top + f.height + 16) << "\" text-anchor=\"middle\">"
            << tickLabel(u, uStep) << "</text>\n";
    }
    for (double v : vTicks) {
        if (v < f.v.low || v > f.v.high) continue;
        out << "  <line x1=\"" << px(f.left) << "\" y1=\"" << px(f.y(v)) << "\" x2=\"" << px(f.left + f.width)
            << "\" y2=\"" << px(f.y(v)) << "\" stroke=\"#e0e0e0\"/>\n"
            << "  <text x=\"" << px(f.left - 6) << "\" y=\"" << px(f.y(v) + 4) << "\" text-anchor=\"end\">"
            << tickLabel(v, vStep) << "</text>\n";
    }
    out << "  <text x=\"" << px(f.left + f.width / 2) << "\" y=\"" << px(f.top - 10)
        << "\" text-anchor=\"middle\" font-weight=\"bold\">" << escapeXml(title) << "</text>\n"
        << "  <text x=\"" << px(f.left + f.width / 2) << "\" y=\"" << px(f.top + f.height + 36)
        << "\" text-anchor=\"middle\">" << escapeXml(uLabel) << "</text>\n"
        << "  <text x=\"" << px(f.left - 48) << "\" y=\"" << px(f.top + f.height / 2) << "\" text-anchor=\"middle\""
        << " transform=\"rotate(-90 " << px(f.left - 48) << ' ' << px(f.top + f.height / 2) << ")\">"
        << escapeXml(vLabel) << "</text>\n";
}

// The accessors u and v pick the two plotted values from a sample, so both charts share this code.
// Actors get a thick solid line, all other kinds a thinner dashed one.
template <class U, class V>
void writeLine(std::ostream& out, const Frame& f, const Trajectory& t, const std::string& colour, U u, V v) {
    if (t.samples.empty()) return;
    const std::size_t stride = std::max<std::size_t>(1, t.samples.size() / kMaxPointsPerLine);
    out << "  <polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"" << (t.kind == "actor" ? "3" : "1.5")
        << '"' << (t.kind == "actor" ? "" : " stroke-dasharray=\"6 4\"") << " points=\"";
    for (std::size_t i = 0; i < t.samples.size(); i += stride) {
        out << px(f.x(u(t.samples[i]))) << ',' << px(f.y(v(t.samples[i]))) << ' ';
    }
    // The stride can step past the end: with 3002 samples and a stride of 2 the loop stops at
    // index 3000. Adding the last sample makes the line end where the top view puts its end
    // marker; if the loop already reached it, the point is written twice.
    const TrajectorySample& last = t.samples.back();
    out << px(f.x(u(last))) << ',' << px(f.y(v(last))) << "\"><title>" << escapeXml(t.label())
        << "</title></polyline>\n";
}

// Grows the shorter range so that one unit has the same length on both axes.
void equaliseScale(Range& u, Range& v, double width, double height) {
    // The axis that needs more units per pixel sets the scale and does not grow. With u spanning
    // 10 over 460 pixels and v spanning 2 over 340, the scale is about 0.0217, and v grows by
    // about 2.7 on each side.
    const double unitsPerPixel = std::max(u.span() / width, v.span() / height);
    const double uGrow = (unitsPerPixel * width - u.span()) / 2;
    const double vGrow = (unitsPerPixel * height - v.span()) / 2;
    u = Range{u.low - uGrow, u.high + uGrow};
    v = Range{v.low - vGrow, v.high + vGrow};
}

}  // namespace

// The rough step is rounded up to 1, 2, 5 or 10 times a power of ten. From 0 to 10 with 6 wanted,
// the rough step 1.67 becomes 2 and the ticks are 0, 2, 4, 6, 8 and 10.
std::vector<double> niceTicks(double low, double high, int wanted) {
    // Written as a negation so that a NaN bound is caught here too.
    if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return {low};
    const double rough = (high - low) / std::max(1, wanted);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= rough) break;
    }
    std::vector<double> ticks;
    // Starts at the first multiple of the step at or above low. The small tolerance keeps a top
    // tick that rounding pushed slightly past high, and the cap of 100 ends the loop even when the
    // step is too small to change the tick.
    for (double tick = std::ceil(low / step) * step; tick <= high + step * 1e-9 && ticks.size() < 100; tick += step) {
        ticks.push_back(tick);
    }
    return ticks;
}

// Works byte by byte, which leaves multi-byte UTF-8 intact because its bytes never equal these
// ASCII characters. Text that is already escaped is escaped again, so callers pass it raw.
std::string escapeXml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

namespace {

struct LegendEntry {
    std::string label;
    std::string colour;
    bool solid;  // actors solid, scene nodes dashed
};

// The legend of one chart, under it: one row per line drawn in the chart.
void writeLegend(std::ostream& out, const Frame& chart, const std::vector<LegendEntry>& entries, double top) {
    out << "  <g class=\"legend\">\n";
    // With 30 entries, 24 rows are written and a closing row says that 6 more exist.
    const std::size_t shown = std::min(entries.size(), kMaxLegendEntries);
    for (std::size_t i = 0; i < shown; ++i) {
        const LegendEntry& entry = entries[i];
        const double x = chart.left;
        const double y = top + double(i) * kLegendRow;
        out << "    <g class=\"entry\"><line x1=\"" << px(x) << "\" y1=\"" << px(y) << "\" x2=\"" << px(x + 28)
            << "\" y2=\"" << px(y) << "\" stroke=\"" << entry.colour << "\" stroke-width=\"2\""
            << (entry.solid ? "" : " stroke-dasharray=\"6 4\"") << "/><text x=\"" << px(x + 36) << "\" y=\""
            << px(y + 4) << "\">" << escapeXml(entry.label) << "</text></g>\n";
    }
    if (entries.size() > shown) {
        out << "    <text x=\"" << px(chart.left) << "\" y=\"" << px(top + double(shown) * kLegendRow + 4) << "\">… and "
            << entries.size() - shown << " more</text>\n";
    }
    out << "  </g>\n";
}

}  // namespace

void writeSvgPlot(std::ostream& out, const std::vector<Trajectory>& trajectories, const std::string& title) {
    Range time, height, worldX, worldZ;
    std::map<std::string, std::size_t> colourIndex;
    for (const Trajectory& t : trajectories) {
        for (const TrajectorySample& s : t.samples) {
            time.include(s.time);
            height.include(s.position.y);
            worldX.include(s.position.x);
            worldZ.include(s.position.z);
        }
        // emplace keeps the number of a key that is already there, so keys met in the order A, B,
        // A get 0 and 1, and the numbers have no gaps.
        colourIndex.emplace(colourKey(t), colourIndex.size());
    }
    std::vector<std::string> colours(trajectories.size());
    std::vector<LegendEntry> legend;
    for (std::size_t i = 0; i < trajectories.size(); ++i) {
        const Trajectory& t = trajectories[i];
        // Done in a second loop, since colourAt needs the final number of keys to spread the hues.
        colours[i] = colourAt(colourIndex[colourKey(t)], colourIndex.size());
        legend.push_back(LegendEntry{legendLabel(t), colours[i], t.kind == "actor"});
    }

    // Time runs from edge to edge without padding, and a recording of a single instant, say 2 s,
    // gets the axis 2 to 3 so that the span is not zero.
    Frame heightFrame{kMarginLeft,
                      kMarginTop,
                      kPanelWidth,
                      kPanelHeight,
                      time.valid() ? Range{time.low, time.high > time.low ? time.high : time.low + 1.0} : Range{0, 1},
                      height.padded(0.08)};
    // Padding comes first, so that bodies which never move sideways still give equaliseScale spans
    // above zero.
    Range topU = worldX.padded(0.08), topV = worldZ.padded(0.08);
    equaliseScale(topU, topV, kPanelWidth, kPanelHeight);
    Frame topFrame{kMarginLeft + kPanelWidth + kPanelGap, kMarginTop, kPanelWidth, kPanelHeight, topU, topV, true};

    // The comparison adds 1 for the closing row of a shortened legend: 30 trajectories give 25
    // rows, so the image is 470 + 500 + 20 = 990 pixels high.
    const std::size_t legendRows = std::min(legend.size(), kMaxLegendEntries) + (legend.size() > kMaxLegendEntries);
    const double legendTop = kMarginTop + kPanelHeight + 60;
    const double width = topFrame.left + kPanelWidth + 30;
    const double height_ = legendTop + double(legendRows) * kLegendRow + 20;

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << px(width) << "\" height=\"" << px(height_)
        << "\" viewBox=\"0 0 " << px(width) << ' ' << px(height_) << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "  <rect width=\"100%\" height=\"100%\" fill=\"#fafafa\"/>\n"
        << "  <text x=\"" << px(width / 2)
        << "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\">" << escapeXml(title)
        << "</text>\n";

    // Each chart is one group: its axes, its lines and its own legend.
    out << "<g class=\"chart\" id=\"height-over-time\">\n";
    writeAxes(out, heightFrame, "Height over time", "time (s)", "height y (m)");
    for (std::size_t i = 0; i < trajectories.size(); ++i) {
        writeLine(
            out, heightFrame, trajectories[i], colours[i], [](const TrajectorySample& s) { return s.time; },
            [](const TrajectorySample& s) { return double(s.position.y); });
    }
    writeLegend(out, heightFrame, legend, legendTop);
    out << "</g>\n";

    out << "<g class=\"chart\" id=\"top-view\">\n";
    writeAxes(out, topFrame, "Top view", "x (m)", "z (m)");
    for (std::size_t i = 0; i < trajectories.size(); ++i) {
        const Trajectory& t = trajectories[i];
        const std::string& colour = colours[i];
        writeLine(
            out, topFrame, t, colour, [](const TrajectorySample& s) { return double(s.position.x); },
            [](const TrajectorySample& s) { return double(s.position.z); });
        // writeLine has its own check for this; here front() and back() need it.
        if (t.samples.empty()) continue;
        const TrajectorySample& first = t.samples.front();
        const TrajectorySample& last = t.samples.back();
        // The square is placed by its corner, so 3 pixels are taken off to centre it on the last
        // point.
        out << "  <circle cx=\"" << px(topFrame.x(first.position.x)) << "\" cy=\"" << px(topFrame.y(first.position.z))
            << "\" r=\"3\" fill=\"none\" stroke=\"" << colour << "\"/>\n"
            << "  <rect x=\"" << px(topFrame.x(last.position.x) - 3) << "\" y=\"" << px(topFrame.y(last.position.z) - 3)
            << "\" width=\"6\" height=\"6\" fill=\"" << colour << "\"/>\n";
    }
    out << "  <text x=\"" << px(topFrame.left + kPanelWidth - 8) << "\" y=\"" << px(topFrame.top + 18)
        << "\" text-anchor=\"end\" fill=\"#555555\">circle: start, square: end</text>\n";
    writeLegend(out, topFrame, legend, legendTop);
    out << "</g>\n</svg>\n";
}

}  // namespace tool
}  // namespace ovra
