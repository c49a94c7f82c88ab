#include <ovra/model/detail/FolderWatch.h>

#include <algorithm>
#include <atomic>

#ifdef __linux__
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

namespace ovra {
namespace model {
namespace detail {
namespace {

std::atomic<bool> disabledInProcess{false};

}  // namespace

void FolderWatch::setDisabledInProcess(bool disabled) { disabledInProcess = disabled; }

FolderWatch::FolderWatch() = default;
FolderWatch::~FolderWatch() { stop(); }

#ifdef __linux__
namespace {

// A folder's own watch: every change of an entry (a file written, touched, made, deleted, renamed
// in or out), and the folder moving or going away.
constexpr std::uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                      IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR | IN_MASK_ADD;
// A file's own watch: what is written to it through any of its names (a folder hears only of what
// is written through the name in it).
constexpr std::uint32_t kFileMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DONT_FOLLOW | IN_MASK_ADD;
// A folder above: only its moving or going away, after which a path below names something else.
constexpr std::uint32_t kAnchorMask = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR | IN_MASK_ADD;
// What tells that a watched folder is no longer where its path leads.
constexpr std::uint32_t kGone = IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT;

// True for the file systems whose every change passes through this machine's kernel (and so is
// heard): not a network share, not a user-space file system.
bool isLocal(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0xEF53UL:      // ext2, ext3, ext4
        case 0x58465342UL:  // xfs
        case 0x9123683EUL:  // btrfs
        case 0x01021994UL:  // tmpfs
        case 0xF2F52010UL:  // f2fs
        case 0x2FC12FC1UL:  // zfs
            return true;
        default:
            return false;
    }
}

// True when `path` is the canonical path of what it names: no symbolic link, "." or ".." in it.
bool isCanonical(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return false;
    const bool same = path == real;
    std::free(real);
    return same;
}

// The folder part of the absolute `path` ("/" for a path right under the root).
std::string folderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return path.substr(0, std::max<std::size_t>(slash, 1));
}

}  // namespace

void FolderWatch::poll() {
    if (fd_ < 0) return;
    alignas(struct inotify_event) char buffer[4096];  // holds an event of the longest name
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        if (length < 0 && errno == EAGAIN) return;
        if (length <= 0) {  // the descriptor cannot be read: nothing it said can be trusted
            stop();
            return;
        }
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(struct inotify_event)) <= length;) {
            struct inotify_event event {};
            std::memcpy(&event, buffer + offset, sizeof event);
            take(event.wd, event.mask);
            if (fd_ < 0) return;  // started again: the rest is of watches that are gone
            offset += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

void FolderWatch::take(int descriptor, std::uint32_t mask) {
    if ((mask & IN_Q_OVERFLOW) != 0) {  // changes were lost: every folder may have changed
        ++start_;
        return;
    }
    const auto found = watched_.find(descriptor);
    if (found == watched_.end()) return;
    if (found->second.anchors && (mask & kGone) != 0) {
        stop();
        return;
    }
    for (const std::uint32_t folder : found->second.folders) ++folders_[folder].changes;
    if ((mask & IN_IGNORED) != 0) watched_.erase(found);  // the file is gone, and its watch with it
}

bool FolderWatch::watch(const std::string& path, Ticket& ticket) {
    if (disabledInProcess || path.empty() || path.front() != '/' || !open()) return false;
    const std::uint32_t index = folderOf(folderPart(path));
    if (!folders_[index].trusted || !watchFile(path, index)) return false;
    ticket = Ticket{start_, index, folders_[index].changes};
    return true;
}

bool FolderWatch::unchanged(const Ticket& ticket) const {
    return !disabledInProcess && ticket.start == start_ && ticket.folder < folders_.size() &&
           folders_[ticket.folder].changes == ticket.changes;
}

void FolderWatch::stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    unavailable_ = false;
    folders_.clear();
    folderIndex_.clear();
    watched_.clear();
    files_.clear();
    ++start_;
}

bool FolderWatch::open() {
    if (fd_ >= 0) return true;
    if (unavailable_) return false;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    unavailable_ = fd_ < 0;
    return fd_ >= 0;
}

std::uint32_t FolderWatch::folderOf(const std::string& folderPath) {
    const auto known = folderIndex_.find(folderPath);
    if (known != folderIndex_.end()) return known->second;
    const auto index = static_cast<std::uint32_t>(folders_.size());
    folders_.push_back(Folder{folderPath, 0, false});
    folderIndex_.emplace(folderPath, index);
    folders_[index].trusted = watchFolder(folders_[index], index);
    return index;
}

bool FolderWatch::watchFolder(Folder& folder, std::uint32_t index) {
    // The folders above first, then the folder: once watched, what happens to the path is heard, so
    // the checks after the watches hold until a change says otherwise.
    for (std::size_t slash = folder.path.find('/', 1); slash != std::string::npos;
         slash = folder.path.find('/', slash + 1)) {
        if (!anchor(folder.path.substr(0, slash))) return false;
    }
    const int descriptor = ::inotify_add_watch(fd_, folder.path.c_str(), kFolderMask);
    if (descriptor < 0) return false;
    Watched& watched = watched_[descriptor];
    watched.anchors = true;
    if (std::find(watched.folders.begin(), watched.folders.end(), index) == watched.folders.end()) {
        watched.folders.push_back(index);
    }
    return isCanonical(folder.path) && isLocal(folder.path);
}

bool FolderWatch::anchor(const std::string& path) {
    const int descriptor = ::inotify_add_watch(fd_, path.c_str(), kAnchorMask);
    if (descriptor < 0) return false;
    watched_[descriptor].anchors = true;
    return true;
}

bool FolderWatch::watchFile(const std::string& path, std::uint32_t folder) {
    struct stat info {};
    // Nothing there: the folder's watch hears of a file made.
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    if (S_ISLNK(info.st_mode)) return false;  // what it leads to may change elsewhere
    WatchedFile& file = files_[path];
    const auto device = static_cast<std::uint64_t>(info.st_dev);
    const auto inode = static_cast<std::uint64_t>(info.st_ino);
    // Still the file watched: its watch holds it (its number is not given to another file).
    if (file.device == device && file.inode == inode && watched_.count(file.descriptor) != 0) return true;
    const int descriptor = ::inotify_add_watch(fd_, path.c_str(), kFileMask);
    if (descriptor < 0) return errno == ENOENT;
    file = WatchedFile{device, inode, descriptor};
    Watched& watched = watched_[descriptor];
    if (std::find(watched.folders.begin(), watched.folders.end(), folder) == watched.folders.end()) {
        watched.folders.push_back(folder);
    }
    return true;
}

#else  // no watches on this system: every file is looked at each time

void FolderWatch::poll() {}
bool FolderWatch::watch(const std::string&, Ticket&) { return false; }
bool FolderWatch::unchanged(const Ticket&) const { return false; }
void FolderWatch::stop() {}

#endif

}  // namespace detail
}  // namespace model
}  // namespace ovra
