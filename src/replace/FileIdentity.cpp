/*
 * Condenses a stat result into the fields by which two states of a file are compared.
 */
#include "replace/FileIdentity.h"

namespace merivand {

namespace {

bool sameTime(const timespec& a, const timespec& b)
{
    // Nanoseconds count too, so two writes within the same second can still be told apart.
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

FileIdentity FileIdentity::of(const struct stat& status)
{
    return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim, status.st_atim};
}

bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && sameTime(a.mtime, b.mtime)
        && sameTime(a.ctime, b.ctime);
}

} // namespace merivand
