#pragma once

#include "platform/ShortString.h"

#include <string>
#include <vector>

namespace merivand {

// The logic of the hidden file list: a directory, a mask and the names of
// the regular, not hidden files of that directory that the mask matches,
// sorted ignoring ASCII letter case (ties by bytes).  No widget code.
// All texts are program code-page bytes.
class FileList {
public:
    FileList();

    const std::string& directory() const { return directory_; }
    const std::string& mask() const { return mask_; }
    const std::vector<ShortString>& names() const { return names_; }

    // Moves to `directory` and re-reads the names, unless it equals the
    // current directory.  Does not check the directory.
    void setDirectory(const std::string& directory);
    // Sets the mask ("*.*", "*.TXT;*.DOC", ...) and re-reads the names.
    void setMask(const std::string& mask);
    // Reads the names anew.
    void reread();

    // -1 when nothing is selected.
    int selectedIndex() const { return selected_; }
    // Selects the entry with that index; an index that names no entry
    // leaves nothing selected.
    void select(int index);
    // Full path of the selected entry (directory, "/", name); empty when
    // nothing is selected.
    ShortString selectedFullPath() const;

private:
    std::string directory_;
    std::string mask_ = "*.*";
    std::vector<ShortString> names_;
    int selected_ = -1;
};

} // namespace merivand
