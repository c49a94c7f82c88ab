#include <ovra/data/dom/ResourceLocator.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace ovra {
namespace data {
namespace dom {
namespace {

struct Directories {
    std::mutex mutex;
    std::vector<std::string> list;
};

// Made on first use and never destroyed, so lookups from static destructors stay valid.
Directories& directories() {
    static Directories* instance = new Directories();
    return *instance;
}

// True when something is at `path`; `stamp` receives its stamp.
bool isPresent(const std::string& path, FileStamp& stamp) {
    stamp = FileStamp::of(path);
    if (stamp.regular) return true;
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// `fileName` (relative) in `folder`, composed as a path would join them: one separator between
// the two, none added to an empty folder.
std::string joined(const std::string& folder, const std::string& fileName) {
    if (folder.empty()) return fileName;
    std::string path;
    path.reserve(folder.size() + 1 + fileName.size());
    path += folder;
    if (folder.back() != '/') path += '/';
    path += fileName;
    return path;
}

// True for a name that is looked at as given (a POSIX path from the root).
bool isAbsolute(const std::string& fileName) { return fileName.front() == '/'; }

}  // namespace

void ResourceLocator::setDirectories(const std::vector<std::string>& list) {
    Directories& dirs = directories();
    std::lock_guard<std::mutex> lock(dirs.mutex);
    dirs.list = list;
}

void ResourceLocator::addDirectory(const std::string& directory) {
    Directories& dirs = directories();
    std::lock_guard<std::mutex> lock(dirs.mutex);
    if (std::find(dirs.list.begin(), dirs.list.end(), directory) == dirs.list.end()) dirs.list.push_back(directory);
}

std::vector<std::string> ResourceLocator::getDirectories() {
    Directories& dirs = directories();
    std::lock_guard<std::mutex> lock(dirs.mutex);
    return dirs.list;
}

std::string ResourceLocator::resolve(const std::string& fileName, const std::string& namingFolder) {
    FileStamp stamp;
    return resolve(fileName, namingFolder, stamp);
}

std::string ResourceLocator::resolve(const std::string& fileName, const std::string& namingFolder, FileStamp& stamp) {
    stamp = FileStamp();
    if (fileName.empty()) return std::string();
    if (isAbsolute(fileName)) {
        stamp = FileStamp::of(fileName);
        return fileName;
    }
    if (!namingFolder.empty()) {
        std::string candidate = joined(namingFolder, fileName);
        if (isPresent(candidate, stamp)) return candidate;
    }
    for (const std::string& directory : getDirectories()) {
        std::string candidate = joined(directory, fileName);
        if (isPresent(candidate, stamp)) return candidate;
    }
    if (isPresent(fileName, stamp)) return fileName;
    stamp = FileStamp();
    return std::string();
}

std::string ResourceLocator::resolve(const std::string& fileName) { return resolve(fileName, std::string()); }

}  // namespace dom
}  // namespace data
}  // namespace ovra
