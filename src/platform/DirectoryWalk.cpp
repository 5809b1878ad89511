#include "platform/DirectoryWalk.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/PathParts.h"

#include <algorithm>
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

// A directory that could not be opened for want of descriptors is no
// unreadable one: passed over, it would leave its whole tree out of the
// search without a word.  The walk ends with the error instead (4).
void requireDescriptorsLeft(const std::string& directory)
{
    if (errno == EMFILE || errno == ENFILE)
        throwInOutError(errno, toHostName(directory).value_or(std::string()));
}

} // namespace

DirectoryWalk::DirectoryWalk(const std::string& top, std::string mask, WalkFilter* filter)
    : DirectoryWalk(top, OpenDirectory::open(top), std::move(mask), filter)
{
}

DirectoryWalk::DirectoryWalk(const std::string& top, std::shared_ptr<const OpenDirectory> open, std::string mask,
                             WalkFilter* filter)
    : mask_(std::move(mask)), filter_(filter), top_(std::move(open))
{
    struct stat status {};
    if (!top_ || ::fstat(top_->fd(), &status) != 0)
        return;
    device_ = status.st_dev;
    const std::shared_ptr<const OpenDirectory> reading = top_->again();
    if (!reading)
        requireDescriptorsLeft(top);
    std::optional<WalkedDirectory> read;
    if (reading)
        read = readWalkedTop(*reading, device_, filter_ && filter_->listsHidden());
    WalkedDirectory walked = read.value_or(WalkedDirectory{});
    sift(0, top, *top_, walked);
    leftOutAtTop_ = std::move(walked.files.leftOut);
    if (read)
        levels_.push_back({top, top_, std::move(walked.subdirectories)});
}

void DirectoryWalk::sift(std::size_t depth, const std::string& path, const OpenDirectory& open,
                         WalkedDirectory& walked)
{
    if (!filter_)
        return;
    filter_->enter(depth, path, open.fd());
    std::erase_if(walked.subdirectories, [this](const std::string& name) { return !filter_->keepsFolder(name); });
    std::erase_if(walked.files.names, [this](const ShortString& name) { return !filter_->keepsFile(name.view()); });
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
        if (!open && (errno == EMFILE || errno == ENFILE)) {
            const int error = errno;
            levels_.clear(); // the descriptors it holds go back before the error is raised
            errno = error;
            requireDescriptorsLeft(directory);
        }
        std::optional<WalkedDirectory> walked;
        if (open && isOnDevice(*open, device_))
            walked = readWalkedDirectory(*open, mask_, device_, filter_ && filter_->listsHidden());
        if (!walked) {
            ++skipped_;
            continue;
        }
        sift(levels_.size(), directory, *open, *walked);
        // The names of the level above stay only as long as it has some
        // left; a finished one is dropped at once.
        levels_.push_back({directory, open, std::move(walked->subdirectories)});
        return Directory{std::move(directory), std::move(open), std::move(walked->files.names),
                         std::move(walked->files.leftOut)};
    }
    return std::nullopt;
}

} // namespace merivand
