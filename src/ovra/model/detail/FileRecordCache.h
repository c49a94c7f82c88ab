#pragma once
// What the model manager keeps of the dotScene, XODE and dotLink files its instances were made
// from, so that later instances are made from it without opening or parsing the files again.
// Each entry is keyed by the file's format and resolved path and holds the stamp (size,
// modification time, inode) the file had when it was read: an entry is served only while the file
// still has that stamp, so a file saved again is read again by the next instance. Whether it still
// has it is told by a look at the file, or, where its folder is watched (FolderWatch), by the
// watch: a file in a folder where nothing has happened since the last look is not looked at again.
//
// An entry is a tape: what the XML reader reported, then, in order, what the parser reported and
// the records it fired. Replaying a tape into a fresh listener makes what a fresh read makes, with
// the same lines and diagnostics. Records say what a file holds, never what was made of it: the
// cache holds no pointer into a world, and worlds may come and go while it lives. Tapes are
// shared and never changed once kept.
#include <ovra/base/detail/LogRecorder.h>
#include <ovra/data/dom/FileStamp.h>
#include <ovra/model/detail/FolderWatch.h>
#include <ovra/model/ovra_model_export.h>

#include <boost/container/deque.hpp>
#include <boost/container/options.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ovra {
namespace model {
namespace detail {

using logging::detail::LoggedEvent;

// One read of a file: the XML reader's events, then the parser's events and records in order.
// The entries sit in blocks that never move: a tape of a million records grows without copying
// the records already kept (a vector would move every one of them each time it doubles).
template <class... Records>
struct RecordTape {
    using Entry = std::variant<LoggedEvent, Records...>;
    using Entries =
        boost::container::deque<Entry, void, boost::container::deque_options<boost::container::block_size<16>>::type>;
    std::vector<LoggedEvent> readEvents;
    Entries entries;
};

// The slot of one record kind of a parser: keeps the record on `tape`, the tape being recorded
// (none when null), then hands it to `handler`. What the handler's listener reports is not the
// file's: it stays off the tape.
template <class Desc, class Handler, class Tape>
auto recordingSlot(const Handler& handler, Tape* tape) {
    return [&handler, tape](const Desc& desc) {
        if (tape != nullptr) tape->entries.emplace_back(desc);
        const logging::detail::LogRecorder::Pause pause;
        handler(desc);
    };
}

class OVRA_MODEL_EXPORT FileRecordCache {
public:
    enum class Format { DotScene, XODE, DotLink };

    // The tape kept of `path` in `format` while the file has `stamp`; null when there is none or
    // the file has changed since (that entry is dropped).
    template <class Tape>
    std::shared_ptr<const Tape> find(Format format, const std::string& path, const data::dom::FileStamp& stamp) {
        return std::static_pointer_cast<const Tape>(findEntry(format, path, stamp));
    }
    // Keeps `tape`, read from `path` when the file had `stamp`, with `readAtNs` the time (since the
    // epoch) taken before the file was looked at. A file changed so shortly before it was read
    // that a change after the read could leave its stamp as it was is not kept.
    void keep(Format format, const std::string& path, const data::dom::FileStamp& stamp, std::int64_t readAtNs,
              std::shared_ptr<const void> tape);
    // A model is being made: what happened in the watched folders since the last one is taken in
    // at its first lookup.
    void startCreation() { pollDue_ = true; }
    // The path to read for `fileName` named from `namingFolder` and, in `stamp`, the file's stamp,
    // by the resource lookup (one stat per candidate). A name found before is answered as it was
    // then, without a look, while nothing has happened in the folders it was looked for in (or
    // while files are not checked).
    std::string resolve(const std::string& fileName, const std::string& namingFolder, data::dom::FileStamp& stamp);
    // Forgets every entry.
    void clear() {
        entries_.clear();
        found_.clear();
    }
    // The number of files kept.
    std::size_t size() const { return entries_.size(); }

    bool isEnabled() const { return enabled_; }
    // Off, nothing is served or kept (and what was kept is forgotten).
    void setEnabled(bool enabled);
    // Whether every lookup looks at the file (the default): off, a file found and kept before is
    // served without a look, so a file saved since is not seen until clear().
    bool checksFiles() const { return checksFiles_; }
    void setChecksFiles(bool checks);

    // The number of paths resolve() has looked at (for tests of when it looks).
    std::uint64_t getLookCount() const { return looks_; }

    // The time to pass as `readAtNs`: now, in nanoseconds since the epoch.
    static std::int64_t now();

private:
    struct Entry {
        data::dom::FileStamp stamp;
        std::shared_ptr<const void> tape;
    };
    std::shared_ptr<const void> findEntry(Format format, const std::string& path, const data::dom::FileStamp& stamp);
    static std::string keyOf(Format format, const std::string& path);

    // What a lookup found, and what tells that it still holds.
    struct Found {
        std::string path;
        data::dom::FileStamp stamp;
        std::uint64_t directoriesRevision = 0;     // the resource directories' when found
        std::vector<FolderWatch::Ticket> folders;  // of each path looked at, up to the one found
        bool watched = false;                      // false: looked at each time (no watch there)
    };
    bool holds(const Found& found) const;
    Found lookUp(const std::string& fileName, const std::string& namingFolder);

    std::unordered_map<std::string, Entry> entries_;
    // Naming folder -> file name -> what the lookup found (a regular file).
    std::unordered_map<std::string, std::unordered_map<std::string, Found>> found_;
    FolderWatch watch_;
    std::uint64_t looks_ = 0;
    bool pollDue_ = true;
    bool enabled_ = true;
    bool checksFiles_ = true;
};

// Keeps, while in scope, what the logger is handed at the back of `events` (a vector of events or
// of tape entries); keeps nothing when `events` is null.
class EventRecording {
public:
    template <class Events>
    explicit EventRecording(Events* events) {
        if (events != nullptr) {
            recorder_ = std::make_unique<logging::detail::LogRecorder>(
                [events](const LoggedEvent& event) { events->emplace_back(event); });
        }
    }
    EventRecording(const EventRecording&) = delete;
    EventRecording& operator=(const EventRecording&) = delete;

private:
    std::unique_ptr<logging::detail::LogRecorder> recorder_;
};

// Hands every event to the logger again, in order.
void replayEvents(const std::vector<LoggedEvent>& events);

}  // namespace detail
}  // namespace model
}  // namespace ovra
