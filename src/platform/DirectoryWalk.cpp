#include "platform/DirectoryWalk.h"

#include "platform/FileNames.h"
#include "platform/PathParts.h"
#include "platform/ShortString.h"

namespace merivand {

namespace {

// A file's hit location is its path, "," and its line number in one text
// of 255 bytes.  Below a directory whose path leaves no room even for a name
// of one byte and a line number of one digit no file could ever be listed;
// for the others the file listing decides file by file.  (A path longer than
// 255 bytes is cut there when joined, so it leaves no room either.)
bool couldHoldAHitLocation(const std::string& directory)
{
    constexpr std::size_t kShortestNameCommaAndLineNumber = 1 + 1 + 1;
    return joinDirectoryAndName(directory, "").size() + kShortestNameCommaAndLineNumber <= ShortString::kMax;
}

} // namespace

DirectoryWalk::DirectoryWalk(const std::string& top)
{
    const std::optional<dev_t> device = deviceOf(top);
    if (!device)
        return;
    device_ = *device;
    std::optional<std::vector<std::string>> subdirectories = readWalkedSubdirectoryNames(top, device_);
    if (subdirectories)
        levels_.push_back({top, std::move(*subdirectories)});
}

std::optional<std::string> DirectoryWalk::next()
{
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (level.nextIndex == level.subdirectories.size()) {
            levels_.pop_back();
            continue;
        }
        std::string directory = joinDirectoryAndName(level.directory, level.subdirectories[level.nextIndex++]).bytes();
        std::optional<std::vector<std::string>> subdirectories;
        if (couldHoldAHitLocation(directory))
            subdirectories = readWalkedSubdirectoryNames(directory, device_);
        if (!subdirectories) {
            ++skipped_;
            continue;
        }
        // The names of the level above stay only as long as it has some
        // left; a finished one is dropped at once.
        levels_.push_back({directory, std::move(*subdirectories)});
        return directory;
    }
    return std::nullopt;
}

} // namespace merivand
