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
bool isPresent(const std::filesystem::path& path, FileStamp& stamp) {
    stamp = FileStamp::of(path.string());
    if (stamp.regular) return true;
    std::error_code error;
    return std::filesystem::exists(path, error);
}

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
    const std::filesystem::path path(fileName);
    if (path.is_absolute()) {
        stamp = FileStamp::of(fileName);
        return fileName;
    }
    if (!namingFolder.empty()) {
        const std::filesystem::path candidate = std::filesystem::path(namingFolder) / path;
        if (isPresent(candidate, stamp)) return candidate.string();
    }
    for (const std::string& directory : getDirectories()) {
        const std::filesystem::path candidate = std::filesystem::path(directory) / path;
        if (isPresent(candidate, stamp)) return candidate.string();
    }
    if (isPresent(path, stamp)) return fileName;
    stamp = FileStamp();
    return std::string();
}

std::string ResourceLocator::resolve(const std::string& fileName) { return resolve(fileName, std::string()); }

}  // namespace dom
}  // namespace data
}  // namespace ovra
