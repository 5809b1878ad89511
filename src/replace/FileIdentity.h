#pragma once

#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>

namespace merivand {

// A file as it was when it was searched: the same device, inode, size and
// times mean nobody has written it since.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    // When it was last read before it was searched: the new file keeps it.
    // Not part of what identifies it (the search itself reads it).
    timespec atime{};

    static FileIdentity of(const struct stat& status);
    friend bool operator==(const FileIdentity& a, const FileIdentity& b);
};

} // namespace merivand
