#pragma once
// What another shared library reaches of the process-wide objects of the base and model libraries.
#include <string>

#define OVRA_TEST_PROBE_API __attribute__((visibility("default")))

namespace ovra {
namespace test {
namespace probe {

OVRA_TEST_PROBE_API const void* logger();
OVRA_TEST_PROBE_API const void* componentCreatorRegistry();
OVRA_TEST_PROBE_API const void* linkRegistry();
// uniqueName::create(prefix, "") called from inside the probe library.
OVRA_TEST_PROBE_API std::string makeUniqueName(const std::string& prefix);
// Logs one line from inside the probe library.
OVRA_TEST_PROBE_API void log(int level, const std::string& text);
// True when the probe library finds `id` in the component creator registry.
OVRA_TEST_PROBE_API bool seesComponentCreator(const std::string& id);

}  // namespace probe
}  // namespace test
}  // namespace ovra
