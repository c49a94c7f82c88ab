/*
 * Holds a three-part version number, 0.0.0 by default, that compares equal only when all three
 * parts match; no ordering is defined.
 */
#pragma once
// Format or library version: major, minor, patch.
#include <cstdint>

namespace ovra {

struct Version {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t patch = 0;

    constexpr Version() = default;
    constexpr Version(std::uint16_t ma, std::uint16_t mi, std::uint16_t pa) : major(ma), minor(mi), patch(pa) {}

    constexpr bool operator==(const Version& o) const {
        return major == o.major && minor == o.minor && patch == o.patch;
    }
    constexpr bool operator!=(const Version& o) const { return !(*this == o); }
};

}  // namespace ovra
