#include <ovra/model/detail/FileRecordCache.h>

#include <ovra/data/dom/ResourceLocator.h>

#include <chrono>
#include <utility>

namespace ovra {
namespace model {
namespace detail {
namespace {

// File systems stamp a write with a clock that may lag the real one by a tick (a few
// milliseconds): a file whose stamp is this close to the time it was read may be written again
// within the same tick, unseen, so it is read again next time rather than kept.
constexpr std::int64_t kUnsettledNs = 50 * 1000 * 1000;

}  // namespace

std::string FileRecordCache::keyOf(Format format, const std::string& path) {
    std::string key(1, static_cast<char>('0' + static_cast<int>(format)));
    key += path;
    return key;
}

std::shared_ptr<const void> FileRecordCache::findEntry(Format format, const std::string& path,
                                                       const data::dom::FileStamp& stamp) {
    if (!enabled_ || entries_.empty()) return nullptr;
    const auto found = entries_.find(keyOf(format, path));
    if (found == entries_.end()) return nullptr;
    if (found->second.stamp != stamp) {
        entries_.erase(found);
        return nullptr;
    }
    return found->second.tape;
}

void FileRecordCache::keep(Format format, const std::string& path, const data::dom::FileStamp& stamp,
                           std::int64_t readAtNs, std::shared_ptr<const void> tape) {
    if (!enabled_ || !stamp.regular || !tape) return;
    if (stamp.modifiedNs > readAtNs - kUnsettledNs) return;
    entries_[keyOf(format, path)] = Entry{stamp, std::move(tape)};
}

std::string FileRecordCache::resolve(const std::string& fileName, const std::string& namingFolder,
                                     data::dom::FileStamp& stamp) {
    const auto look = [this](const std::string&) { ++looks_; };
    if (!enabled_) return data::dom::ResourceLocator::resolve(fileName, namingFolder, stamp, look);
    if (pollDue_ && checksFiles_) watch_.poll();
    pollDue_ = false;
    auto& inFolder = found_[namingFolder];
    auto known = inFolder.find(fileName);
    if (known != inFolder.end() && !holds(known->second)) {
        // No watch there: a look each time, as without watches.
        if (!known->second.watched) return data::dom::ResourceLocator::resolve(fileName, namingFolder, stamp, look);
        inFolder.erase(known);
        known = inFolder.end();
    }
    if (known == inFolder.end()) {
        Found found = lookUp(fileName, namingFolder);
        if (!found.stamp.regular) {
            stamp = found.stamp;
            return found.path;
        }
        known = inFolder.emplace(fileName, std::move(found)).first;
    }
    stamp = known->second.stamp;
    return known->second.path;
}

bool FileRecordCache::holds(const Found& found) const {
    if (!checksFiles_) return true;
    if (!found.watched || found.directoriesRevision != data::dom::ResourceLocator::getRevision()) return false;
    for (const FolderWatch::Ticket& folder : found.folders) {
        if (!watch_.unchanged(folder)) return false;
    }
    return true;
}

FileRecordCache::Found FileRecordCache::lookUp(const std::string& fileName, const std::string& namingFolder) {
    Found found;
    found.directoriesRevision = data::dom::ResourceLocator::getRevision();
    // Each path is watched before it is looked at, so that what happens after the look is heard.
    found.watched = enabled_ && checksFiles_;
    found.path = data::dom::ResourceLocator::resolve(
        fileName, namingFolder, found.stamp, [this, &found](const std::string& candidate) {
            ++looks_;
            FolderWatch::Ticket ticket;
            if (found.watched && watch_.watch(candidate, ticket)) {
                found.folders.push_back(ticket);
            } else {
                found.watched = false;
            }
        });
    return found;
}

void FileRecordCache::setChecksFiles(bool checks) {
    checksFiles_ = checks;
    found_.clear();
}

void FileRecordCache::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        clear();
        watch_.stop();
    }
}

std::int64_t FileRecordCache::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void replayEvents(const std::vector<LoggedEvent>& events) {
    for (const LoggedEvent& event : events) logging::detail::replay(event);
}

}  // namespace detail
}  // namespace model
}  // namespace ovra
