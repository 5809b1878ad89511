/*
 * Keeps a directory's matching file names, the selected entry and the descriptor the names were
 * read through in step. A new directory or mask leads to reread(), which replaces names, read
 * error and selection before it raises onChange. applyPath() drives the rest from one path text:
 * it moves the directory, then sets the mask or selects an entry.
 */
#include "platform/FileList.h"

#include "platform/CodePage.h"
#include "platform/DirectoryList.h"
#include "platform/FileNames.h"
#include "platform/OpenDirectory.h"
#include "platform/PathParts.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace merivand {

FileList::FileList() : directory_(processDirectory())
{
    reread();
}

FileList::~FileList()
{
    if (directoryList_)
        directoryList_->setFileList(nullptr);
}

void FileList::setDirectory(const std::string& directory)
{
    if (directory == directory_)
        return;
    directory_ = directory;
    reread();
}

void FileList::setMask(const std::string& mask)
{
    mask_ = mask;
    reread();
}

void FileList::reread()
{
    listed_ = OpenDirectory::open(directory_);
    struct stat status {};
    FileListing listing;
    if (!listed_ || ::fstat(listed_->fd(), &status) != 0) {
        // Taken before the reset below, whose clean-up could overwrite errno; the ENOENT fallback
        // keeps a failure from being noted as 0, which means success.
        listing.readError = errno != 0 ? errno : ENOENT;
        listed_.reset();
    } else {
        listedDevice_ = status.st_dev;
        listedInode_ = status.st_ino;
        listing = listFiles(*listed_, mask_);
    }
    names_ = std::move(listing.names);
    leftOut_ = std::move(listing.leftOut);
    pathPrefix_ = joinDirectoryAndName(directory_, "");
    readError_ = listing.readError;
    // Set directly, not through select(), so that one reading raises a single onChange.
    selected_ = names_.empty() ? -1 : 0;
    if (onChange)
        onChange();
}

int FileList::changeAtItsPath() const
{
    const std::optional<std::string> host = toHostName(directory_);
    struct stat status {};
    if (!listed_ || !host)
        return ENOENT;
    if (::stat(host->c_str(), &status) != 0)
        return errno;
    // While listed_ holds the directory open its inode number is not reused, so equal numbers mean
    // the same directory.
    return status.st_dev == listedDevice_ && status.st_ino == listedInode_ ? 0 : ESTALE;
}

void FileList::select(int index)
{
    selected_ = (index >= 0 && static_cast<std::size_t>(index) < names_.size()) ? index : -1;
    if (onSelectionChange)
        onSelectionChange();
    else if (onChange)
        onChange();
}

std::string FileList::selectedFullPath() const
{
    if (selected_ < 0)
        return {};
    const std::string_view name = names_[static_cast<std::size_t>(selected_)].view();
    std::string path;
    path.reserve(pathPrefix_.size() + name.size());
    path += pathPrefix_;
    path += name;
    return path;
}

void FileList::applyPath(std::string_view text)
{
    if (text.empty() || selectedFullPath() == text)
        return;
    const std::string& base = directoryList_ ? directoryList_->directory() : directory_;
    // Split first: a refused text throws here, before either list has moved.
    const PathParts parts = splitPath(text, base, directoryList_ ? &directoryList_->drives() : nullptr);
    if (directoryList_)
        directoryList_->setDirectory(text);
    // Through the link the list is there already; unlinked (or when the
    // directory list was on that text already) it moves itself.
    setDirectory(parts.directory);

    if (parts.filePart.empty())
        return;
    if (hasWildcard(parts.filePart)) {
        setMask(parts.filePart);
        return;
    }
    auto indexOfFile = [&] {
        const auto found = std::find(names_.begin(), names_.end(), ShortString(parts.filePart));
        return found == names_.end() ? -1 : static_cast<int>(found - names_.begin());
    };
    int index = indexOfFile();
    // Under the mask "*.TXT" a path ending in "A.DOC" is not found, so "A.DOC" becomes the mask
    // and is looked up in the new list; if still absent, index stays -1 and select() clears the
    // selection.
    if (index < 0) {
        setMask(parts.filePart);
        index = indexOfFile();
    }
    select(index);
}

} // namespace merivand
