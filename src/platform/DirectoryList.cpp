/*
 * Keeps a current directory in step with the process's own and turns it into the rows of an
 * indented tree. The two public ways to move, by text or by drive, both end in goTo(), which
 * enters the directory first and only then updates the remembered drive directory, the rows, the
 * linked file list and the listener. The link to a file list is a pair of plain pointers, so each
 * change of it has to set or clear both sides.
 */
#include "platform/DirectoryList.h"

#include "platform/DriveList.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "platform/FileNames.h"
#include "platform/PathParts.h"

namespace merivand {

DirectoryList::DirectoryList(DriveList& drives) : drives_(drives), directory_(processDirectory())
{
    // Usually the process is there already; this only matters when its
    // directory could not be read and the list starts on "/" instead.
    try {
        enterDirectory(directory_, &drives_);
    } catch (const EInOutError&) {
        // Stay where the process is; the list still shows directory_.
    }
    drives_.rememberDirectory(directory_);
    rebuildEntries();
}

DirectoryList::~DirectoryList()
{
    // Clears the file list's pointer back to this object, which would otherwise dangle.
    setFileList(nullptr);
}

const std::string& DirectoryList::drive() const
{
    return drives_.driveOf(directory_);
}

void DirectoryList::setDirectory(std::string_view text)
{
    // Paths are compared exactly: the host tells letter case apart.
    if (text.empty() || text == directory_)
        return;
    const PathParts parts = splitPath(text, directory_, &drives_);
    goTo(parts.directory);
}

void DirectoryList::setDrive(std::string_view drive)
{
    if (drive == this->drive())
        return;
    // The drive list falls back to the mount point itself for a drive not used yet, so there is
    // always a path to go to.
    setDirectory(drives_.lastDirectoryOn(drive));
}

void DirectoryList::update()
{
    rebuildEntries();
}

void DirectoryList::setFileList(FileList* fileList)
{
    if (fileList_ == fileList)
        return;
    if (fileList_)
        fileList_->directoryList_ = nullptr;
    fileList_ = fileList;
    if (!fileList_)
        return;
    // A file list taken over from another directory list must be dropped there too, or two lists
    // would both move it.
    if (fileList_->directoryList_)
        fileList_->directoryList_->fileList_ = nullptr;
    fileList_->directoryList_ = this;
    fileList_->setDirectory(directory_);
}

void DirectoryList::goTo(const std::string& directory)
{
    // Throws before any member is touched, so a failed change leaves the old state whole.
    enterDirectory(directory, &drives_);
    directory_ = directory;
    drives_.rememberDirectory(directory_);
    rebuildEntries();
    if (fileList_)
        fileList_->setDirectory(directory_);
    // Raised last, so a handler already sees the new directory, entries and file list.
    if (onChange)
        onChange();
}

void DirectoryList::rebuildEntries()
{
    entries_.clear();
    entries_.push_back({"/", "/", FolderKind::Open, 0});
    std::string path;
    int level = 0;
    std::string_view rest = directory_;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto part = rest.substr(0, slash);
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (part.empty())
            continue;
        path += '/';
        path += part;
        entries_.push_back({std::string(part), path, FolderKind::Open, ++level});
    }
    // For "/usr/lib" the entries so far are "/", "usr" and "lib", so the index is 2 and the
    // subdirectories get level 3. For "/" it is 0.
    currentIndex_ = static_cast<int>(entries_.size()) - 1;
    entries_.back().kind = FolderKind::Current;

    // Empty for the root, so that a child becomes "/usr" and not "//usr".
    const std::string prefix = directory_ == "/" ? std::string() : directory_;
    for (auto& name : readSubdirectoryNames(directory_)) {
        // Built before the push, which moves the name away.
        std::string fullPath = prefix + "/" + name;
        entries_.push_back({std::move(name), std::move(fullPath), FolderKind::Closed, level + 1});
    }
}

} // namespace merivand
