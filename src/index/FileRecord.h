#pragma once

#include "scan/FileEncoding.h"

#include <cstdint>
#include <string>

#include <sys/stat.h>

namespace merivand {

// What the index knows of one file: where it lies below the chosen
// directory (program bytes, "sub/name.c"), the status it had when its
// bytes were read, and how a search reads those bytes.  The file's
// trigrams are trusted only while its status is exactly that one.
struct FileRecord {
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since the epoch
    std::int64_t changed = 0;  // the status change, likewise
    // What detection finds in its first bytes (scan/FileEncoding.h), and
    // whether they look binary: both as a search that reads them decides.
    FileEncoding encoding = FileEncoding::AsIs;
    bool binary = false;
    // The file's trigrams are not known: it is binary, and only its start
    // is read where binary files are passed over.
    bool partial = false;
    // Its trigrams are those of its UTF-8 form: it is read through UTF-8
    // (EUC-JP, UTF-16, ISO-2022-JP) by a search that reads each file in its
    // own encoding, as the search that recorded it did.
    bool utf8Form = false;

    bool operator==(const FileRecord&) const = default;
};

// The status part of a record for `status`.
FileRecord recordOfStatus(const struct stat& status);

// Whether `record` was made from a file of exactly this status: device,
// inode, size, and modification and change times to the nanosecond.
bool hasStatus(const FileRecord& record, const struct stat& status);

} // namespace merivand
