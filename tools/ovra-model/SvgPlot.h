#pragma once
// Draws recorded trajectories as a standalone SVG image: height (y) over time on the left, the
// top view (x to the right, z down the page, equal scale) on the right, and a legend below.
// Actors are drawn as solid lines, scene nodes dashed, one colour per object of the template.
#include "Trajectory.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

void writeSvgPlot(std::ostream& out, const std::vector<Trajectory>& trajectories, const std::string& title);

// Tick positions covering [low, high] at a 1, 2 or 5 times a power of ten step, about `wanted`
// of them; a single value for an empty range.
std::vector<double> niceTicks(double low, double high, int wanted);

// Escapes &, <, >, " and ' for XML text and attribute values.
std::string escapeXml(const std::string& text);

}  // namespace tool
}  // namespace ovra
