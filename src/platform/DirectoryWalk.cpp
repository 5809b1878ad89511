#include "platform/DirectoryWalk.h"

#include "platform/FileNames.h"
#include "platform/PathParts.h"

#include <utility>

namespace merivand {

DirectoryWalk::DirectoryWalk(const std::string& top, std::string mask) : mask_(std::move(mask))
{
    const std::optional<dev_t> device = deviceOf(top);
    if (!device)
        return;
    device_ = *device;
    std::optional<std::vector<std::string>> subdirectories = readWalkedSubdirectoryNames(top, device_);
    if (subdirectories)
        levels_.push_back({top, std::move(*subdirectories)});
}

std::optional<DirectoryWalk::Directory> DirectoryWalk::next()
{
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (level.nextIndex == level.subdirectories.size()) {
            levels_.pop_back();
            continue;
        }
        std::string directory = joinDirectoryAndName(level.directory, level.subdirectories[level.nextIndex++]);
        std::optional<WalkedDirectory> walked = readWalkedDirectory(directory, mask_, device_);
        if (!walked) {
            ++skipped_;
            continue;
        }
        // The names of the level above stay only as long as it has some
        // left; a finished one is dropped at once.
        levels_.push_back({directory, std::move(walked->subdirectories)});
        return Directory{std::move(directory), std::move(walked->files.names)};
    }
    return std::nullopt;
}

} // namespace merivand
