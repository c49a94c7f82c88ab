#pragma once
// What tells one version of a file from another without reading it: its size, modification time
// and identity (device and inode). A file saved again gets another modification time (and, saved
// by renaming a new file over it, another inode).
#include <ovra/data/ovra_data_export.h>

#include <cstdint>
#include <string>

namespace ovra {
namespace data {
namespace dom {

struct OVRA_DATA_EXPORT FileStamp {
    bool regular = false;            // a regular file was found; the other fields are valid only then
    std::uintmax_t size = 0;         // bytes
    std::int64_t modifiedNs = 0;     // modification time, nanoseconds since the epoch
    std::uintmax_t device = 0;
    std::uintmax_t inode = 0;

    // The stamp of the file at `path` (one stat, following links); not regular when there is none.
    static FileStamp of(const std::string& path);
};

// Equal when both are regular files of the same size, modification time and identity.
OVRA_DATA_EXPORT bool operator==(const FileStamp& a, const FileStamp& b);
inline bool operator!=(const FileStamp& a, const FileStamp& b) { return !(a == b); }

}  // namespace dom
}  // namespace data
}  // namespace ovra
