#pragma once
// Draws recorded trajectories as a standalone SVG image: height (y) over time on the left, the
// top view (x to the right, z down the page, equal scale) on the right, each chart a group
// (<g class="chart">) with its own legend below it (<g class="legend">, one <g class="entry"> per
// line). Actors are drawn as solid lines, scene nodes dashed; every body of every instance has a
// colour of its own (an actor and the scene node of the same name in one instance share it), and
// the colours do not repeat however many there are.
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
