/*
 * Tests values just read for names, scene nodes, lights, cameras and bodies, and turns the
 * implausible ones into warning lines; nothing is returned, so a caller goes on the same way
 * either way. Each check asks the logger through warningsWanted() before it builds any text, so a
 * load whose warnings nobody takes pays for little more than the tests. The conditions are written
 * so that NaN and infinity fail them and get a line just as a finite value out of range does. The
 * checks share no state and can be called in any order.
 */
#include <ovra/model/detail/Plausibility.h>

#include <ovra/base/Logger.h>
#include <ovra/base/Math.h>
#include <ovra/engine/graphics/ICamera.h>
#include <ovra/engine/graphics/ILight.h>
#include <ovra/base/StringUtil.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace ovra {
namespace model {
namespace detail {

namespace {

const char* const kDomain = "model";

bool warningsWanted() { return logging::logger::instance().accepts(logging::kWarning); }

void warn(const char* reporter, const std::string& message) {
    logging::report(logging::kWarning, kDomain, reporter, message);
}

bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string text(const Vector3& v) {
    std::ostringstream out;
    out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    return out.str();
}

std::string text(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

// True when every byte is below 0x80, eight bytes a step: names are mostly plain ASCII, which is
// valid UTF-8 without a look at its sequences.
bool isAscii(const std::string& text) {
    // The bytes are only ORed together and judged once at the end: one byte of 0x80 or more leaves
    // its top bit in `high`. An "é" in UTF-8 is C3 A9, and both bytes have that bit. An empty text
    // leaves 0 and counts as ASCII.
    const char* at = text.data();
    std::size_t left = text.size();
    std::uint64_t high = 0;
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, as the text need not be aligned for a
        // 64-bit read.
        std::memcpy(&word, at, 8);
        high |= word;
    }
    for (; left > 0; ++at, --left) high |= static_cast<unsigned char>(*at);
    return (high & 0x8080808080808080ull) == 0;
}

void checkName(const char* reporter, const char* kind, const std::string& name) {
    // Ordered by cost: the full UTF-8 check runs only for names with a byte above 0x7F.
    if (isAscii(name) || StringUtil::isValidUtf8(name) || !warningsWanted()) return;
    warn(reporter, std::string(kind) + " name '" + StringUtil::escapeInvalidUtf8(name) + "' is not valid UTF-8");
}

void checkWorldTransform(const char* reporter, const std::string& name, const graphics::ISceneNode& node) {
    if (node.hasFiniteWorldTransform() || !warningsWanted()) return;
    const Vector3 position = node.getDerivedPosition();
    const Vector3 scale = node.getDerivedScale();
    warn(reporter, "scene node '" + StringUtil::escapeInvalidUtf8(name) + "' has a world transform that is not finite (position " +
                       text(position) + ", scale " + text(scale) +
                       "); it and what hangs from it have no place in the world");
}

void checkLight(const char* reporter, const data::parser::dotscene::DotSceneParser::LightDesc& desc) {
    // A directional light has neither a range nor a cone to judge.
    if (!warningsWanted() || desc.type == graphics::ILight::LT_DIRECTIONAL) return;
    // The lines' start is made only for a light that has something to warn about.
    const auto light = [&desc] { return "light '" + StringUtil::escapeInvalidUtf8(desc.name) + "': "; };
    if (!std::isfinite(desc.attenuationRange) || desc.attenuationRange < 0.0f) {
        warn(reporter, light() + "range " + text(desc.attenuationRange) + " is not a distance; the light reaches nothing");
    }
    // The cone angles of a point light mean nothing, so only its range is looked at.
    if (desc.type != graphics::ILight::LT_SPOTLIGHT) return;
    const struct {
        const char* which;
        float angle;
    } angles[] = {{"inner", desc.spotInnerAngle}, {"outer", desc.spotOuterAngle}};
    for (const auto& cone : angles) {
        // Both ends are allowed: 0 and pi pass, while 4 rad is reported. Inner and outer are
        // judged apart, so a spot light can get three lines with its range.
        if (std::isfinite(cone.angle) && cone.angle >= 0.0f && cone.angle <= Math::fPi) continue;
        warn(reporter, light() + cone.which + " cone angle " + text(cone.angle) + " rad is not between 0 and pi");
    }
}

void checkCamera(const char* reporter, const data::parser::dotscene::DotSceneParser::CameraDesc& desc) {
    if (!warningsWanted()) return;
    const auto camera = [&desc] { return "camera '" + StringUtil::escapeInvalidUtf8(desc.name) + "': "; };
    // The range is tested as a whole and then negated, so a NaN, which fails every comparison, is
    // reported too. Here 0 and 180 themselves are refused.
    if (desc.projectionType == graphics::ICamera::PT_PERSPECTIVE &&
        !(std::isfinite(desc.fov) && desc.fov > 0.0f && desc.fov < 180.0f)) {
        warn(reporter, camera() + "field of view " + text(desc.fov) + " deg is not between 0 and 180 deg");
    }
    const float near = desc.nearClipDistance;
    const float far = desc.farClipDistance;
    if (!(std::isfinite(near) && near > 0.0f)) {
        warn(reporter, camera() + "near clipping distance " + text(near) + " is not positive");
    }
    // With near 0.1, a far of 0.05 is reported and a far of 0 is not. A NaN near makes `far >
    // near` false, so a far other than 0 then gets its own line as well.
    if (!(std::isfinite(far) && (far == 0.0f || far > near))) {
        warn(reporter, camera() + "far clipping distance " + text(far) +
                           " is neither 0 (infinite) nor beyond the near distance " + text(near));
    }
}

void checkBodyMotion(const char* reporter, const std::string& name, const Vector3& linear, const Vector3& angular) {
    if (!warningsWanted()) return;
    // Holds references to the caller's vectors, which is fine only because the table does not
    // outlive the call.
    const struct {
        const char* which;
        const Vector3& velocity;
        const char* unit;
    } motions[] = {{"linear", linear, "m/s"}, {"angular", angular, "rad/s"}};
    for (const auto& motion : motions) {
        // The limit itself still passes; a velocity of (2e8, 0, 0) is reported. Both kinds of
        // velocity are held to the same number, each in its own unit.
        if (isFinite(motion.velocity) && motion.velocity.length() <= kImplausibleSpeed) continue;
        warn(reporter, "body '" + StringUtil::escapeInvalidUtf8(name) + "': " + motion.which + " velocity " + text(motion.velocity) +
                           " is faster than " + text(kImplausibleSpeed) + " " + motion.unit +
                           "; a step takes the body out of every collision, and on to infinity");
    }
}

}  // namespace detail
}  // namespace model
}  // namespace ovra
