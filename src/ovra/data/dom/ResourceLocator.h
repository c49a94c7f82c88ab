#pragma once
// Process-wide list of resource directories in which relative file names are looked up after
// being tried as given. The host sets it; the tool adds the folder of the file it loads.
#include <ovra/data/ovra_data_export.h>

#include <string>
#include <vector>

namespace ovra {
namespace data {
namespace dom {

class OVRA_DATA_EXPORT ResourceLocator {
public:
    // Replaces the list.
    static void setDirectories(const std::vector<std::string>& directories);
    // Appends one directory (ignored when already listed).
    static void addDirectory(const std::string& directory);
    // The list, in lookup order.
    static std::vector<std::string> getDirectories();
    // The path to open for `fileName`: as given when it exists or is absolute, else the first
    // resource directory holding it; empty when none does.
    static std::string resolve(const std::string& fileName);
};

}  // namespace dom
}  // namespace data
}  // namespace ovra
