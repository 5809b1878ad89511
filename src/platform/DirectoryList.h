#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

class DriveList;
class FileList;

// The picture of a directory-list entry.
enum class FolderKind {
    Open,    // "/" and each directory on the way down
    Current, // the current directory
    Closed,  // a subdirectory of the current directory
};

struct DirectoryEntry {
    std::string name;     // "/" for the root, else the last component
    std::string fullPath; // absolute path
    FolderKind kind;
    int level;            // indent: 0 for "/", one more per component
};

// The logic of the directory list: a current directory, which is also the
// process's current directory, and the entries shown for it.  Letter case
// is kept as the file system reports it and paths are compared exactly.
// All texts are program code-page bytes.  No widget code: a widget shows
// entries() and calls setDirectory / setDrive.
class DirectoryList {
public:
    // Starts on the process's current directory ("/" when it cannot be
    // read or has no form in the code page).  `drives` must outlive it.
    explicit DirectoryList(DriveList& drives);
    // Unlinks the file list.
    ~DirectoryList();
    DirectoryList(const DirectoryList&) = delete;
    DirectoryList& operator=(const DirectoryList&) = delete;

    const std::string& directory() const { return directory_; }
    // The mount point of the current directory's drive.
    const std::string& drive() const;

    // "/", each directory on the way down, the current directory, then its
    // subdirectories (symbolic links to directories included; hidden ones
    // and names without a form in the code page left out), sorted ignoring
    // ASCII case, ties by bytes.
    const std::vector<DirectoryEntry>& entries() const { return entries_; }
    // The index in entries() of the current directory.
    int currentIndex() const { return currentIndex_; }

    // Changes the directory: nothing when `text` is empty or equals the
    // current directory.  Otherwise the text is split (relative texts count
    // from the current directory) and checked; on failure EInOutError
    // leaves everything as it was.  On success the process's directory and
    // the list go to the directory part, the linked file list follows, and
    // onChange is raised (also when the directory part is the current
    // directory, for a text with a file part).
    void setDirectory(std::string_view text);

    // Goes to the directory last used on `drive` (a mount point); nothing
    // when it is the current drive.  When that directory can no longer be
    // entered (removed meanwhile, or the drive not ready), EInOutError
    // leaves everything as it was, as for setDirectory.
    void setDrive(std::string_view drive);

    // Reads the subdirectories anew without changing the directory.
    void update();

    // Links a file list (or none): both know each other from then on, and
    // the file list is moved to the current directory.
    void setFileList(FileList* fileList);
    FileList* fileList() const { return fileList_; }

    DriveList& drives() const { return drives_; }

    // Raised after every successful change of the directory.
    std::function<void()> onChange;

private:
    void goTo(const std::string& directory);
    void rebuildEntries();

    DriveList& drives_;
    FileList* fileList_ = nullptr;
    std::string directory_;
    std::vector<DirectoryEntry> entries_;
    int currentIndex_ = 0;
};

} // namespace merivand
