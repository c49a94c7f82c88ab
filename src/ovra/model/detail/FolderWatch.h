#pragma once
// Tells whether a file looked at before may have changed since, without looking at it again.
// Each folder a file was looked for in is watched (on Linux with inotify, on one descriptor per
// watch): anything that happens in it (a file written, touched, created, deleted, renamed in or
// out) counts as a change of that folder, and so does anything written to a watched file through
// another of its names. The folders above are watched for being moved or deleted, which starts
// everything again (as does a queue of changes that overflowed: some were lost). Changes are taken
// in by poll(), one read that finds nothing when nothing happened.
//
// A watch is only made where the changes it hears are all the changes there are: an absolute path
// that is its own canonical path (no symbolic link, no "." or ".." in it) in a folder on a local
// file system (a network share or a user-space file system may change without telling). Elsewhere,
// on a system without watches, or when the watches cannot be had (the process's limit), watch()
// says no and the caller looks at the file each time.
#include <ovra/model/ovra_model_export.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ovra {
namespace model {
namespace detail {

class OVRA_MODEL_EXPORT FolderWatch {
public:
    // What a folder was at when a path in it was watched: still so while unchanged() says so.
    struct Ticket {
        std::uint64_t start = 0;
        std::uint32_t folder = 0;
        std::uint64_t changes = 0;
    };

    FolderWatch();
    ~FolderWatch();  // ends every watch
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Takes in what has happened in the watched folders since the last call.
    void poll();
    // Watches the folder of `path` and, when there is one, the file at `path`; call it before the
    // file is looked at. False (and `ticket` untouched) when no watch there can be trusted.
    bool watch(const std::string& path, Ticket& ticket);
    // True when nothing has happened in the folder of `ticket` since it was taken, as far as the
    // last poll() knows.
    bool unchanged(const Ticket& ticket) const;
    // Ends every watch; the next watch() starts again.
    void stop();

    // While set, no watch is made or trusted in this process: every file is looked at, as on a
    // system without watches (for tests of that path).
    static void setDisabledInProcess(bool disabled);

private:
    struct Folder {
        std::string path;
        std::uint64_t changes = 0;
        bool trusted = false;
    };
    // What a watch descriptor stands for: folders whose changes it reports (a folder's own watch,
    // a file's), and whether its moving or going away starts everything again (a folder's watch,
    // those of the folders above).
    struct Watched {
        std::vector<std::uint32_t> folders;
        bool anchors = false;
    };

    bool open();
    std::uint32_t folderOf(const std::string& folderPath);
    bool watchFolder(Folder& folder, std::uint32_t index);
    bool watchFile(const std::string& path, std::uint32_t folder);
    bool anchor(const std::string& path);
    void take(int descriptor, std::uint32_t mask);

    // A kept file's path -> the file its watch is on (what is at the path may have been replaced).
    struct WatchedFile {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        int descriptor = -1;
    };

    int fd_ = -1;
    bool unavailable_ = false;  // the system gave no descriptor
    std::uint64_t start_ = 1;   // counts the starts; a ticket of an earlier one is stale
    std::vector<Folder> folders_;
    std::unordered_map<std::string, std::uint32_t> folderIndex_;
    std::unordered_map<int, Watched> watched_;
    std::unordered_map<std::string, WatchedFile> files_;
};

}  // namespace detail
}  // namespace model
}  // namespace ovra
