#pragma once

#include "platform/ShortString.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace merivand {

class OpenDirectory;

// What one reading of a directory for a file list gave.
struct FileListing {
    std::vector<ShortString> names;
    // The errno of a directory that could not be opened or read to its end
    // (no names then, or only those read before the failure); 0 on success.
    int readError = 0;
    // What was left out for its name alone (no form in the code page, too
    // long for a text, a CR or a 0x1A byte in it): the files the mask would
    // take, and in a walk the subdirectories it would enter (with a final
    // "/"), each as shown, "?" for what has no form.
    std::vector<std::string> leftOut;
};

// The names a file list holds for `directory` and `mask` (program bytes),
// read in one pass over the directory: regular files and links to regular
// files whose names the mask matches, each once per matching pattern,
// sorted ignoring ASCII case with ties by bytes.  Hidden names (a leading
// "."), names without a form in the code page, directories, FIFOs, sockets,
// devices and broken links are left out; nothing is ever opened but the
// directory.  The length of the directory's path leaves nothing out.
FileListing listFiles(std::string_view directory, std::string_view mask);

// The same for the directory just opened as `directory` (its entries read
// from where its descriptor stands), read through that descriptor.
FileListing listFiles(const OpenDirectory& directory, std::string_view mask);

// The names of listFiles alone (a directory that cannot be read gives none).
std::vector<ShortString> readFileNames(std::string_view directory, std::string_view mask);

// The subdirectory names of `directory` for the directory list: directories
// and links to directories, hidden names and names without a form in the
// code page left out, sorted as above.
std::vector<std::string> readSubdirectoryNames(std::string_view directory);

// The file system that holds `directory`, or nothing when it cannot be
// looked at.
std::optional<dev_t> deviceOf(std::string_view directory);

// The subdirectory names of the open `directory` that a walk of the tree
// enters: real directories on the file system `device`, sorted as above;
// links to directories, hidden names and names without a form in the code
// page left out.  Nothing when the directory cannot be listed or searched.
// With `hidden`, hidden names are walked too.
std::optional<std::vector<std::string>> readWalkedSubdirectoryNames(const OpenDirectory& directory, dev_t device,
                                                                    bool hidden = false);

// What one reading of a directory that a walk enters gave.
struct WalkedDirectory {
    FileListing files;                       // as listFiles lists them
    std::vector<std::string> subdirectories; // as readWalkedSubdirectoryNames gives them
};

// The subdirectories of the open `directory` that a walk of the tree enters
// (subdirectories), and those left out for their names (files.leftOut), as
// readWalkedDirectory gives them without files; nothing when it cannot be
// listed or searched.
std::optional<WalkedDirectory> readWalkedTop(const OpenDirectory& directory, dev_t device, bool hidden = false);

// The file listing of the open `directory` for `mask` and the
// subdirectory names a walk on the file system `device` enters below it,
// read in one pass through the open directory: each exactly as listFiles
// and readWalkedSubdirectoryNames give it.  Nothing when the directory
// cannot be listed or searched.  With `hidden`, hidden names are listed
// and walked too.
std::optional<WalkedDirectory> readWalkedDirectory(const OpenDirectory& directory, std::string_view mask, dev_t device,
                                                   bool hidden = false);

// The hidden names alone that readWalkedDirectory lists with `hidden` for
// the open `directory` and `mask`, sorted as above (none when it cannot be
// listed or searched): what a search of hidden files adds to a file list.
std::vector<ShortString> readHiddenFileNames(const OpenDirectory& directory, std::string_view mask);

} // namespace merivand
