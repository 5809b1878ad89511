#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace merivand {

// Where the old bytes of the files a replace wrote are kept until the next
// replace, so that it can be undone: a folder of the user's alone (0700),
// the old bytes of file N of the replace in "N.old" (0600), written to disk
// before the file itself is written.  Nobody else may read them (they are
// the user's files' text) or swap them for other bytes.
class UndoStore {
public:
    // The folder `hostPath`, made (and the folders above it that are
    // missing, each 0700) when it does not exist; nullptr, errno set, when
    // it is a link, not a folder or not the user's.  Its mode is made 0700.
    static std::unique_ptr<UndoStore> open(const std::string& hostPath);
    ~UndoStore();
    UndoStore(const UndoStore&) = delete;
    UndoStore& operator=(const UndoStore&) = delete;

    // Removes what an earlier replace kept: every "N.old" file of the folder.
    void clear();
    // Keeps `bytes` as the old bytes of file `index`, whole and on disk, or
    // returns false (errno set) and keeps nothing.
    bool keep(std::size_t index, std::string_view bytes);
    // The old bytes kept for file `index`; none when they cannot be read or
    // the file is not as keep() made it (the user's own regular file).
    std::optional<std::string> read(std::size_t index) const;

private:
    explicit UndoStore(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace merivand
