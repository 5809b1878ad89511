#pragma once

#include "platform/ShortString.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace merivand {

class DirectoryList;
class OpenDirectory;

// The logic of the hidden file list: a directory, a mask and the names of
// the regular, not hidden files of that directory that the mask matches,
// sorted ignoring ASCII letter case (ties by bytes).  No widget code.
// All texts are program code-page bytes.
//
// Which names: regular files, and symbolic links to regular files; no
// directories, no FIFOs, sockets or devices (they are looked at, never
// opened), no broken links, no names beginning with ".", no names without a
// form in the code page.  The mask's patterns are applied one after the
// other, so a name two patterns match is there twice; the whole list is then
// sorted (a sorted list gets the names of every pattern), which puts the two
// copies side by side.
class FileList {
public:
    // Starts on the process's current directory with the mask "*.*" and
    // reads the names.
    FileList();
    // Unlinks the directory list.
    ~FileList();
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    const std::string& directory() const { return directory_; }
    const std::string& mask() const { return mask_; }
    const std::vector<ShortString>& names() const { return names_; }
    // The errno of the last reading when the directory could not be read
    // (to its end), else 0.
    int readError() const { return readError_; }
    // The files the last reading left out for their names alone
    // (FileListing::leftOut), as shown.
    const std::vector<std::string>& leftOut() const { return leftOut_; }
    // The directory as it was listed, held open from its listing: opened by
    // its path once, then listed and searched through this descriptor, so
    // that a directory swapped in at the path meanwhile is never mixed with
    // the names listed.  nullptr when it could not be opened.
    const std::shared_ptr<const OpenDirectory>& listedDirectory() const { return listed_; }
    // 0 while the path still names the directory listed (by device and
    // inode); else what stands for the change: the errno of a path that
    // names nothing now (ENOENT, say), or ESTALE for another entry in the
    // directory's place.
    int changeAtItsPath() const;

    // Moves to `directory` and re-reads the names, unless it equals the
    // current directory (compared exactly).  Does not check the directory:
    // one that cannot be read lists nothing and notes its readError().
    void setDirectory(const std::string& directory);
    // Sets the mask ("*.*", "*.TXT;*.DOC", ...) and re-reads the names.
    void setMask(const std::string& mask);
    // Reads the names anew.  Afterwards the first entry is selected (none
    // when the list is empty).
    void reread();

    // -1 when nothing is selected.
    int selectedIndex() const { return selected_; }
    // Selects the entry with that index; an index that names no entry
    // leaves nothing selected.
    void select(int index);
    // Full path of the selected entry (directory, "/", name), however long;
    // empty when nothing is selected.
    std::string selectedFullPath() const;

    // Applies a path: nothing when `text` is empty or equals the selected
    // entry's full path.  Otherwise the text is split and checked as the
    // directory list does (EInOutError, nothing changed, on failure); the
    // whole text goes to the linked directory list (or, unlinked, the list
    // moves to the directory part itself); then a file part with "*" or "?"
    // becomes the mask, and a file part naming an existing file gets its
    // entry selected (when no entry has that name, the name first becomes
    // the mask).
    void applyPath(std::string_view text);

    DirectoryList* directoryList() const { return directoryList_; }

    // Raised after the names were read anew, and after select() when
    // onSelectionChange is not set.
    std::function<void()> onChange;
    // Raised after select() (the names stayed the same), when set: a view
    // only has to move its highlight.  The search run selects every entry in
    // turn, so this is what a view should make cheap.
    std::function<void()> onSelectionChange;

private:
    friend class DirectoryList; // keeps the link of both sides
    std::string directory_;
    std::string pathPrefix_; // a full path of the directory's files up to the name
    std::string mask_ = "*.*";
    std::vector<ShortString> names_;
    std::vector<std::string> leftOut_;
    std::shared_ptr<const OpenDirectory> listed_;
    dev_t listedDevice_ = 0;
    ino_t listedInode_ = 0;
    int readError_ = 0;
    int selected_ = -1;
    DirectoryList* directoryList_ = nullptr;
};

} // namespace merivand
