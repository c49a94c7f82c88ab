#pragma once
// Warnings about values that read fine but make no sense for what they describe: a world
// transform that is not finite, a body speed so large that one step takes it out of every
// collision (and on to infinity), light ranges and cone angles, a camera's field of view and
// clipping distances outside their meaning, names that are not UTF-8. Each is one level-4 line in
// domain "model" from `reporter`, placed at the element being read (the creators set that
// location around each record); the values themselves are kept as the file gives them.
#include <ovra/base/Quaternion.h>
#include <ovra/base/Vector3.h>
#include <ovra/data/parser/dotscene/DotSceneParser.h>
#include <ovra/engine/graphics/ISceneNode.h>

#include <string>

namespace ovra {
namespace model {
namespace detail {

// Speeds above this (m/s, rad/s) are implausible: a body that fast leaves the range in which
// collisions work (1e8 m from the origin) within a second.
constexpr float kImplausibleSpeed = 1e8f;

// Warns when `name` is not UTF-8; `kind` says what it names ("scene node").
void checkName(const char* reporter, const char* kind, const std::string& name);
// Warns when the node's world position, orientation or scale (its own composed with its
// parents') is not finite.
void checkWorldTransform(const char* reporter, const std::string& name, const graphics::ISceneNode& node);
// Warns about a negative or non-finite range of a point or spot light, and a spot light's cone
// angles outside 0 to pi radians.
void checkLight(const char* reporter, const data::parser::dotscene::DotSceneParser::LightDesc& desc);
// Warns about a perspective camera's field of view outside 0 to 180 degrees, a near distance
// that is not positive, and a far distance that is neither 0 (infinite) nor beyond the near one.
void checkCamera(const char* reporter, const data::parser::dotscene::DotSceneParser::CameraDesc& desc);
// Warns when a body's linear or angular velocity is not finite or faster than kImplausibleSpeed.
void checkBodyMotion(const char* reporter, const std::string& name, const Vector3& linear, const Vector3& angular);

}  // namespace detail
}  // namespace model
}  // namespace ovra
