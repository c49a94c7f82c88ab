/*
 * Turns vectors, colours, angles and counts into short report texts, with the digits after the
 * point fixed for each kind.
 */
#include "Format.h"

#include "TextTable.h"

namespace ovra {
namespace tool {

std::string formatVector(const Vector3& v) {
    return "(" + formatFixed(v.x, 3) + ", " + formatFixed(v.y, 3) + ", " + formatFixed(v.z, 3) + ")";
}

std::string formatColour(const Color& c) {
    return "(" + formatFixed(c.r, 2) + ", " + formatFixed(c.g, 2) + ", " + formatFixed(c.b, 2) + ")";
}

std::string formatDegrees(float radians) { return formatFixed(radians * 57.29577951308232, 1) + " deg"; }

std::string counted(std::size_t count, const std::string& one, const std::string& many) {
    // Zero takes the plural too: counted(0, "template") gives "0 templates", as an empty `many`
    // means `one` plus "s".
    const std::string word = count == 1 ? one : many.empty() ? one + "s" : many;
    return std::to_string(count) + " " + word;
}

}  // namespace tool
}  // namespace ovra
