#include "search/SearchedFiles.h"

#include "app/ProgramState.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "platform/FileNames.h"
#include "platform/OpenDirectory.h"
#include "platform/PathParts.h"
#include "search/SearchProgress.h"
#include "search/SearchRun.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace merivand {

namespace {

// The error of a file of the chosen directory when the directory at its
// path is no longer the one listed: `error` from FileList::changeAtItsPath.
[[noreturn]] void throwChangedDirectory(int error, std::string_view directory, std::string_view path)
{
    if (error == ESTALE)
        throw EInOutError(io::kAccessDenied, std::string(directory)
            + programText(" は一覧を作ったときのディレクトリではなくなっています。ディレクトリを選び直して下さい"));
    throwInOutError(error, toHostName(path).value_or(std::string()));
}

} // namespace

SearchedFiles::SearchedFiles(ProgramState& state, SearchRunInputs& inputs, SearchProgress& progress,
                             WalkFilter* filter)
    : state_(state), inputs_(inputs), progress_(progress), filter_(filter), entries_(inputs.fileList.names().size())
{
    progress_.filesListed = static_cast<std::int64_t>(entries_);
    progress_.walksDirectories = inputs.rules.subfolders;
    // The chosen directory is the one the file list listed, held open since:
    // its files are opened relative to it, and the walk and its threads read
    // it through it.  It is never opened by its path again.  The hits name
    // it by its path, though: when that names another directory now (or
    // none), the run ends at its first file with the error of a changed
    // entry (at once when it lists none), as a file changed since its
    // listing ends it.
    const FileList& list = inputs.fileList;
    chosenPrefix_ = joinDirectoryAndName(list.directory(), "");
    WalkSeam::reached(list.directory());
    chosenError_ = list.changeAtItsPath();
    if (chosenError_ != 0 && entries_ == 0)
        throwChangedDirectory(chosenError_, list.directory(), chosenPrefix_);
    if (chosenError_ != 0)
        return;
    chosen_ = list.listedDirectory();
    if (inputs.rules.subfolders)
        walk_.emplace(list.directory(), chosen_, list.mask(), filter_);
    else if (filter_ && chosen_)
        filter_->enter(0, list.directory(), chosen_->fd());
}

int SearchedFiles::unreachableError(std::string_view path) const
{
    // No byte of a name is "/", nor the second byte of a double-byte
    // character.
    const bool inChosen = path.starts_with(chosenPrefix_)
        && path.find('/', chosenPrefix_.size()) == std::string_view::npos;
    return chosenError_ != 0 && inChosen ? chosenError_ : 0;
}

bool SearchedFiles::nextInList()
{
    FileList& list = inputs_.fileList;
    for (;;) {
        if (listTurns_ > 0) {
            state_.fileIndex = static_cast<std::int16_t>(listTurns_);
            list.select(listTurns_);
        }
        if (list.selectedIndex() != listTurns_)
            return false;
        ++listTurns_;
        if (!filter_ || filter_->keepsFile(list.names()[listTurns_ - 1].view()))
            return true;
    }
}

void SearchedFiles::listHiddenOfChosen()
{
    if (!filter_ || !filter_->listsHidden() || !chosen_)
        return;
    names_ = readHiddenFileNames(*chosen_, inputs_.fileList.mask());
    std::erase_if(names_, [this](const ShortString& name) { return !filter_->keepsFile(name.view()); });
    directoryPath_ = inputs_.fileList.directory();
    directory_ = chosen_;
    progress_.filesListed += static_cast<std::int64_t>(names_.size());
}

const std::string* SearchedFiles::next(const std::function<bool()>& goOn)
{
    if (inList_) {
        if (nextInList()) {
            directory_ = chosen_;
            path_ = inputs_.fileList.selectedFullPath();
            return &path_;
        }
        inList_ = false;
        listHiddenOfChosen();
    }
    if (!walk_ && nextName_ == names_.size())
        return nullptr;
    for (std::size_t walked = 0; nextName_ == names_.size(); ++walked) {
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
        names_ = std::move(directory->fileNames);
        nextName_ = 0;
        progress_.filesListed += static_cast<std::int64_t>(names_.size());
    }
    path_ = joinDirectoryAndName(directoryPath_, names_[nextName_++].view());
    return &path_;
}

const std::shared_ptr<const OpenDirectory>& SearchedFiles::directoryFor(std::string_view path) const
{
    static const std::shared_ptr<const OpenDirectory> none;
    return path == path_ ? directory_ : none;
}

void SearchedFiles::returnTo(std::size_t index, const std::string& path)
{
    const int fileIndex = static_cast<int>(std::min(index, entries_));
    state_.fileIndex = static_cast<std::int16_t>(fileIndex);
    inputs_.fileList.select(fileIndex);
    if (index < entries_ && inputs_.fileList.selectedIndex() == fileIndex)
        inputs_.setEdit1(inputs_.fileList.selectedFullPath());
    else if (index >= entries_)
        inputs_.setEdit1(path);
}

std::vector<std::string> SearchedFiles::firstSkippedFiles() const
{
    std::lock_guard lock(skippedMutex_);
    std::vector<std::string> paths;
    for (const auto& [index, path] : firstSkipped_)
        paths.push_back(path);
    return paths;
}

void SearchedFiles::skipFile(std::size_t index, std::string_view path)
{
    ++skippedFiles_;
    std::lock_guard lock(skippedMutex_);
    // Files fail on several threads in any order; the note names the first
    // in the run's order, as the one-thread run meets them.
    const auto later = std::find_if(firstSkipped_.begin(), firstSkipped_.end(),
                                    [&](const auto& skipped) { return skipped.first > index; });
    if (later == firstSkipped_.end() && firstSkipped_.size() == kFilesNamed)
        return;
    firstSkipped_.insert(later, {index, std::string(path)});
    if (firstSkipped_.size() > kFilesNamed)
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
HostFile openInPlace(std::string_view path, int directoryFd, const SearchedFiles& files)
{
    if (directoryFd < 0) {
        if (const int error = files.unreachableError(path))
            throwChangedDirectory(error, files.chosenDirectory(), path);
    }
    if (directoryFd < 0 || isTooLongForTheHost(path))
        return HostFile::openForReading(path);
    WalkSeam::reached(path);
    return HostFile::openForReadingIn(directoryFd, nameIn(path), path);
}

} // namespace

std::optional<HostFile> openSearchedFile(std::string_view path, std::size_t index, int directoryFd,
                                         SearchedFiles& files)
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
