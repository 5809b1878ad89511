/*
 * Takes the status fields of a record from a stat result and later compares them with a fresh one.
 * Both directions use the same casts and the same nanosecond count, so an unchanged status
 * compares equal.
 */
#include "index/FileRecord.h"

namespace merivand {

namespace {

std::int64_t nanoseconds(const struct timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

FileRecord recordOfStatus(const struct stat& status)
{
    // The path, the encoding and the flags stay at their defaults here.
    FileRecord record;
    record.device = static_cast<std::uint64_t>(status.st_dev);
    record.inode = static_cast<std::uint64_t>(status.st_ino);
    record.size = static_cast<std::uint64_t>(status.st_size);
    record.modified = nanoseconds(status.st_mtim);
    record.changed = nanoseconds(status.st_ctim);
    return record;
}

bool hasStatus(const FileRecord& record, const struct stat& status)
{
    return record.device == static_cast<std::uint64_t>(status.st_dev)
        && record.inode == static_cast<std::uint64_t>(status.st_ino)
        && record.size == static_cast<std::uint64_t>(status.st_size) && record.modified == nanoseconds(status.st_mtim)
        && record.changed == nanoseconds(status.st_ctim);
}

} // namespace merivand
