#include "run/TreeFiles.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/OpenDirectory.h"
#include "platform/PathParts.h"
#include "run/SearchOutcome.h"
#include "run/SearchProgress.h"
#include "run/SearchRequest.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace merivand {

TreeFiles::TreeFiles(const SearchRequest& request, RunProgress& progress) : progress_(progress)
{
    progress_.walksDirectories = request.rules.subfolders;
    // The chosen directory is held open from the start (by the walk, with
    // Subfolders), so that its own files are opened relative to it too.
    if (request.rules.subfolders)
        walk_.emplace(request.directory, request.mask);
    if (walk_)
        chosen_ = walk_->top();
    else
        chosen_ = request.open ? request.open : OpenDirectory::reach(request.directory);
    if (!chosen_)
        chosenError_ = errno != 0 ? errno : ENOENT;
    chosenPrefix_ = joinDirectoryAndName(request.directory, "");
    if (request.names) {
        names_ = request.names;
    } else {
        FileListing listing = listFiles(request.directory, request.mask);
        listed_ = std::move(listing.names);
        listingError_ = listing.readError;
    }
    chosenCount_ = names_->size();
    directory_ = chosen_;
    directoryPath_ = request.directory;
    progress_.filesListed += static_cast<std::int64_t>(names_->size());
}

int TreeFiles::unreachableError(std::string_view path) const
{
    // No byte of a name is "/", nor the second byte of a double-byte
    // character.
    const bool inChosen = path.starts_with(chosenPrefix_)
        && path.find('/', chosenPrefix_.size()) == std::string_view::npos;
    return chosenError_ != 0 && inChosen ? chosenError_ : 0;
}

const std::string* TreeFiles::next(const std::function<bool()>& goOn)
{
    if (!walk_ && nextName_ == names_->size())
        return nullptr;
    for (std::size_t walked = 0; nextName_ == names_->size(); ++walked) {
        if (walked > 0 && walked % kDirectoriesBetweenQuestions == 0 && goOn && !goOn()) {
            stopped_ = true;
            return nullptr;
        }
        std::optional<DirectoryWalk::Directory> directory = walk_->next();
        if (!directory)
            return nullptr;
        ++progress_.directories;
        ++directoryNumber_;
        directoryPath_ = std::move(directory->path);
        directory_ = std::move(directory->open);
        listed_ = std::move(directory->fileNames);
        names_ = &listed_;
        nextName_ = 0;
        progress_.filesListed += static_cast<std::int64_t>(listed_.size());
    }
    path_ = joinDirectoryAndName(directoryPath_, (*names_)[nextName_++].view());
    return &path_;
}

std::vector<std::string> TreeFiles::firstSkippedFiles() const
{
    std::lock_guard lock(skippedMutex_);
    std::vector<std::string> paths;
    for (const auto& [index, path] : firstSkipped_)
        paths.push_back(path);
    return paths;
}

void TreeFiles::skipFile(std::size_t index, std::string_view path)
{
    ++skippedFiles_;
    std::lock_guard lock(skippedMutex_);
    // Files fail on several threads in any order; the note names the first
    // in the run's order, as the one-thread run meets them.
    const auto later = std::find_if(firstSkipped_.begin(), firstSkipped_.end(),
                                    [&](const auto& skipped) { return skipped.first > index; });
    if (later == firstSkipped_.end() && firstSkipped_.size() == SearchOutcome::kFilesNamed)
        return;
    firstSkipped_.insert(later, {index, std::string(path)});
    if (firstSkipped_.size() > SearchOutcome::kFilesNamed)
        firstSkipped_.pop_back();
}

namespace {

// What passes a file over in a walk of the tree: it may not be read, it
// (or its directory) vanished since it was listed, or its path is too long
// for the host to open by name.
bool passesOver(const EInOutError& error)
{
    const int code = error.code();
    return code == io::kAccessDenied || code == io::kFileNotFound || code == io::kPathNotFound;
}

// The name of a listed file in its directory: what follows the last "/"
// of its path (no byte of a name is one, nor the second byte of a
// double-byte character).
std::string_view nameIn(std::string_view path)
{
    return path.substr(path.rfind('/') + 1);
}

// A path too long for the host is opened by its name all the same, and
// refused: no program that opens a hit by its path could open the file.
HostFile openInPlace(std::string_view path, int directoryFd, const TreeFiles& files)
{
    if (directoryFd < 0) {
        if (const int error = files.unreachableError(path))
            throwInOutError(error, toHostName(path).value_or(std::string()));
    }
    if (directoryFd < 0 || isTooLongForTheHost(path))
        return HostFile::openForReading(path);
    WalkSeam::reached(path);
    return HostFile::openForReadingIn(directoryFd, nameIn(path), path);
}

} // namespace

std::optional<HostFile> openSearchedFile(std::string_view path, std::size_t index, int directoryFd,
                                         TreeFiles& files)
{
    try {
        return openInPlace(path, directoryFd, files);
    } catch (const EInOutError& error) {
        if (!files.walksTree() || !passesOver(error))
            throw;
        files.skipFile(index, path);
        return std::nullopt;
    }
}

} // namespace merivand
