#pragma once
// Number, vector and count texts shared by the tool's reports.
#include <ovra/base/Color.h>
#include <ovra/base/Vector3.h>

#include <cstddef>
#include <string>

namespace ovra {
namespace tool {

// "(x, y, z)" with three decimals.
std::string formatVector(const Vector3& v);
// "(r, g, b)" with two decimals.
std::string formatColour(const Color& c);
// Radians as degrees with one decimal, "deg" appended.
std::string formatDegrees(float radians);
// "1 <one>", or "<count> <many>" for any other count; `many` defaults to `one` with an "s".
std::string counted(std::size_t count, const std::string& one, const std::string& many = std::string());

}  // namespace tool
}  // namespace ovra
