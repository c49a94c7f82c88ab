#include <ovra/data/dom/ResourceLocator.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

namespace ovra {
namespace data {
namespace dom {
namespace {

struct Directories {
    std::mutex mutex;
    std::vector<std::string> list;
    std::atomic<std::uint64_t> revision{0};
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

// The lookup rule: the path found for `fileName` (see resolve()), `beforeLook` called with each
// candidate before it is looked at.
template <class BeforeLook>
std::string lookUp(const std::string& fileName, const std::string& namingFolder, FileStamp& stamp,
                   const BeforeLook& beforeLook) {
    stamp = FileStamp();
    if (fileName.empty()) return std::string();
    if (isAbsolute(fileName)) {
        beforeLook(fileName);
        stamp = FileStamp::of(fileName);
        return fileName;
    }
    if (!namingFolder.empty()) {
        std::string candidate = joined(namingFolder, fileName);
        beforeLook(candidate);
        if (isPresent(candidate, stamp)) return candidate;
    }
    for (const std::string& directory : ResourceLocator::getDirectories()) {
        std::string candidate = joined(directory, fileName);
        beforeLook(candidate);
        if (isPresent(candidate, stamp)) return candidate;
    }
    beforeLook(fileName);
    if (isPresent(fileName, stamp)) return fileName;
    stamp = FileStamp();
    return std::string();
}

}  // namespace

void ResourceLocator::setDirectories(const std::vector<std::string>& list) {
    Directories& dirs = directories();
    std::lock_guard<std::mutex> lock(dirs.mutex);
    dirs.list = list;
    ++dirs.revision;
}

void ResourceLocator::addDirectory(const std::string& directory) {
    Directories& dirs = directories();
    std::lock_guard<std::mutex> lock(dirs.mutex);
    if (std::find(dirs.list.begin(), dirs.list.end(), directory) != dirs.list.end()) return;
    dirs.list.push_back(directory);
    ++dirs.revision;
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
    return lookUp(fileName, namingFolder, stamp, [](const std::string&) {});
}

std::string ResourceLocator::resolve(const std::string& fileName, const std::string& namingFolder, FileStamp& stamp,
                                     const std::function<void(const std::string& candidate)>& beforeLook) {
    return lookUp(fileName, namingFolder, stamp, beforeLook);
}

std::string ResourceLocator::resolve(const std::string& fileName) { return resolve(fileName, std::string()); }

std::uint64_t ResourceLocator::getRevision() { return directories().revision.load(); }

}  // namespace dom
}  // namespace data
}  // namespace ovra
