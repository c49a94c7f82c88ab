/*
 * Numbers names from one atomic counter shared by every prefix, so concurrent calls draw different
 * numbers, starting at 1.
 */
#include <ovra/base/UniqueName.h>

#include <atomic>

namespace ovra {
namespace uniqueName {

std::string create(const std::string& prefix, const std::string& suffix) {
    static std::atomic<unsigned long long> counter{0};
    std::string name = prefix + std::to_string(counter.fetch_add(1) + 1);
    if (!suffix.empty()) name += suffix;
    return name;
}

}  // namespace uniqueName
}  // namespace ovra
