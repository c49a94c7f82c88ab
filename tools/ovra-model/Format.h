#pragma once
// Number and vector texts shared by the tool's reports.
#include <ovra/base/Color.h>
#include <ovra/base/Vector3.h>

#include <string>

namespace ovra {
namespace tool {

// "(x, y, z)" with three decimals.
std::string formatVector(const Vector3& v);
// "(r, g, b)" with two decimals.
std::string formatColour(const Color& c);
// Radians as degrees with one decimal, "deg" appended.
std::string formatDegrees(float radians);

}  // namespace tool
}  // namespace ovra
