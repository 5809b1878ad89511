#pragma once

#include <string>
#include <string_view>

namespace merivand {

class DriveList;

// A path text taken apart the way the directory and file lists read it.
// All texts are program code-page bytes.
struct PathParts {
    // The drive: the mount point that holds `directory` ("/" when no drive
    // list was given).
    std::string drive;
    // Absolute, with "." and ".." resolved by the names (not by following
    // links), no doubled or trailing "/" except for the root "/".
    std::string directory;
    // The last component when it holds "*" or "?" or names an existing entry
    // that is not a directory; empty otherwise (the component then belongs
    // to `directory`).
    std::string filePart;
};

// True when the text holds "*" or "?".
bool hasWildcard(std::string_view text);

// The directory, a "/" unless the directory already ends with one (the
// second byte of a double-byte character does not count), then the name,
// however long.  The full path of a listed file.
std::string joinDirectoryAndName(std::string_view directory, std::string_view name);

// Resolves `text` against `baseDirectory` (when it is relative) into an
// absolute path with "." and ".." taken away by the names; no check.
std::string absolutePath(std::string_view text, std::string_view baseDirectory);

// Splits `text` into drive, directory and file part, then checks them by
// entering the drive and each directory on the way down from "/".  The
// process's current directory is always put back as it was.
// Throws EInOutError: a directory that does not exist, is not a directory,
// or whose name has no host form: 3 ("不正なファイル名です"); a drive (a mount
// point of `drives`) that cannot be entered: 15; no permission: 5.
PathParts splitPath(std::string_view text, std::string_view baseDirectory,
                    const DriveList* drives = nullptr);

// Makes `directory` (absolute, program bytes) the process's current
// directory, with the same errors as splitPath.
void enterDirectory(std::string_view directory, const DriveList* drives = nullptr);

// The process's current directory in program bytes; "/" when it cannot be
// read or has no form in the code page.
std::string processDirectory();

} // namespace merivand
