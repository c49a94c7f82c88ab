#pragma once
// Process-wide list of resource directories, and the one rule by which a relative file name is
// found: first in the folder of the file that names it, then in each resource directory, then in
// the working directory. The host sets the list.
#include <ovra/data/dom/FileStamp.h>
#include <ovra/data/ovra_data_export.h>

#include <cstdint>
#include <functional>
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
    // The path to open for `fileName`: an absolute name as given; a relative one in `namingFolder`
    // (the folder of the file that names it; skipped when empty), else in the first resource
    // directory holding it, else in the working directory. Empty when none holds it.
    static std::string resolve(const std::string& fileName, const std::string& namingFolder);
    // The same, and `stamp` receives the stamp of the file found (not regular when there is none,
    // or when it is not a regular file), from the one look at it that finds it.
    static std::string resolve(const std::string& fileName, const std::string& namingFolder, FileStamp& stamp);
    // The same, calling `beforeLook` with each path, in order, just before it is looked at.
    static std::string resolve(const std::string& fileName, const std::string& namingFolder, FileStamp& stamp,
                               const std::function<void(const std::string& candidate)>& beforeLook);
    // The same for a name that no file names (a host's or a caller's own).
    static std::string resolve(const std::string& fileName);
    // A number that changes whenever the list of directories does (what a lookup found before may
    // then be found elsewhere).
    static std::uint64_t getRevision();
};

}  // namespace dom
}  // namespace data
}  // namespace ovra
