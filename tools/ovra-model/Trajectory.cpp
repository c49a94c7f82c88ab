/*
 * Samples the poses of movables over time and writes them as CSV. A caller fills in a trajectory's
 * names and its movable, calls record at the moments it wants kept, and passes the whole set to
 * writeTrajectoryCsv. The samples are copies, so writing does not touch the movables again.
 */
#include "Trajectory.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace ovra {
namespace tool {

namespace {

// Quotes a CSV field when it holds a separator, a quote or a line break.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside the field is doubled, so a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string number(double value) {
    char buffer[32];
    // Six significant digits: 1/60 is written as 0.0166667. The longest results, such as
    // -1.23457e-308, fit the buffer easily.
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

}  // namespace

std::string Trajectory::label() const { return model + "/" + component + "/" + name; }

void Trajectory::record(double time) {
    // The movable is dereferenced without a check, so it must be set and still alive here.
    samples.push_back({time, movable->getDerivedPosition(), movable->getDerivedOrientation()});
}

void writeTrajectoryCsv(std::ostream& out, const std::vector<Trajectory>& trajectories) {
    out << "time,model,component,kind,name,x,y,z,qw,qx,qy,qz\n";
    std::size_t count = 0;
    for (const Trajectory& trajectory : trajectories) count = std::max(count, trajectory.samples.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Trajectories form the inner loop, which keeps the rows of one sample index together. One
        // with fewer samples than the longest is skipped once it runs out.
        for (const Trajectory& trajectory : trajectories) {
            if (i >= trajectory.samples.size()) continue;
            const TrajectorySample& s = trajectory.samples[i];
            out << number(s.time) << ',' << csvField(trajectory.model) << ',' << csvField(trajectory.component) << ','
                << trajectory.kind << ',' << csvField(trajectory.name) << ',' << number(s.position.x) << ','
                << number(s.position.y) << ',' << number(s.position.z) << ',' << number(s.orientation.w) << ','
                << number(s.orientation.x) << ',' << number(s.orientation.y) << ',' << number(s.orientation.z) << '\n';
        }
    }
}

}  // namespace tool
}  // namespace ovra
