/*
 * Condenses one stat result into a stamp, and compares stamps by those fields alone.
 */
#include <ovra/data/dom/FileStamp.h>

#include <sys/stat.h>

namespace ovra {
namespace data {
namespace dom {

namespace {

FileStamp fromStat(const struct stat& info) {
    FileStamp stamp;
    stamp.regular = S_ISREG(info.st_mode);
    stamp.size = static_cast<std::uintmax_t>(info.st_size);
    // Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.device = static_cast<std::uintmax_t>(info.st_dev);
    stamp.inode = static_cast<std::uintmax_t>(info.st_ino);
    return stamp;
}

}  // namespace

FileStamp FileStamp::of(const std::string& path) {
    struct stat info {};
    // Any stat failure, not just a missing file, yields a non-regular stamp.
    if (::stat(path.c_str(), &info) != 0) return FileStamp();
    return fromStat(info);
}

bool operator==(const FileStamp& a, const FileStamp& b) {
    // A non-regular stamp equals nothing, itself included, so a file missing at both looks still
    // compares as different.
    return a.regular && b.regular && a.size == b.size && a.modifiedNs == b.modifiedNs && a.device == b.device &&
           a.inode == b.inode;
}

}  // namespace dom
}  // namespace data
}  // namespace ovra
