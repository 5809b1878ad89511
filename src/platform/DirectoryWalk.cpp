#include "platform/DirectoryWalk.h"

#include "platform/FileNames.h"
#include "platform/PathParts.h"

#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace merivand {

namespace {

bool isOnDevice(const OpenDirectory& directory, dev_t device)
{
    struct stat status {};
    return ::fstat(directory.fd(), &status) == 0 && status.st_dev == device;
}

} // namespace

DirectoryWalk::DirectoryWalk(const std::string& top, std::string mask)
    : DirectoryWalk(top, OpenDirectory::open(top), std::move(mask))
{
}

DirectoryWalk::DirectoryWalk(const std::string& top, std::shared_ptr<const OpenDirectory> open, std::string mask)
    : mask_(std::move(mask)), top_(std::move(open))
{
    struct stat status {};
    if (!top_ || ::fstat(top_->fd(), &status) != 0)
        return;
    device_ = status.st_dev;
    const std::shared_ptr<const OpenDirectory> reading = top_->again();
    std::optional<std::vector<std::string>> subdirectories;
    if (reading)
        subdirectories = readWalkedSubdirectoryNames(*reading, device_);
    if (subdirectories)
        levels_.push_back({top, top_, std::move(*subdirectories)});
}

std::optional<DirectoryWalk::Directory> DirectoryWalk::next()
{
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (level.nextIndex == level.subdirectories.size()) {
            levels_.pop_back();
            continue;
        }
        const std::string& name = level.subdirectories[level.nextIndex++];
        std::string directory = joinDirectoryAndName(level.directory, name);
        if (isTooLongForTheHost(directory)) {
            ++skipped_;
            continue;
        }
        WalkSeam::reached(directory);
        std::shared_ptr<const OpenDirectory> open = level.open->openSubdirectory(name);
        if (!open && (errno == ELOOP || errno == ENOTDIR))
            continue; // swapped for a link (or a file) since the listing: not a directory of the tree
        std::optional<WalkedDirectory> walked;
        if (open && isOnDevice(*open, device_))
            walked = readWalkedDirectory(*open, mask_, device_);
        if (!walked) {
            ++skipped_;
            continue;
        }
        // The names of the level above stay only as long as it has some
        // left; a finished one is dropped at once.
        levels_.push_back({directory, open, std::move(walked->subdirectories)});
        return Directory{std::move(directory), std::move(open), std::move(walked->files.names)};
    }
    return std::nullopt;
}

} // namespace merivand
